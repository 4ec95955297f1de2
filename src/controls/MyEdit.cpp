/*
 * Filters what a user types, pastes or drops into a text field and converts the field's text to
 * and from numbers. Keys reach OnChar, while pasted and dropped text goes through InsertFiltered.
 * In number mode both work out the text that would result and put digits to CheckRange before the
 * field shows them. The bounds apply to the stored value; the shown number is that value plus
 * m_nOffset. Setters write with ChangeValue, which sends no text event, so paths started by the
 * user send one themselves.
 */
#include "controls/MyEdit.h"

#include "core/Helpers.h"
#include "core/StringTokenizer.h"
#include "platform/AppMessage.h"

#include <wx/clipbrd.h>
#include <wx/dnd.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
// Both slashes are refused, so the field can hold a name but not a path.
bool IsFileNameChar(wxUniChar c)
{
    return c >= 32 && wxString("\"*/:<>?\\|").Find(c) == wxNOT_FOUND;
}

bool IsExpressionChar(wxUniChar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return wxString(" ()*+,-.:;<=>?_").Find(c) != wxNOT_FOUND;
}

// What the C library reads at the start of the text, as far as it goes.
double LeadingDouble(const wxString& text)
{
    // Text with no leading number gives 0, and "12ab" gives 12.
    const std::string utf8 = text.utf8_string();
    return std::strtod(utf8.c_str(), nullptr);
}

// Drops go through the field's own filter, as typing does.
class FilteredDrop final : public wxTextDropTarget
{
public:
    explicit FilteredDrop(CMyEdit* edit) : m_edit(edit) {}
    bool OnDropText(wxCoord, wxCoord, const wxString& text) override
    {
        if (!m_edit->IsEditable())
            return false;
        // The drop position is ignored: moving to the end also clears the selection, so the text
        // is appended and replaces nothing.
        m_edit->SetInsertionPointEnd();
        m_edit->InsertFiltered(text);
        return true;
    }

private:
    CMyEdit* m_edit;
};
} // namespace

CMyEdit::CMyEdit(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                 const wxSize& size, long style)
    : wxTextCtrl(parent, id, text, pos, size, style), m_cDecimalSeparator(UserDecimalSeparator()[0])
{
    Bind(wxEVT_CHAR, &CMyEdit::OnChar, this);
    Bind(wxEVT_KEY_DOWN, &CMyEdit::OnKeyDown, this);
    Bind(wxEVT_TEXT_PASTE, &CMyEdit::OnPaste, this);
    // The window owns its drop target and deletes it, so the plain pointer back to the edit needs
    // no cleanup.
    SetDropTarget(new FilteredDrop(this));
}

int CMyEdit::GetIntValue() const
{
    // The fraction is cut toward zero, so "-2.7" gives -2. strtod can also read "nan", which fails
    // every comparison; the negated test below turns it into INT_MIN before the cast.
    double value = std::trunc(LeadingDouble(GetText()));
    // Beyond int32 the value is held to its ends rather than wrapped.
    if (!(value >= INT_MIN))
        value = INT_MIN;
    if (value > INT_MAX)
        value = INT_MAX;
    // The subtraction is done in 64 bits, so a value at the edge of int is clamped afterwards
    // instead of overflowing.
    const long long shifted = static_cast<long long>(value) - m_nOffset;
    if (shifted < INT_MIN)
        return INT_MIN;
    if (shifted > INT_MAX)
        return INT_MAX;
    return static_cast<int>(shifted);
}

double CMyEdit::GetDouble() const
{
    wxString text = GetText();
    text.Replace(wxString(m_cDecimalSeparator), ".");
    return LeadingDouble(text);
}

void CMyEdit::SetIntValue(int value)
{
    // Clamping comes before the offset. With a range of 0 to 9 and an offset of 1, a value of 12
    // becomes 9 and shows as "10".
    if (m_bRange)
        value = std::max(m_nMin, std::min(m_nMax, value));
    const long long shown = static_cast<long long>(value) + m_nOffset;
    // The test is on the shown number: -1 with an offset of 1 also counts as zero and leaves the
    // field blank unless m_bShowZero is set.
    if (shown == 0)
        ChangeValue(m_bShowZero ? wxString("0") : wxString());
    else
        ChangeValue(wxString::Format("%lld", shown));
}

