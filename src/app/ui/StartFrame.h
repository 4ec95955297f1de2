#pragma once

#include <wx/frame.h>

// The program's window until the main frame with its ribbon and panes exists.
class CStartFrame : public wxFrame
{
public:
    CStartFrame();
};
