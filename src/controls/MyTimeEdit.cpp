/*
 * Holds a text control to an eight-character mask by taking over typing and pasting. Both paths
 * put digits in through PutDigit, which overwrites one place and moves the caret on; the deletion
 * keys put a blank back. The text is the only state, and the seconds are worked out from it on
 * demand.
 */
#include "controls/MyTimeEdit.h"

#include "core/StringTokenizer.h"

#include <wx/clipbrd.h>

namespace
{
const wxString kTemplate = "__:__:__";
} // namespace

CMyTimeEdit::CMyTimeEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(parent, id, "00:00:00", pos, size)
{
    Bind(wxEVT_CHAR, &CMyTimeEdit::OnChar, this);
    Bind(wxEVT_TEXT_PASTE, &CMyTimeEdit::OnPaste, this);
}

std::int64_t CMyTimeEdit::SecondsOf(const wxString& text)
{
    const std::vector<wxString> fields = SplitFields(text, ":");
    if (fields.size() < 3 || fields[0].empty() || fields[1].empty() || fields[2].empty())
        return 0;
    const std::int64_t hours = LeadingInt(fields[0]);
    const std::int64_t minutes = LeadingInt(fields[1]);
    const std::int64_t seconds = LeadingInt(fields[2]);
    // Fields 1, 2 and 3 give (1 * 60 + 2) * 60 + 3 = 3723.
    return (hours * 60 + minutes) * 60 + seconds;
}

std::int64_t CMyTimeEdit::GetSeconds() const
{
    return SecondsOf(GetValue());
}

long CMyTimeEdit::PutDigit(long pos, wxUniChar digit)
{
    wxString text = GetValue();
    // Text of another length is dropped for the blank mask, since one index serves both strings
    // below.
    if (text.length() != kTemplate.length())
        text = kTemplate;
    // From 2 the colon is passed and the digit lands at 3; from 8 nothing is written.
    while (pos < long(text.length()) && kTemplate[pos] != '_')
        ++pos;
    if (pos >= long(text.length()))
        return pos;
    text[pos] = digit;
    ChangeValue(text);
    SetInsertionPoint(pos + 1);
    return pos + 1;
}

void CMyTimeEdit::OnChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const wxUniChar c = event.GetUnicodeKey();
    if (c >= '0' && c <= '9' && !event.ControlDown())
    {
        long from = 0, to = 0;
        GetSelection(&from, &to);
        PutDigit(from, c);
        return;
    }
    if (key == WXK_BACK || key == WXK_DELETE)
    {
        // The place goes back to its blank; the colons stay.
        wxString text = GetValue();
        // Backspace with the caret at 3 starts on the colon at 2, steps back and blanks place 1.
        long pos = GetInsertionPoint() - (key == WXK_BACK ? 1 : 0);
        while (pos >= 0 && pos < long(kTemplate.length()) && kTemplate[pos] != '_')
            pos += key == WXK_BACK ? -1 : 1;
        if (pos >= 0 && pos < long(text.length()) && text.length() == kTemplate.length())
        {
            text[pos] = '_';
            ChangeValue(text);
            SetInsertionPoint(key == WXK_BACK ? pos : pos + 1);
        }
        return;
    }
    const bool character = c != WXK_NONE && key >= 32 && !event.ControlDown() && !event.AltDown();
    // Not skipping the event is what refuses the character; shortcuts and navigation keys go on to
    // the control.
    if (character)
        return;
    event.Skip();
}

void CMyTimeEdit::OnPaste(wxClipboardTextEvent&)
{
    wxString pasted;
    if (wxClipboardLocker lock; !!lock && wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            pasted = data.GetText();
    }
    long pos = GetInsertionPoint();
    // Separators are dropped: "1:23" pasted at 0 over "00:00:00" gives "12:30:00".
    for (const wxUniChar c : pasted)
        if (c >= '0' && c <= '9')
            pos = PutDigit(pos, c);
}
