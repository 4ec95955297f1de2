#include "controls/MsgBox.h"

#include "core/AppCore.h"
#include "platform/Settings.h"
#include "platform/ui/Launch.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textwrapper.h>

#include <algorithm>

namespace
{
constexpr int kCaptionLength = 99;
const wxString kSection = "MsgBox";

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

std::function<void(int)>& HelpHandler()
{
    static std::function<void(int)> handler = [](int)
    {
        wxString path;
        if (AppCore().m_Language.GetHelpFilePath(path))
            platform::OpenWithDefaultProgram(path);
    };
    return handler;
}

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

// The text broken at word boundaries to fit a width, measured in the window's font.
wxString WrapLines(wxWindow* window, const wxString& text, int width)
{
    class Wrapper : public wxTextWrapper
    {
    public:
        Wrapper(wxWindow* window, const wxString& text, int width) { Wrap(window, text, width); }
        wxString m_result;

    protected:
        void OnOutputLine(const wxString& line) override { m_result += line; }
        void OnNewLine() override { m_result += '\n'; }
    };
    return Wrapper(window, text, width).m_result;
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
    : m_nStyle(style), m_strText(text), m_nHelpId(params.m_nHelpId)
{
    for (int i = 0; i < MSG_CAPTION_COUNT; ++i)
    {
        m_Captions[i] = kDefaultCaptions[i];
        if (params.m_bUseCaptions && !params.m_Captions[i].empty())
            m_Captions[i] = params.m_Captions[i].Left(kCaptionLength);
    }
    long wxStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    if (style & (MB_SYSTEMMODAL | MB_DISABLE_CANCEL_IF_CHECKED))
        wxStyle |= wxSTAY_ON_TOP;
    if (!Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxStyle))
        return;
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    BuildLayout(text);
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, &CXDialogTemplate::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW,
         [this](wxCloseEvent& event)
         {
             event.Veto();
             OnCancelCommand();
         });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnButton(event.GetId()); });
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCheckBox(); }, IDC_MSGCHECKBOX);
}

void CXDialogTemplate::SetHelpHandler(std::function<void(int)> handler)
{
    HelpHandler() = std::move(handler);
}

bool CXDialogTemplate::HasCancel() const
{
    const unsigned set = m_nStyle & MB_TYPEMASK;
    return set == MB_OKCANCEL || set == MB_YESNOCANCEL;
}

void CXDialogTemplate::AddButton(int id, eMsgCaption slot)
{
    m_Buttons.push_back(new wxButton(this, id, m_Captions[slot]));
}

