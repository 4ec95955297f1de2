#pragma once

#include <wx/string.h>

class CLangDatabase;
class wxWindow;
class wxMenu;
class wxRibbonPanel;
class wxRibbonButtonBar;

// Sets a dialog's caption and the texts of its buttons, check boxes, radio buttons, group boxes
// and static texts from the Dialog table, by the dialog's id and each control's id. Controls
// without an id of their own, with an empty text or the text "static", and edits, lists and
// combo boxes keep their texts.
void TranslateDialog(CLangDatabase& db, wxWindow* window, int dialogId);

// Sets every item of a menu and its submenus from the Menu table: items by command id, popups
// by the number their label carries.
void TranslateMenu(CLangDatabase& db, wxMenu* menu, int menuId);

// The label, tooltip and description of a ribbon element: the tooltip text is cut at its first
// line feed into the tooltip and the description. An id below 0 leaves its part empty.
struct tRibbonTexts
{
    wxString label;
    wxString tooltip;
    wxString description;
};
tRibbonTexts GetRibbonElementTexts(CLangDatabase& db, int labelId, int tooltipId);

void SetRibbonPanelName(CLangDatabase& db, wxRibbonPanel* panel, int textId);
// Sets the label of a button of a ribbon button bar (tooltips are given when the button is made).
void SetRibbonElementTexts(CLangDatabase& db, wxRibbonButtonBar* bar, int buttonId, int labelId);
void SetSelectButtonText(CLangDatabase& db, wxRibbonButtonBar* bar, int buttonId);
