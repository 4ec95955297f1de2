#pragma once

#include <wx/combobox.h>
#include <wx/ribbon/bar.h>

#include <cstdint>

// The main window's ribbon: the mouse wheel never switches tabs, and a double click on a tab does
// not fold the panels away (the toggle button does).
class CMyRibbonBar : public wxRibbonBar
{
public:
    CMyRibbonBar() = default;

    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxRIBBON_BAR_DEFAULT_STYLE);
    // Whether a double click at this point reaches the ribbon: only off the tabs.
    bool PassesDoubleClick(const wxPoint& point);
    // Folds back every panel shown unfolded in its popup, its controls back in the panel.
    void HideExpandedPanels();
    // Lays the tab row out again after ShowPage, without realising every page: the pages keep
    // their panels, and a page becoming active is laid out to the bar's size then. The tabs'
    // widths are those the last Realize measured, so a label changed since needs Realize.
    void RealizeTabs();
    // Where the tab of a page shown lies; an empty rectangle for a hidden one.
    wxRect GetTabRect(size_t page) const;

private:
    void OnDoubleClick(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
};

// A combo box of the ribbon whose items carry a number each (a report, filter or protocol id, a
// zoom step), so that the results page can rename an item by its number.
class CMyRibbonComboBox : public wxComboBox
{
public:
    CMyRibbonComboBox(wxWindow* parent, wxWindowID id, const wxSize& size, long style);

    // Appends the item; returns its index.
    int AddItem(const wxString& text, std::intptr_t data);
    std::intptr_t GetItemNumber(int index) const;
    // The first item carrying the number; wxNOT_FOUND when none.
    int FindItemByData(std::intptr_t data) const;
    // Renames the first item carrying the number; false when none does. The selection stays on
    // the item it was on; the shown text follows when that is the renamed item.
    bool SetItemTextByData(const wxString& text, std::intptr_t data);
    // Renames item 0, when there is one.
    void SetFirstItemText(const wxString& text);

private:
    void Rename(unsigned index, const wxString& text);
};
