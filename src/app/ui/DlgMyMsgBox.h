#pragma once

#include <wx/dialog.h>

#include <array>
#include <functional>

class wxButton;
class wxCheckBox;
class wxPanel;
class wxStaticBitmap;
class wxStaticText;

// The program's own message box: a white band with an icon and the message, up to four buttons
// with any texts and result codes (button 0 rightmost), an optional check box and an optional
// help button. It sizes itself to its contents and centres over its parent.
class CDlgMyMsgBox : public wxDialog
{
public:
    enum
    {
        ID_BAND = 1402,
        ID_TEXT = 1275,
        ID_ICON = 1403,
        ID_CHECK = 1121
    };
    static constexpr std::array<int, 4> kButtonIds = {1012, 1386, 1013, 1015};

    struct tButton
    {
        int nResult = 0;
        wxString strText;
    };

    explicit CDlgMyMsgBox(wxWindow* parent);

    // message: in the HTML subset of the program's panels; caption: text 128 when empty; icon:
    // 48 exclamation, 32 question, 64 information, anything else none.
    void SetMessage(const wxString& message, const wxString& caption, unsigned iconStyle);

    // Lays the box out (done by ShowModal; tests call it to look at the layout).
    void Prepare();
    int ShowModal() override;

    // Set by the caller before the box runs.
    std::array<tButton, 4> m_Buttons;
    int m_nDefaultButton = -1;
    int m_nHelpButton = -1;
    wxString m_strCheckText;
    // The initial state; after the box closed through a button that is not help, the box's state.
    int m_nCheckState = 0;
    // Opens help at a context number; the application's help by default.
    std::function<void(int)> m_openHelp;

    wxButton* GetButton(int index) const { return m_pButtons[index]; }
    wxCheckBox* GetCheckBox() const { return m_pCheck; }
    wxPanel* GetBand() const { return m_pBand; }
    wxStaticBitmap* GetIcon() const { return m_pIcon; }
    wxStaticText* GetText() const { return m_pText; }
    int GetMargin() const { return m_nMargin; }

    // The HTML subset reduced to what a plain text shows: "<br>" breaks the line, "<<" is "<",
    // other tags go.
    static wxString HtmlToPlainText(const wxString& html);

private:
    void OnButton(int index);

    wxString m_strMessage;
    wxString m_strCaption;
    unsigned m_nIconStyle = 0;
    bool m_bPrepared = false;
    int m_nMargin = 0;

    wxPanel* m_pBand = nullptr;
    wxStaticBitmap* m_pIcon = nullptr;
    wxStaticText* m_pText = nullptr;
    std::array<wxButton*, 4> m_pButtons{};
    wxCheckBox* m_pCheck = nullptr;
};
