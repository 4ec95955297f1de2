#pragma once

// The layout of the dialogs that list their pages on the left: the list, then the pages under a
// name row, then the OK, Cancel and Help buttons.

class CPositionDialog;
class wxSizer;
class wxWindow;

wxSizer* LayoutPagedDialog(CPositionDialog& dialog, wxWindow* pageList, wxSizer* pages);

// After a page shows more: the dialog holding the window grows to what it now needs, never shrinks.
void GrowDialogToFit(wxWindow* window);
