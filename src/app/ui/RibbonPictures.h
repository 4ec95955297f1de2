#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

// The ribbon's pictures: res/ribbon/32/<name>.png and res/ribbon/16/<name>.png beside the
// program (tools/icons/ribbon-icons.sh makes them).

// The picture of a command, by its id; empty when the command has none.
wxString RibbonPictureOfCommand(int commandId);
// The picture a folded panel shows, by the panel's name text id.
wxString RibbonPictureOfPanel(int nameTextId);
// The picture at 32 (large) or 16 pixels; an invalid bitmap when the file cannot be read.
wxBitmap LoadRibbonPicture(const wxString& name, bool bLarge);