void CMyEdit::SetDouble(double value, const wxString& format)
{
    // Zero, NaN and negatives that are not allowed fall to the else branch. The integer range is
    // not applied here.
    if (value > 0 || (value < 0 && m_bAllowNegative))
    {
        wxString text = wxString::Format(format, value);
        text.Replace(".", wxString(m_cDecimalSeparator));
        ChangeValue(text);
    }
    else
        ChangeValue(m_bShowZero ? wxString("0") : wxString());
}

void CMyEdit::SetDurationMax(int unitIndex)
{
    static const int kMax[] = {1000, 60000, 3600000};
    if (unitIndex < 0 || unitIndex > 2)
        return;
    // The new bounds must be in place before SetIntValue, which clamps to them. An index outside 0
    // to 2 has already returned, leaving the old range.
    m_bRange = true;
    m_nMin = 0;
    m_nMax = kMax[unitIndex];
    if (GetIntValue() > m_nMax)
    {
        SetIntValue(m_nMax);
        Beep();
    }
}

void CMyEdit::SetEditable(bool editable)
{
    wxTextCtrl::SetEditable(editable);
    UpdateLook();
}

void CMyEdit::UpdateLook()
{
    // Only a field that is read-only yet enabled gets its own background, with red in the lowest
    // byte of m_crBackground. The null colour restores the default.
    if (!IsEditable() && IsEnabled())
        SetBackgroundColour(
            wxColour(m_crBackground & 0xFF, (m_crBackground >> 8) & 0xFF, (m_crBackground >> 16) & 0xFF));
    else
        SetBackgroundColour(wxNullColour);
}

// On false the field already holds the nearest bound, so the caller must drop its own input. With
// a range of 1 to 100, typing 0 after "50" would make "500", and the field becomes "100".
bool CMyEdit::CheckRange(const wxString& wouldBe)
{
    if (!m_bRange)
        return true;
    const long long value = static_cast<long long>(LeadingInt(wouldBe)) - m_nOffset;
    if (value >= m_nMin && value <= m_nMax)
        return true;
    SetIntValue(value < m_nMin ? m_nMin : m_nMax);
    SetInsertionPointEnd();
    ShowPosition(GetLastPosition());
    // The bound replaced what the user typed: the owner must hear of it as of a keystroke.
    SendTextUpdatedEvent(this);
    return false;
}

void CMyEdit::OnChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const wxUniChar c = event.GetUnicodeKey();
    if (!IsEditable())
    {
        // A read-only field can report the key to its parent, along with the field's id;
        // 0xFFFFFFFF means no message is set.
        if (m_nNotifyMessage != 0xFFFFFFFF && GetParent() != nullptr)
            platform::PostAppMessage(GetParent(), int(m_nNotifyMessage), GetId(), 0);
        else
            event.Skip();
        return;
    }
    // Moving keys, Tab, Enter, Escape, Delete and shortcuts are no characters of the field.
    const bool character = c != WXK_NONE && key != WXK_DELETE && (key >= 32 || key == WXK_BACK) &&
                           !event.ControlDown() && !event.AltDown();
    if (!character)
    {
        event.Skip();
        return;
    }
    if (m_bTextMode)
    {
        // Backspace is let through explicitly because its code is below 32 and both character
        // tests would refuse it.
        const bool accepted = key == WXK_BACK || (m_bFileNameChars ? IsFileNameChar(c) : IsExpressionChar(c));
        if (accepted)
            event.Skip();
        else
            Beep();
        return;
    }

    long from = 0, to = 0;
    GetSelection(&from, &to);
    const wxString text = GetText();
    const wxString sep(m_cDecimalSeparator);
    if (c == '.' || c == ',' || c == m_cDecimalSeparator)
    {
        if (m_bIntegersOnly)
        {
            Beep();
            return;
        }
        // Point and comma both count as a separator already present. A second one is refused
        // unless the selection covers the first, as when ".5" is selected in "1.5".
        wxString copy = text;
        copy.Replace(".", sep);
        copy.Replace(",", sep);
        if (copy.Contains(sep) && !copy.Mid(from, to - from).Contains(sep))
            return;
        WriteText(sep);
        return;
    }
    if (c == '-')
    {
        if (!m_bAllowNegative)
        {
            Beep();
            return;
        }
        // A minus is taken only at the very start, and only once unless the selection replaces the
        // existing one.
        if (from != 0 || (text.Contains("-") && !text.Mid(from, to - from).Contains("-")))
            return;
        event.Skip();
        return;
    }
    // The control has not changed yet, so the result is built here for the range check. Other
    // characters fall through without Skip and are swallowed.
    if ((c >= '0' && c <= '9') || key == WXK_BACK)
    {
        wxString wouldBe = text;
        if (key == WXK_BACK)
        {
            if (from != to)
                wouldBe.erase(from, to - from);
            else if (from > 0)
                wouldBe.erase(from - 1, 1);
        }
        else
            wouldBe = text.Left(from) + c + text.Mid(to);
        if (!CheckRange(wouldBe))
        {
            Beep();
            return;
        }
        event.Skip();
    }
}

