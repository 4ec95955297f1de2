/*
 * Builds message boxes from a style word and returns the chosen button, with an optional check box
 * that lets an answer be remembered. The constructor of CXDialogTemplate turns the style into
 * captions, buttons and a default; Display runs the box and may add a check box bit to the
 * button's id. XDialogMessageBox shows one such box, while ShowMsgBox first looks for a remembered
 * answer under the message's number and may store a new one. InstallMessageBoxes hands both ways
 * to the UI services, through which ConfirmDeleteSelected asks.
 */
#include "controls/MsgBox.h"

#include "core/AppCore.h"
#include "platform/Settings.h"
#include "platform/ui/WxUiServices.h"

#include "LangIds.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>

#include <algorithm>

namespace
{
constexpr int kCaptionLength = 99;
const wxString kSection = "MsgBox";

// Indexed by the MSG_CAPTION constants, so the order has to follow them. A list shorter than
// MSG_CAPTION_COUNT would end in null pointers.
const char* const kDefaultCaptions[MSG_CAPTION_COUNT] = {"&Abort",
                                                         "Cancel",
                                                         "&Continue",
                                                         "Don't ask me again",
                                                         "Don't tell me again",
                                                         "&Help",
                                                         "&Ignore",
                                                         "I&gnore All",
                                                         "&No",
                                                         "N&o to All",
                                                         "OK",
                                                         "Re&port",
                                                         "&Retry",
                                                         "&Skip",
                                                         "S&kip All",
                                                         "&Try Again",
                                                         "&Yes",
                                                         "Y&es to All"};

wxArtID IconOf(unsigned style)
{
    switch (style & MB_ICONMASK)
    {
    case 0:
        return wxArtID();
    case MB_ICONERROR:
        return wxART_ERROR;
    case MB_ICONQUESTION:
        return wxART_QUESTION;
    case MB_ICONINFORMATION:
        return wxART_INFORMATION;
    default:
        return wxART_WARNING;
    }
}

// The captions of the interface language.
tMsgBoxParams TranslatedCaptions(int helpId)
{
    tMsgBoxParams params;
    params.m_nHelpId = helpId;
    // Without this flag the constructor of the box ignores the captions. Those left empty here
    // fall back to the English defaults, and ShowMsgBox fills in one more for the kinds it knows.
    params.m_bUseCaptions = true;
    params.m_Captions[MSG_CAPTION_YES] = LangString(319);
    params.m_Captions[MSG_CAPTION_NO] = LangString(320);
    params.m_Captions[MSG_CAPTION_CANCEL] = LangString(321);
    params.m_Captions[MSG_CAPTION_HELP] = LangString(619);
    return params;
}

// Answers a caller can act on; anything else found in the settings was not written by the box.
bool IsKnownAnswer(long value)
{
    switch (value)
    {
    case IDOK:
    case IDCANCEL:
    case IDYES:
    case IDNO:
    case IDYESTOALL:
    case IDNOTOALL:
        return true;
    default:
        return false;
    }
}
} // namespace

