#pragma once

#include <wx/textctrl.h>

#include <cstdint>

// The masked edit of a duration "hh:mm:ss": digits overwrite the places of the mask "__:__:__",
// the colons stay where they are, anything else is refused. User-interface thread only.
class CMyTimeEdit : public wxTextCtrl
{
public:
    CMyTimeEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // Hours, minutes and seconds of the text's first three ":" fields; 0 when one is missing or
    // empty.
    std::int64_t GetSeconds() const;
    static std::int64_t SecondsOf(const wxString& text);

private:
    void OnChar(wxKeyEvent& event);
    void OnPaste(wxClipboardTextEvent& event);
    // Writes a digit at the next place of the mask from pos; the place after it.
    long PutDigit(long pos, wxUniChar digit);
};
