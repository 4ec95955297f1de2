#pragma once

#include "controls/DlgMyMsgBox.h"
#include "platform/UiServices.h"

#include <wx/string.h>

#include <array>
#include <functional>
#include <vector>

namespace platform
{
class WxUiServices;
}
class wxButton;
class wxCheckBox;

// Style bits of the program's message box beyond the standard message-box values.
inline constexpr unsigned MB_SYSTEMMODAL = 0x00001000;
inline constexpr unsigned MB_HELP = 0x00004000;
inline constexpr unsigned MB_DISABLE_YES_IF_CHECKED = 0x00010000;
inline constexpr unsigned MB_DISABLE_NO_IF_CHECKED = 0x00020000;
inline constexpr unsigned MB_DISABLE_CANCEL_IF_CHECKED = 0x00040000;
inline constexpr unsigned MB_DONOTASKAGAIN = 0x01000000;
inline constexpr unsigned MB_DONOTTELLAGAIN = 0x02000000;
inline constexpr unsigned MB_CHECKBOX_ABOVE = 0x04000000;
inline constexpr unsigned MB_YESTOALL = 0x08000000;
inline constexpr unsigned MB_NOTOALL = 0x10000000;
inline constexpr unsigned MB_NORESOURCE = 0x20000000;
inline constexpr unsigned MB_NOSOUND = 0x40000000;

// Ids of the box's own controls and extra buttons.
inline constexpr int IDYESTOALL = 19;
inline constexpr int IDNOTOALL = 20;
inline constexpr int IDMSGHELP = 300;
inline constexpr int IDMSGREPORT = 301;
inline constexpr int IDC_MSGICON = 1000;
inline constexpr int IDC_MSGTEXT = 1001;
inline constexpr int IDC_MSGCHECKBOX = 5555;

// Caption slots of the box, each with its default text.
enum eMsgCaption
{
    MSG_CAPTION_ABORT,
    MSG_CAPTION_CANCEL,
    MSG_CAPTION_CONTINUE,
    MSG_CAPTION_DONT_ASK,
    MSG_CAPTION_DONT_TELL,
    MSG_CAPTION_HELP,
    MSG_CAPTION_IGNORE,
    MSG_CAPTION_IGNORE_ALL,
    MSG_CAPTION_NO,
    MSG_CAPTION_NO_TO_ALL,
    MSG_CAPTION_OK,
    MSG_CAPTION_REPORT,
    MSG_CAPTION_RETRY,
    MSG_CAPTION_SKIP,
    MSG_CAPTION_SKIP_ALL,
    MSG_CAPTION_TRY_AGAIN,
    MSG_CAPTION_YES,
    MSG_CAPTION_YES_TO_ALL,
    MSG_CAPTION_COUNT
};

struct tMsgBoxParams
{
    int m_nHelpId = 0;
    // Empty entries keep the slot's default text.
    std::array<wxString, MSG_CAPTION_COUNT> m_Captions;
    bool m_bUseCaptions = false;
    // -1: the system's colours.
    long m_crText = -1;
    long m_crBackground = -1;
};

// The remembering box: the program's message box with its buttons, check box and captions
// chosen by a message-box style word. Laid out at construction. User-interface thread only.
class CXDialogTemplate : public CDlgMyMsgBox
{
public:
    CXDialogTemplate(wxWindow* parent, const wxString& text, const wxString& caption, unsigned style,
                     const tMsgBoxParams& params);

    // Runs the box modally: the pressed button's id, with MB_DONOTASKAGAIN or MB_DONOTTELLAGAIN
    // added when the check box was ticked; -1 when the box could not be shown.
    int Display();

    // The Cancel command (also Escape and Close): ends the box when it has Cancel or is OK-only.
    void OnCancelCommand() { OnEscape(); }
    bool HasCancel() const;
    bool IsOkOnly() const { return (m_nStyle & MB_TYPEMASK) == MB_OK; }
    int GetDefaultButtonId() const { return m_nDefaultId; }
    // The buttons from left to right.
    const std::vector<wxButton*>& GetButtons() const { return m_ButtonsLeftToRight; }
    // Null when the style asks for no check box.
    wxCheckBox* GetCheckBox() const { return m_bHasCheck ? CDlgMyMsgBox::GetCheckBox() : nullptr; }

private:
    void OnCheckBox();

    unsigned m_nStyle;
    int m_nDefaultId = 0;
    bool m_bHasCheck = false;
    std::vector<wxButton*> m_ButtonsLeftToRight;
};

// Runs a box: a null parent means the active window.
int XDialogMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, unsigned style,
                      const tMsgBoxParams& params);

// A question or notice the user may silence. With an answer remembered for msgId (settings
// section "MsgBox", value "%d") returns it without showing anything; else shows the box of that
// kind (0 to 7: which check box or extra button) and remembers the answer when the box was
// ticked. Returns IDOK, IDCANCEL, IDYES, IDNO, or IDNOTOALL / IDYESTOALL for kinds 6 and 7; a
// box that cannot be shown answers as if dismissed. User-interface thread only.
int ShowMsgBox(wxWindow* parent, int msgId, int kind, const wxString& text, const wxString& caption,
               unsigned style, int helpId = 0);

// Makes the program's boxes those of platform::Ui().
void InstallMessageBoxes(platform::WxUiServices& services);

// Before deleting a list's selected items: with nothing selected, says so and is false; otherwise
// asks, and is true when the user answers yes.
bool ConfirmDeleteSelected(bool anySelected);