CXDialogTemplate::CXDialogTemplate(wxWindow* parent, const wxString& text, const wxString& caption,
                                   unsigned style, const tMsgBoxParams& params)
    : CDlgMyMsgBox(parent), m_nStyle(style)
{
    std::array<wxString, MSG_CAPTION_COUNT> captions;
    for (int i = 0; i < MSG_CAPTION_COUNT; ++i)
    {
        captions[i] = kDefaultCaptions[i];
        if (params.m_bUseCaptions && !params.m_Captions[i].empty())
            captions[i] = params.m_Captions[i].Left(kCaptionLength);
    }
    if (style & (MB_SYSTEMMODAL | MB_DISABLE_CANCEL_IF_CHECKED))
        SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
    SetPlainMessage(text, caption, IconOf(style));

    // Left to right; the box counts its buttons from the right.
    std::vector<tButton> row;
    auto add = [&row](int id, const wxString& text) { row.push_back({id, text, id}); };
    switch (style & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        add(IDOK, captions[MSG_CAPTION_OK]);
        add(IDCANCEL, captions[MSG_CAPTION_CANCEL]);
        break;
    // The two types differ only in the Cancel button. A To All button stands right after its plain
    // one and shifts the positions behind it.
    case MB_YESNOCANCEL:
    case MB_YESNO:
        add(IDYES, captions[MSG_CAPTION_YES]);
        if (style & MB_YESTOALL)
            add(IDYESTOALL, captions[MSG_CAPTION_YES_TO_ALL]);
        add(IDNO, captions[MSG_CAPTION_NO]);
        if (style & MB_NOTOALL)
            add(IDNOTOALL, captions[MSG_CAPTION_NO_TO_ALL]);
        if ((style & MB_TYPEMASK) == MB_YESNOCANCEL)
            add(IDCANCEL, captions[MSG_CAPTION_CANCEL]);
        break;
    case MB_ABORTRETRYIGNORE:
        add(IDABORT, captions[MSG_CAPTION_ABORT]);
        add(IDRETRY, captions[MSG_CAPTION_RETRY]);
        add(IDIGNORE, captions[MSG_CAPTION_IGNORE]);
        break;
    case MB_RETRYCANCEL:
        add(IDRETRY, captions[MSG_CAPTION_RETRY]);
        add(IDCANCEL, captions[MSG_CAPTION_CANCEL]);
        break;
    // Any other type gets a lone OK, so the row is never empty and position 0 below is valid.
    default:
        add(IDOK, captions[MSG_CAPTION_OK]);
        break;
    }
    // The default is a zero-based position in the row, extra buttons included: 0x100 in these bits
    // gives 1, which is Yes to All in a row of Yes, Yes to All, No. A position past the end falls
    // back to the first button. Help is added after this, so it cannot become the default.
    std::size_t defaultIndex = (style & MB_DEFMASK) >> 8;
    if (defaultIndex >= row.size())
        defaultIndex = 0;
    m_nDefaultId = row[defaultIndex].nResult;
    if (style & MB_HELP)
        row.push_back({params.m_nHelpId, captions[MSG_CAPTION_HELP], IDMSGHELP});
    m_Buttons.assign(row.rbegin(), row.rend());
    if (style & MB_HELP)
        m_nHelpButton = 0;
    // Positions turn round with the row: for Yes, No, Cancel, Help with No as default this is 4 -
    // 1 - 1 = 2, and the reversed list is Help, Cancel, No, Yes.
    m_nDefaultButton = int(row.size()) - 1 - int(defaultIndex);

    m_bHasCheck = (style & (MB_DONOTASKAGAIN | MB_DONOTTELLAGAIN)) != 0;
    if (m_bHasCheck)
    {
        m_strCheckText = captions[(style & MB_DONOTASKAGAIN) ? MSG_CAPTION_DONT_ASK : MSG_CAPTION_DONT_TELL];
        m_eCheckPlace = (style & MB_CHECKBOX_ABOVE) ? eCheckPlace::AboveButtons : eCheckPlace::BelowButtons;
    }
    Prepare();
    m_ButtonsLeftToRight = GetButtonsLeftToRight();
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCheckBox(); }, ID_CHECK);
}

bool CXDialogTemplate::HasCancel() const
{
    const unsigned set = m_nStyle & MB_TYPEMASK;
    return set == MB_OKCANCEL || set == MB_YESNOCANCEL;
}

int CXDialogTemplate::Display()
{
    // A negative result marks a box without a window; callers must test for it before they mask
    // the result.
    if (!GetHandle())
        return -1;
    // A window manager may still be putting up the main window when the box comes: the box is
    // raised again once it is shown, so that it does not stay hidden behind it.
    Raise();
    CallAfter([this] { Raise(); });
    const int result = ShowModal();
    // The Cancel command never carries the check box.
    if (WasEscaped() || result == IDCANCEL || m_nCheckState == 0 || !m_bHasCheck)
        return result;
    // The tick travels in the same number as the button: ShowMsgBox takes the button with & 0xFF
    // and tests the check box bit apart.
    return result | ((m_nStyle & MB_DONOTASKAGAIN) ? MB_DONOTASKAGAIN : MB_DONOTTELLAGAIN);
}

void CXDialogTemplate::OnCheckBox()
{
    const bool ticked = CDlgMyMsgBox::GetCheckBox()->GetValue();
    // Despite its name the lambda disables the button while the box is ticked and enables it again
    // when the tick goes. A button that this box lacks is not found and is passed over.
    auto enable = [this, ticked](int id)
    {
        if (wxWindow* button = FindWindow(id))
            button->Enable(!ticked);
    };
    // Yes and No exclude each other, with Yes first; Cancel is handled on its own and can go grey
    // along with either.
    if (m_nStyle & MB_DISABLE_YES_IF_CHECKED)
        enable(IDYES);
    else if (m_nStyle & MB_DISABLE_NO_IF_CHECKED)
        enable(IDNO);
    if (m_nStyle & MB_DISABLE_CANCEL_IF_CHECKED)
        enable(IDCANCEL);
}

int XDialogMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, unsigned style,
                      const tMsgBoxParams& params)
{
    // A parent is searched only when the caller gives none: the top-level window around the active
    // one, else the application's top window. If the one found is hidden or due for deletion, the
    // box goes without a parent.
    if (parent == nullptr)
    {
        parent = wxGetActiveWindow();
        if (parent != nullptr)
            parent = wxGetTopLevelParent(parent);
        else if (wxTheApp != nullptr)
            parent = wxTheApp->GetTopWindow();
        // A window on its way out would take the box with it.
        if (parent != nullptr && (!parent->IsShown() || wxPendingDelete.Member(parent)))
            parent = nullptr;
    }
    CXDialogTemplate box(parent, text, caption, style, params);
    if (!(style & MB_NOSOUND))
        wxBell();
    return box.Display();
}

int ShowMsgBox(wxWindow* parent, int msgId, int kind, const wxString& text, const wxString& caption,
               unsigned style, int helpId)
{
    platform::SettingsStore& store = platform::SettingsStore::Get();
    const wxString name = wxString::Format("%d", msgId);
    // -1 stands for nothing stored. A known answer ends the call here without a box; any other
    // number counts as nothing, and the box is shown.
    const long remembered = store.ReadInt(kSection, name, -1);
    if (remembered != -1 && IsKnownAnswer(remembered))
        return int(remembered & 0xFF);

    tMsgBoxParams params = TranslatedCaptions(helpId);
    unsigned extra = MB_NORESOURCE;
    switch (kind)
    {
    case 0:
        params.m_Captions[MSG_CAPTION_DONT_TELL] = LangString(315);
        extra = 0x22000000;
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    {
        // Kinds 1 to 5 share one caption and differ in their bits; kind 3, for example, takes
        // entry 2, 0x22020000.
        static const unsigned kBits[] = {0x22010000, 0x22050000, 0x22020000, 0x22040000, 0x22060000};
        params.m_Captions[MSG_CAPTION_DONT_TELL] = LangString(316);
        extra = kBits[kind - 1];
        break;
    }
    case 6:
        params.m_Captions[MSG_CAPTION_NO_TO_ALL] = LangString(317);
        extra = 0x30000000;
        break;
    case 7:
        params.m_Captions[MSG_CAPTION_YES_TO_ALL] = LangString(318);
        extra = 0x28000000;
        break;
    default:
        break;
    }
    const int result = XDialogMessageBox(parent, text, caption, style | extra, params);
    // A box that could not be shown answers as if dismissed and leaves nothing remembered.
    if (result < 0)
        return platform::DismissAnswer(style);
    const int answer = result & 0xFF;
    // A negative kind never stores. A box left by Cancel or Escape comes back without the check
    // box bit, so nothing is remembered then even if the box was ticked.
    if (kind >= 0 && (result & MB_DONOTTELLAGAIN))
        store.WriteInt(kSection, name, answer);
    return answer;
}

void InstallMessageBoxes(platform::WxUiServices& services)
{
    // The first callback shows a plain box and remembers nothing, the second goes through
    // ShowMsgBox. Neither captures anything, so both can outlive this call.
    services.SetMessageBoxes(
        [](wxWindow* parent, const wxString& text, const wxString& caption, unsigned style)
        {
            const int result =
                XDialogMessageBox(parent, text, caption, style | MB_NORESOURCE, TranslatedCaptions(0));
            return result < 0 ? platform::DismissAnswer(style) : result & 0xFF;
        },
        [](wxWindow* parent, int msgId, int kind, const wxString& text, const wxString& caption,
           unsigned style, int helpId)
        { return ShowMsgBox(parent, msgId, kind, text, caption, style, helpId); });
}

bool ConfirmDeleteSelected(bool anySelected)
{
    if (!anySelected)
    {
        platform::Ui().MessageBox(LangString(IDS_PLEASE_SELECT_AN_ITEM_FIRST), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    // Any answer but Yes, a dismissed box included, counts as a refusal.
    return platform::Ui().MessageBox(LangString(IDS_DELETE_ALL_SELECTED_ITEMS), LangString(IDS_CONFIRMATION),
                                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}
