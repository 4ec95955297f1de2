#pragma once

#include "controls/PositionDialog.h"

#include <wx/artprov.h>

#include <array>
#include <functional>
#include <vector>

class CPPHtmlStatic;
class wxButton;
class wxCheckBox;
class wxPanel;
class wxStaticBitmap;

// The program's one message box: a band in the window colour with an icon and the message,
// buttons with any texts and result codes (button 0 rightmost), an optional check box and an
// optional help button. It sizes itself to its contents and centres over its parent. Escape and
// the close box end it through Cancel when it has one, through its only button when it has one
// button, and are refused otherwise. Control+C copies its title, message and captions.
class CDlgMyMsgBox : public CPositionDialog
{
public:
    enum
    {
        ID_BAND = 1402,
        ID_TEXT = 1275,
        ID_ICON = 1403,
        ID_CHECK = 1121
    };
    // The control ids of buttons 0 to 3 when their descriptor names none.
    static constexpr std::array<int, 4> kButtonIds = {1012, 1386, 1013, 1015};

    struct tButton
    {
        int nResult = 0;
        wxString strText;
        // 0: the id of its place (kButtonIds), or a free id past the fourth.
        int nControlId = 0;
    };

    enum class eCheckPlace
    {
        ButtonRow,
        AboveButtons,
        BelowButtons
    };

    explicit CDlgMyMsgBox(wxWindow* parent);

    // message: in the HTML subset of the program's panels; caption: text 128 when empty; icon:
    // 48 exclamation, 32 question, 64 information, anything else none.
    void SetMessage(const wxString& message, const wxString& caption, unsigned iconStyle);

    // Lays the box out (done by ShowModal; tests call it to look at the layout).
    void Prepare();
    int ShowModal() override;

    // Set by the caller before the box runs. Four empty buttons at first; more may be added.
    std::vector<tButton> m_Buttons;
    int m_nDefaultButton = -1;
    int m_nHelpButton = -1;
    wxString m_strCheckText;
    eCheckPlace m_eCheckPlace = eCheckPlace::ButtonRow;
    // The initial state; after the box closed through a button that is not help, the box's state.
    int m_nCheckState = 0;
    // Opens help at a context number; the default handler at first.
    std::function<void(int)> m_openHelp;

    // What the help button does in boxes made from now on (the application's help by default;
    // tests replace it). A null handler restores the default.
    static void SetHelpHandler(std::function<void(int helpId)> handler);

    wxButton* GetButton(int index) const;
    // The shown buttons from left to right.
    std::vector<wxButton*> GetButtonsLeftToRight() const;
    wxCheckBox* GetCheckBox() const { return m_pCheck; }
    wxPanel* GetBand() const { return m_pBand; }
    wxStaticBitmap* GetIcon() const { return m_pIcon; }
    CPPHtmlStatic* GetText() const { return m_pText; }
    int GetMargin() const { return m_nMargin; }
    // The box ended through Escape or the close box, not through a button.
    bool WasEscaped() const { return m_bEscaped; }

    // What Control+C puts on the clipboard: the message as its reader sees it, without markup.
    wxString GetClipboardText() const;

    void OnEscape() override;

protected:
    // The message shown exactly as given, never read as markup.
    void SetPlainMessage(const wxString& text, const wxString& caption, const wxArtID& icon);
    void OnButton(int index);

private:
    void OnCharHook(wxKeyEvent& event);
    void CopyToClipboard();
    // The result Escape ends the box with, or false when Escape is refused.
    bool EscapeResult(int& result) const;

    // In the HTML subset; a plain message escaped.
    wxString m_strMessage;
    wxString m_strCaption;
    wxArtID m_Icon;
    bool m_bPrepared = false;
    bool m_bEscaped = false;
    int m_nMargin = 0;

    wxPanel* m_pBand = nullptr;
    wxStaticBitmap* m_pIcon = nullptr;
    CPPHtmlStatic* m_pText = nullptr;
    std::vector<wxButton*> m_pButtons;
    wxCheckBox* m_pCheck = nullptr;
};
