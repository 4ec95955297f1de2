#include "controls/MyRibbonBar.h"

#include <wx/ribbon/art.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>

bool CMyRibbonBar::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxRibbonBar::Create(parent, id, pos, size, style))
        return false;
    // Swallowed: the ribbon would step through its tabs.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
    Bind(wxEVT_LEFT_DCLICK, &CMyRibbonBar::OnDoubleClick, this);
    Bind(wxEVT_SIZE, &CMyRibbonBar::OnSize, this);
    return true;
}

void CMyRibbonBar::HideExpandedPanels()
{
    for (size_t i = 0; i < GetPageCount(); ++i)
        for (wxWindow* child : GetPage(i)->GetChildren())
            if (auto* panel = dynamic_cast<wxRibbonPanel*>(child); panel && panel->GetExpandedPanel())
                panel->HideExpanded();
}

void CMyRibbonBar::RealizeTabs()
{
    const int separation = m_art->GetMetric(wxRIBBON_ART_TAB_SEPARATION_SIZE);
    bool first = true;
    for (size_t i = 0; i < m_pages.GetCount(); ++i)
    {
        const wxRibbonPageTabInfo& info = m_pages.Item(i);
        if (!info.shown)
            continue;
        const int gap = first ? 0 : separation;
        m_tabs_total_width_ideal = (first ? 0 : m_tabs_total_width_ideal) + gap + info.ideal_width;
        m_tabs_total_width_minimum = (first ? 0 : m_tabs_total_width_minimum) + gap + info.minimum_width;
        first = false;
    }
    RecalculateMinSize();
    RecalculateTabSizes();
    Refresh();
}

wxRect CMyRibbonBar::GetTabRect(size_t page) const
{
    if (page >= m_pages.GetCount() || !m_pages.Item(page).shown)
        return {};
    return m_pages.Item(page).rect;
}

void CMyRibbonBar::OnSize(wxSizeEvent& event)
{
    // An unfolded panel's controls live in its popup: were the bar to widen under it, the panel
    // would come back unfolded and empty. Before the bar lays out at its new size they go back.
    HideExpandedPanels();
    event.Skip();
}

bool CMyRibbonBar::PassesDoubleClick(const wxPoint& point)
{
    return HitTestTabs(point) == nullptr;
}

void CMyRibbonBar::OnDoubleClick(wxMouseEvent& event)
{
    if (PassesDoubleClick(event.GetPosition()))
        event.Skip();
}

CMyRibbonComboBox::CMyRibbonComboBox(wxWindow* parent, wxWindowID id, const wxSize& size, long style)
    : wxComboBox(parent, id, wxString(), wxDefaultPosition, size, 0, nullptr, style)
{
}

int CMyRibbonComboBox::AddItem(const wxString& text, std::intptr_t data)
{
    return Append(text, reinterpret_cast<void*>(data));
}

std::intptr_t CMyRibbonComboBox::GetItemNumber(int index) const
{
    if (index < 0 || unsigned(index) >= GetCount() || !HasClientUntypedData())
        return 0;
    return reinterpret_cast<std::intptr_t>(GetClientData(unsigned(index)));
}

int CMyRibbonComboBox::FindItemByData(std::intptr_t data) const
{
    for (unsigned n = 0; n < GetCount(); ++n)
        if (GetItemNumber(int(n)) == data)
            return int(n);
    return wxNOT_FOUND;
}

bool CMyRibbonComboBox::SetItemTextByData(const wxString& text, std::intptr_t data)
{
    const int found = FindItemByData(data);
    if (found == wxNOT_FOUND)
        return false;
    // Selecting the renamed item whenever another one was selected would move the user's choice:
    // only the selected item's new text is shown again.
    Rename(unsigned(found), text);
    return true;
}

void CMyRibbonComboBox::SetFirstItemText(const wxString& text)
{
    if (GetCount() != 0)
        Rename(0, text);
}

void CMyRibbonComboBox::Rename(unsigned index, const wxString& text)
{
    const int selected = GetSelection();
    SetString(index, text);
    // The toolkit keeps showing the old text of a renamed selected item until it is selected anew.
    if (selected == int(index))
    {
        SetSelection(wxNOT_FOUND);
        SetSelection(selected);
    }
}