void CXDialogTemplate::BuildLayout(const wxString& text)
{
    // Dialog base units of the message font: the box is measured as the system lays out its own.
    const wxSize base = ConvertDialogToPixels(wxSize(4, 8));
    const int bx = base.x;
    const int by = base.y;
    const int minButtonWidth = 38 * bx / 4 + 6 * bx / 4;
    int buttonHeight = 12 * by / 8 + 1 * by / 8;

    const wxArtID iconId = IconOf(m_nStyle);
    const wxBitmap icon = iconId.empty() ? wxBitmap() : wxArtProvider::GetBitmap(iconId, wxART_MESSAGE_BOX);
    const bool hasIcon = icon.IsOk();
    const wxSize iconSize = hasIcon ? icon.GetSize() : wxSize();

    m_pTextPanel = new wxPanel(this, wxID_ANY);
    m_pTextPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));

    // The text wraps within half the screen, less the icon.
    const int display = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    const int screenWidth = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetGeometry().width;
    int wrapWidth = screenWidth / 2 - 10;
    if (hasIcon)
        wrapWidth -= 16 + iconSize.x;
    auto* label = new wxStaticText(m_pTextPanel, IDC_MSGTEXT, wxString());
    label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    label->SetLabelText(WrapLines(label, text, std::max(wrapWidth, 100)));
    const wxSize measured = label->GetBestSize();

    wxRect textRect(wxPoint(16, 32), wxPoint(measured.x + 28, measured.y + 61));
    wxRect iconRect;
    if (hasIcon)
    {
        iconRect = wxRect(24, 24, iconSize.x + 2, iconSize.y + 2);
        new wxStaticBitmap(m_pTextPanel, IDC_MSGICON, icon, iconRect.GetPosition(), iconRect.GetSize());
        textRect.Offset(24 + iconSize.x, 0);
        if (measured.y > label->GetTextExtent("My").y)
            textRect.SetTop(iconRect.GetTop());
    }
    label->SetSize(textRect.GetLeft(), textRect.GetTop(), measured.x + 12, measured.y);

    switch (m_nStyle & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        AddButton(IDOK, MSG_CAPTION_OK);
        AddButton(IDCANCEL, MSG_CAPTION_CANCEL);
        break;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        AddButton(IDYES, MSG_CAPTION_YES);
        if (m_nStyle & MB_YESTOALL)
            AddButton(IDYESTOALL, MSG_CAPTION_YES_TO_ALL);
        AddButton(IDNO, MSG_CAPTION_NO);
        if (m_nStyle & MB_NOTOALL)
            AddButton(IDNOTOALL, MSG_CAPTION_NO_TO_ALL);
        if ((m_nStyle & MB_TYPEMASK) == MB_YESNOCANCEL)
            AddButton(IDCANCEL, MSG_CAPTION_CANCEL);
        break;
    default:
        AddButton(IDOK, MSG_CAPTION_OK);
        break;
    }
    if (m_nStyle & MB_HELP)
        AddButton(IDMSGHELP, MSG_CAPTION_HELP);

    std::vector<int> widths;
    int rowWidth = 0;
    for (wxButton* button : m_Buttons)
    {
        const int textWidth = GetTextExtent(wxStripMenuCodes(button->GetLabel(), wxStrip_Mnemonics)).x + 20;
        const int width = std::max({textWidth, minButtonWidth, button->GetBestSize().x});
        buttonHeight = std::max(buttonHeight, button->GetBestSize().y);
        widths.push_back(width);
        rowWidth += width;
    }
    rowWidth += 6 * (int(m_Buttons.size()) - 1);

    int rowTop = std::max(textRect.GetBottom() + 1, hasIcon ? iconRect.GetBottom() + 1 : 0) + 5;
    if (hasIcon)
        rowTop += 9;
    const int panelHeight = rowTop - 5 - (hasIcon ? 9 : 0);

    wxRect checkRect;
    const bool hasCheck = (m_nStyle & (MB_DONOTASKAGAIN | MB_DONOTTELLAGAIN)) != 0;
    const bool checkAbove = hasCheck && (m_nStyle & MB_CHECKBOX_ABOVE);
    if (hasCheck)
    {
        const eMsgCaption slot = (m_nStyle & MB_DONOTASKAGAIN) ? MSG_CAPTION_DONT_ASK : MSG_CAPTION_DONT_TELL;
        m_pCheckBox = new wxCheckBox(this, IDC_MSGCHECKBOX, m_Captions[slot]);
        const int checkHeight = std::max(10 * by / 8, m_pCheckBox->GetBestSize().y);
        const int captionWidth = std::max(
            GetTextExtent(wxStripMenuCodes(m_Captions[slot], wxStrip_Mnemonics)).x + 20, minButtonWidth);
        const int checkWidth = std::max(captionWidth + checkHeight, m_pCheckBox->GetBestSize().x);
        if (checkAbove)
        {
            checkRect = wxRect(17, rowTop + 4, checkWidth, checkHeight);
            rowTop += 16 + checkHeight;
        }
        else
            checkRect = wxRect(17, rowTop + buttonHeight + 12, checkWidth, checkHeight);
        m_pCheckBox->SetSize(checkRect);
        m_pCheckBox->SetValue(false);
    }

    int clientWidth =
        std::max({textRect.GetRight() + 1 + (hasIcon ? 24 : 16), rowWidth + 32, 16 + rowWidth + 16});
    if (hasCheck)
        clientWidth = std::max(clientWidth, checkRect.GetRight() + 1);
    int clientHeight = rowTop + buttonHeight + 12;
    if (hasCheck)
        clientHeight = checkAbove ? rowTop + buttonHeight + 8 : checkRect.GetBottom() + 1 + 8;

    // The row keeps to the right edge.
    int x = clientWidth - 16 - rowWidth;
    for (std::size_t i = 0; i < m_Buttons.size(); ++i)
    {
        m_Buttons[i]->SetSize(x, rowTop, widths[i], buttonHeight);
        x += widths[i] + 6;
    }
    m_pTextPanel->SetSize(0, 0, clientWidth, panelHeight);
    SetClientSize(clientWidth, clientHeight);

    std::size_t defaultIndex = (m_nStyle & MB_DEFMASK) >> 8;
    if (defaultIndex >= m_Buttons.size())
        defaultIndex = 0;
    m_nDefaultId = m_Buttons[defaultIndex]->GetId();
    m_Buttons[defaultIndex]->SetDefault();
    m_Buttons[defaultIndex]->SetFocus();
    if (!HasCancel() && !IsOkOnly())
        EnableCloseButton(false);
}

