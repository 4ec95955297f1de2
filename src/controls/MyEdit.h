#pragma once

#include <wx/textctrl.h>

#include <cstdint>

// The edit in which the user types a number: keys are filtered as they are typed (digits, one
// decimal separator, a leading minus), the comma and the point both stand for the user's
// separator, the value may be held to a range and shown shifted by an offset. In text mode it
// takes expression text or, with the file-name characters, a file name. Pasted and dropped text
// goes through the same filter and range. The options are public, set by the owner right after
// construction. User-interface thread only.
class CMyEdit : public wxTextCtrl
{
public:
    CMyEdit(wxWindow* parent, wxWindowID id, const wxString& text = wxString(),
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    bool m_bIntegersOnly = false;
    bool m_bTextMode = false;
    bool m_bFileNameChars = false;
    bool m_bShowZero = false;
    bool m_bAllowNegative = false;
    // Background of the field while it is read-only and enabled (0x00BBGGRR).
    unsigned m_crBackground = 0xFFFFFF;
    // The user's separator; a point where the locale gives none.
    wxUniChar m_cDecimalSeparator;
    // Posted to the parent (wParam: the control's id) when a key is typed into the read-only
    // field; 0xFFFFFFFF for none.
    unsigned m_nNotifyMessage = 0xFFFFFFFF;
    bool m_bRange = false;
    int m_nMin = 0;
    int m_nMax = 0x7FFFFFFF;
    // Control+A, C, V, X and Z handled by the field itself.
    bool m_bClipboardKeys = false;
    // Shown value = stored value + offset.
    int m_nOffset = 0;

    // The text read as a number as far as it goes, truncated toward zero and held to int32,
    // minus the offset.
    int GetIntValue() const;
    double GetDouble() const;
    // Held to the range when it is on, shown with the offset; 0 shows "0" or nothing.
    void SetIntValue(int value);
    // Shown in the format with the user's separator; 0 (and a negative value unless negatives
    // are allowed) shows "0" or nothing. The offset does not apply.
    void SetDouble(double value, const wxString& format);
    // Range 0 to 1000 hours in the unit of the index (0 hours, 1 minutes, 2 seconds); a value
    // above it is brought down with a beep.
    void SetDurationMax(int unitIndex);
    // The field's text (GetIntValue gives the number).
    wxString GetText() const { return wxTextCtrl::GetValue(); }

    void SetEditable(bool editable) override;

    // Puts text in place of the selection as if it were typed: the characters the field refuses
    // are left out (with a beep), and a result outside the range sets the field to the bound.
    void InsertFiltered(const wxString& text);

protected:
    // The sound of a refused key.
    virtual void Beep() { wxBell(); }

private:
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnPaste(wxClipboardTextEvent& event);
    // Keeps the value of a would-be text within the range: false (and the field set to the bound,
    // caret at the end) when it leaves it.
    bool CheckRange(const wxString& wouldBe);
    void UpdateLook();
};

// A whole-number edit held to min..max, width pixels (at 96 dpi) wide; showZero shows 0 as "0"
// rather than nothing.
CMyEdit* MakeIntRangeEdit(wxWindow* parent, int id, int width, int min, int max, bool showZero);
