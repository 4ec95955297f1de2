/*
 * A click on the button opens its menu through OnShowMenu, which first updates the refresh entry's
 * bitmap, waits for the choice and then sends the parent a click under the button's own id. The
 * parent can read the choice from GetMenuResult while it handles that click.
 */
#include "app/ui/MyMenuButton.h"

#include <wx/menu.h>

CMyMenuButton::CMyMenuButton(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxButton(parent, id, label)
{
    Bind(wxEVT_BUTTON,
         [this](wxCommandEvent& event)
         {
             // A click opens the menu; the parent hears of it only when an entry is chosen.
             if (m_menu)
                 OnShowMenu();
             else
                 event.Skip();
         });
}

void CMyMenuButton::SetRefreshBitmaps(const wxBitmap& on, const wxBitmap& off)
{
    m_bmpOn = on;
    m_bmpOff = off;
}

wxPoint CMyMenuButton::MenuAnchor() const
{
    const wxSize size = GetSize();
    return m_bRightArrow ? wxPoint(size.x, 0) : wxPoint(0, size.y);
}

void CMyMenuButton::PrepareRefreshEntry()
{
    wxMenuItem* item = m_menu->FindItem(m_nRefreshEntryId);
    if (!item)
        return;
    const bool on = m_isAutoRefresh && m_isAutoRefresh();
    const wxBitmap& bitmap = on ? m_bmpOn : m_bmpOff;
    if (bitmap.IsOk())
        item->SetBitmap(bitmap);
}

void CMyMenuButton::OnShowMenu()
{
    if (!m_menu || m_bMenuOpen)
        return;
    m_bMenuOpen = true;
    if (m_bStayPressed)
        SetFocus();
    Refresh();
    PrepareRefreshEntry();
    const wxPoint anchor = MenuAnchor();
    m_nMenuResult = m_chooser ? m_chooser(*m_menu, anchor) : GetPopupMenuSelectionFromUser(*m_menu, anchor);
    // A dismissed menu leaves 0, so no click is sent and an earlier choice is not kept.
    if (m_nMenuResult == wxID_NONE)
        m_nMenuResult = 0;
    m_bMenuOpen = false;
    Refresh();
    Update();
    if (HasCapture())
        ReleaseMouse();
    if (m_nMenuResult != 0 && GetParent())
    {
        // The click goes straight to the parent's handler: sent to the button itself, it would
        // open the menu again.
        wxCommandEvent click(wxEVT_BUTTON, GetId());
        click.SetEventObject(this);
        GetParent()->GetEventHandler()->ProcessEvent(click);
    }
}