int CXDialogTemplate::Display()
{
    if (!GetHandle())
        return -1;
    if (GetParent() != nullptr)
        CentreOnParent();
    else
        Centre();
    Raise();
    ShowModal();
    return m_nResult;
}

void CXDialogTemplate::Finish(int result)
{
    m_nResult = result;
    if (IsModal())
        EndModal(result & 0xFF);
    else
        Hide();
}

void CXDialogTemplate::OnCancelCommand()
{
    if (HasCancel())
        Finish(IDCANCEL);
    else if (IsOkOnly())
        Finish(IDOK);
}

void CXDialogTemplate::OnButton(int id)
{
    if (id == IDCANCEL)
    {
        OnCancelCommand();
        return;
    }
    if (id == IDMSGHELP)
    {
        if (HelpHandler())
            HelpHandler()(m_nHelpId);
        return;
    }
    int result = id;
    if (m_pCheckBox != nullptr && m_pCheckBox->GetValue())
        result |= (m_nStyle & MB_DONOTASKAGAIN) ? MB_DONOTASKAGAIN : MB_DONOTTELLAGAIN;
    Finish(result);
}

void CXDialogTemplate::OnCheckBox()
{
    const bool ticked = m_pCheckBox->GetValue();
    auto enable = [this, ticked](int id)
    {
        if (wxWindow* button = FindWindow(id))
            button->Enable(!ticked);
    };
    if (m_nStyle & MB_DISABLE_YES_IF_CHECKED)
        enable(IDYES);
    else if (m_nStyle & MB_DISABLE_NO_IF_CHECKED)
        enable(IDNO);
    if (m_nStyle & MB_DISABLE_CANCEL_IF_CHECKED)
        enable(IDCANCEL);
}

void CXDialogTemplate::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        OnCancelCommand();
        return;
    }
    if (event.ControlDown() && (event.GetKeyCode() == 'C' || event.GetKeyCode() == 'c'))
    {
        CopyToClipboard();
        return;
    }
    event.Skip();
}

wxString CXDialogTemplate::GetClipboardText() const
{
    const wxString dashes(wxT('-'), 27);
    const wxString eol = "\r\n";
    wxString out =
        dashes + eol + GetTitle().Left(1000) + eol + dashes + eol + m_strText.Left(4000) + eol + dashes + eol;
    for (const wxWindow* child : GetChildren())
    {
        if (dynamic_cast<const wxButton*>(child) == nullptr &&
            dynamic_cast<const wxCheckBox*>(child) == nullptr)
            continue;
        wxString caption = child->GetLabel().Left(199);
        caption.Replace("&", "");
        out += caption + "   ";
    }
    out += eol + dashes + eol;
    return out.Left(8192);
}

void CXDialogTemplate::CopyToClipboard()
{
    wxClipboardLocker lock;
    if (!lock)
        return;
    wxTheClipboard->SetData(new wxTextDataObject(GetClipboardText()));
    wxTheClipboard->Flush();
}

int XDialogMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, unsigned style,
                      const tMsgBoxParams& params)
{
    if (parent == nullptr)
    {
        parent = wxGetActiveWindow();
        if (parent != nullptr)
            parent = wxGetTopLevelParent(parent);
        else if (wxTheApp != nullptr)
            parent = wxTheApp->GetTopWindow();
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
    const long remembered = store.ReadInt(kSection, name, -1);
    if (remembered != -1 && IsKnownAnswer(remembered))
        return int(remembered & 0xFF);

    tMsgBoxParams params;
    params.m_nHelpId = helpId;
    params.m_bUseCaptions = true;
    params.m_Captions[MSG_CAPTION_YES] = LangString(319);
    params.m_Captions[MSG_CAPTION_NO] = LangString(320);
    params.m_Captions[MSG_CAPTION_CANCEL] = LangString(321);
    params.m_Captions[MSG_CAPTION_HELP] = LangString(619);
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
    if (kind >= 0 && (result & MB_DONOTTELLAGAIN))
        store.WriteInt(kSection, name, answer);
    return answer;
}
