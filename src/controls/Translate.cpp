/*
 * Replaces the texts of dialogs, menus and ribbon elements with those of a language database.
 * Dialogs and menus are walked recursively, and each text is looked up by the dialog or menu id
 * plus the id of the control or item. Ribbon texts are fetched directly by text id. An empty
 * result is treated differently: a control keeps its old text, a menu item becomes a blank.
 */
#include "controls/Translate.h"

#include "core/Localisation.h"
#include "platform/ui/MenuIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/panel.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/toplevel.h>

namespace
{
// What a dialog template calls buttons and static controls.
bool IsTranslatable(wxWindow* w)
{
    return dynamic_cast<wxButton*>(w) || dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w) ||
           dynamic_cast<wxStaticBox*>(w) || dynamic_cast<wxStaticText*>(w) ||
           dynamic_cast<wxToggleButton*>(w);
}

// The toolkit refuses an empty label on its own items: a missing text shows as a blank.
wxString MenuLabel(const wxString& text)
{
    return text.empty() ? wxString(" ") : text;
}

void TranslateOne(CLangDatabase& db, wxWindow* child, int dialogId)
{
    const int id = child->GetId();
    // Automatically assigned ids are negative, so they cannot stand for an entry in the table.
    if (id < 0 || !IsTranslatable(child))
        return;
    const wxString text = child->GetLabel();
    if (text.empty() || text.Lower() == "static")
        return;
    wxString translated;
    GetLangDialogString(db, translated, dialogId, id);
    if (!translated.empty())
        child->SetLabel(translated);
}

void TranslateChildren(CLangDatabase& db, wxWindow* parent, int dialogId)
{
    for (wxWindow* child : parent->GetChildren())
    {
        // A dialog or frame owned by this window is also among its children, but its texts do not
        // belong to this dialog id.
        if (dynamic_cast<wxTopLevelWindow*>(child))
            continue;
        TranslateOne(db, child, dialogId);
        // Sizer layouts put controls in plain panels and group boxes where a template had them flat.
        // A panel with an id of its own is a page with its own texts: this dialog's texts for the
        // same control ids are not its.
        const bool plainPanel = dynamic_cast<wxPanel*>(child) && !IsTranslatable(child) && child->GetId() < 0;
        // A group box has its own label set above and is then searched too, since controls may be
        // its children.
        if (plainPanel || dynamic_cast<wxStaticBox*>(child))
            TranslateChildren(db, child, dialogId);
    }
}
} // namespace

void TranslateDialog(CLangDatabase& db, wxWindow* window, int dialogId)
{
    if (!window)
        return;
    if (!window->GetLabel().empty())
    {
        wxString caption;
        // The id -1 asks for the caption of the dialog itself; a window without a caption is not
        // given one.
        GetLangDialogString(db, caption, dialogId, -1);
        window->SetLabel(caption);
    }
    TranslateChildren(db, window, dialogId);
}

void TranslateMenu(CLangDatabase& db, wxMenu* menu, int menuId)
{
    if (!menu)
        return;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        wxString text;
        if (wxMenu* sub = item->GetSubMenu())
        {
            long number = 0;
            // A popup has no command id to look up, so its label holds the number until it is
            // translated; a label that is no number counts as 0. The translation overwrites the
            // number, so a menu should go through here once, freshly built.
            if (!item->GetItemLabelText().ToLong(&number))
                number = 0;
            item->SetItemLabel(MenuLabel(GetLangMenuString(db, text, menuId, static_cast<int>(number))));
            // Submenus are looked up under the id of the outermost menu.
            TranslateMenu(db, sub, menuId);
        }
        else if (!item->IsSeparator() && item->GetId() != 0)
            item->SetItemLabel(
                MenuLabel(GetLangMenuString(db, text, menuId, platform::FromMenuId(item->GetId()))));
    }
}

tRibbonTexts GetRibbonElementTexts(CLangDatabase& db, int labelId, int tooltipId)
{
    tRibbonTexts texts;
    if (labelId >= 0)
        texts.label = GetLangString(db, labelId);
    if (tooltipId >= 0)
    {
        const wxString tip = GetLangString(db, tooltipId);
        // For "Open\nOpens a file" the line feed is at 4: the tooltip becomes "Open" and the
        // description "Opens a file". Later line feeds stay in the description.
        const int lf = tip.Find('\n');
        if (lf == wxNOT_FOUND)
            texts.tooltip = tip;
        else
        {
            texts.tooltip = tip.Left(lf);
            texts.description = tip.Mid(lf + 1);
        }
    }
    return texts;
}

void SetRibbonPanelName(CLangDatabase& db, wxRibbonPanel* panel, int textId)
{
    if (panel)
        panel->SetLabel(GetLangString(db, textId));
}

void SetRibbonElementTexts(CLangDatabase& db, wxRibbonButtonBar* bar, int buttonId, int labelId)
{
    // A bar without this button is left alone, as is any button whose label id is negative.
    if (bar && labelId >= 0 && bar->GetItemById(buttonId))
        bar->SetButtonText(buttonId, GetLangString(db, labelId));
}

void SetSelectButtonText(CLangDatabase& db, wxRibbonButtonBar* bar, int buttonId)
{
    // The buttons set through here share one text, so only the button id varies.
    SetRibbonElementTexts(db, bar, buttonId, 888);
}
