#pragma once

// Small pieces the editor's windows share.

#include <wx/bitmap.h>
#include <wx/string.h>

class CMyPict;
class CVideoEngine;
class CViewCmdBar;

// A picture of the resource folder; an empty one of 16 x 16 when it is missing.
wxBitmap ProtocolBitmap(int id);
// The engine's new frame into the bar's position text and the picture.
void ShowEngineFrame(CVideoEngine& engine, CViewCmdBar& bar, CMyPict& picture);
