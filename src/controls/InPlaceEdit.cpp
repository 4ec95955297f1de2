#include "controls/InPlaceEdit.h"

#include "core/Helpers.h"

#include <wx/dcclient.h>
#include <wx/listbase.h>

CInPlaceEdit::CInPlaceEdit(wxWindow* list, wxWindowID id, int item, int subItem, const wxString& text,
                           const wxRect& cell)
    : wxTextCtrl(list, id, wxString(), cell.GetPosition(), cell.GetSize(), wxBORDER_SIMPLE), m_nItem(item),
      m_nSubItem(subItem), m_strInitText(text), m_pList(list)
{
    SetFont(list->GetFont());
    ChangeValue(text);
    Bind(wxEVT_CHAR_HOOK, &CInPlaceEdit::OnCharHook, this);
    Bind(wxEVT_CHAR, &CInPlaceEdit::OnCharacter, this);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Widen(); });
    Bind(wxEVT_KILL_FOCUS, &CInPlaceEdit::OnKillFocus, this);
    SetFocus();
    // Moving the caret drops a selection, so the caret goes to the end first; the toolkit moves
    // it again when the focus arrives, hence once more after it.
    ShowPosition(GetLastPosition());
    SelectAll();
    CallAfter(
        [this]
        {
            ShowPosition(GetLastPosition());
            SelectAll();
        });
}

void CInPlaceEdit::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_ESCAPE:
        // The dialog around the list never sees these: they end the edit.
        m_bCancelled = true;
        End();
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        End();
        return;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        event.DoAllowNextEvent();
        return;
    default:
        if (event.ControlDown())
        {
            event.DoAllowNextEvent();
            return;
        }
        event.Skip();
    }
}

void CInPlaceEdit::OnCharacter(wxKeyEvent& event)
{
    event.Skip();
}

void CInPlaceEdit::Insert(const wxString& text)
{
    WriteText(text);
}

void CInPlaceEdit::Widen()
{
    wxClientDC dc(this);
    dc.SetFont(m_pList->GetFont());
    const int wanted = dc.GetTextExtent(GetValue()).x + 5;
    const wxRect rect = GetRect();
    if (wanted <= rect.width)
        return;
    const int room = m_pList->GetClientSize().x - rect.x;
    const int width = std::min(wanted, room);
    if (width > rect.width)
        SetSize(width, rect.height);
}

void CInPlaceEdit::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    // A list going away takes its edit along: nobody is left to tell.
    if (IsBeingDeleted() || m_pList->IsBeingDeleted())
        return;
    End();
}

void CInPlaceEdit::End()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    wxListEvent ended(wxEVT_LIST_END_LABEL_EDIT, m_pList->GetId());
    ended.SetEventObject(m_pList);
    ended.SetIndex(m_nItem);
    ended.SetColumn(m_nSubItem);
    ended.SetEditCanceled(m_bCancelled);
    wxListItem cell;
    cell.SetId(m_nItem);
    cell.SetColumn(m_nSubItem);
    cell.SetMask(wxLIST_MASK_TEXT);
    if (!m_bCancelled)
        cell.SetText(GetValue());
    ended.SetItem(cell);
    // The list takes the focus back first, so the notice finds the edit gone from it.
    Hide();
    if (m_pList->IsShownOnScreen())
        m_pList->SetFocus();
    if (wxWindow* owner = m_pList->GetParent())
        owner->ProcessWindowEvent(ended);
    CallAfter([this] { Destroy(); });
}

CInPlaceEditDuration::CInPlaceEditDuration(wxWindow* list, wxWindowID id, int item, int subItem,
                                           const wxString& text, const wxRect& cell)
    : CInPlaceEdit(list, id, item, subItem, text, cell)
{
    const wxString separator = UserDecimalSeparator();
    m_cDecimalSeparator = separator.empty() ? wxUniChar('.') : separator[0];
}

void CInPlaceEditDuration::OnCharacter(wxKeyEvent& event)
{
    const wxUniChar c = event.GetUnicodeKey();
    if (event.GetKeyCode() == WXK_BACK || (c >= '0' && c <= '9') || c == ' ' || c == m_cDecimalSeparator ||
        wxString("dhijmn").Find(c) != wxNOT_FOUND)
    {
        event.Skip();
        return;
    }
    if (wxString("DHIJMN").Find(c) != wxNOT_FOUND)
    {
        Insert(wxString(c).Lower());
        return;
    }
    if (c == ',' || c == '.')
    {
        Insert(wxString(m_cDecimalSeparator));
        return;
    }
    // Anything else is dropped without a sound.
}