void CMyEdit::InsertFiltered(const wxString& pasted)
{
    long from = 0, to = 0;
    GetSelection(&from, &to);
    const wxString text = GetText();
    const wxString before = text.Left(from);
    const wxString after = text.Mid(to);
    const wxString sep(m_cDecimalSeparator);
    wxString kept;
    bool dropped = false;
    for (const wxUniChar c : pasted)
    {
        bool take = false;
        wxUniChar put = c;
        if (m_bTextMode)
            take = m_bFileNameChars ? IsFileNameChar(c) : IsExpressionChar(c);
        else if (c >= '0' && c <= '9')
            take = true;
        else if (c == '.' || c == ',' || c == m_cDecimalSeparator)
        {
            // Text already kept is included, so "1.2.3" pasted into an empty field with a point as
            // separator becomes "1.23".
            const wxString around = before + kept + after;
            take = !m_bIntegersOnly && !around.Contains(sep);
            put = m_cDecimalSeparator;
        }
        else if (c == '-')
            take = m_bAllowNegative && before.empty() && kept.empty() && !after.Contains("-");
        if (take)
            kept += put;
        else
            dropped = true;
    }
    const wxString wouldBe = before + kept + after;
    if (!m_bTextMode && !CheckRange(wouldBe))
    {
        Beep();
        return;
    }
    if (dropped)
        Beep();
    ChangeValue(wouldBe);
    SendTextUpdatedEvent(this);
    // Replacing the whole text loses the caret, so it is put back just after the inserted part.
    SetInsertionPoint(long(before.length() + kept.length()));
}

// The event is not skipped, so the control's own unfiltered paste does not run.
void CMyEdit::OnPaste(wxClipboardTextEvent&)
{
    if (!IsEditable())
        return;
    wxString pasted;
    if (wxClipboardLocker lock; !!lock && wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            pasted = data.GetText();
    }
    InsertFiltered(pasted);
}

void CMyEdit::OnKeyDown(wxKeyEvent& event)
{
    // The modifiers must be exactly Ctrl; Ctrl+Shift+V, for one, is passed on.
    if (!m_bClipboardKeys || event.GetModifiers() != wxMOD_CONTROL)
    {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode())
    {
    case 'A':
        SelectAll();
        ShowPosition(GetInsertionPoint());
        break;
    case 'C':
        Copy();
        break;
    case 'V':
        Paste();
        break;
    case 'X':
        Cut();
        break;
    case 'Z':
        Undo();
        break;
    default:
        event.Skip();
        break;
    }
}

// The width is in device-independent pixels and the parent owns the new field. It starts empty,
// and the bounds take effect at the first input or SetIntValue.
CMyEdit* MakeIntRangeEdit(wxWindow* parent, int id, int width, int min, int max, bool showZero)
{
    auto* edit = new CMyEdit(parent, id, wxString(), wxDefaultPosition, parent->FromDIP(wxSize(width, -1)));
    edit->m_bIntegersOnly = true;
    edit->m_bRange = true;
    edit->m_nMin = min;
    edit->m_nMax = max;
    edit->m_bShowZero = showZero;
    return edit;
}
