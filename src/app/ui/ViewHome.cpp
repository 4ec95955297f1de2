/*
 * Builds the home page: a column of buttons, beside it the recent experiments or the program's
 * information, and a footer with the version. Buttons either switch between these two modes or go
 * as menu commands to the command target; links and recent files go through the callbacks of
 * m_Services, which are checked before use since they may be unset. BuildHtml fills the texts and
 * the list and enables the buttons, and LayoutForm places everything for the current mode. Both
 * run when the mode or the language changes, while a resize needs only the layout.
 */
#include "app/ui/ViewHome.h"

#include "app/ui/AppState.h"
#include "controls/ListBoxRecent.h"
#include "controls/MyBackstageButton.h"
#include "controls/PPHtmlStatic.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "experiment/ExperimentDocument.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "platform/Version.h"
#include "platform/ui/ImageConvert.h"

#include "LangIds.h"

#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>

namespace
{

// The link numbers of the information panel.
constexpr int kLinkUpdateCheck = 2;
constexpr int kLinkWebSite = 3;
// The message under which the panel reports a clicked link to this view; OnAppMessage reads the
// link's number from wParam.
constexpr int kLinkMessage = WM_APP + 7;
constexpr int kButtonImageSize = 32;
constexpr int kRecentIcon = 562;
// The back-stage column, as the ribbon's application menu paints it.
const wxColour kColumnColour(0xDF, 0xE9, 0xF5);

// One button of the column. An imageId of 0 means no picture; the label is the text kept when the
// language database has none for the button.
struct tButton
{
    int id;
    int imageId;
    const char* label;
};
// In the column's order, top down.
constexpr tButton kButtons[] = {
    {CViewHome::IDC_NEW, 565, "New"},         {CViewHome::IDC_OPEN, 389, "Open"},
    {CViewHome::IDC_RECENT, 0, "Recent"},     {CViewHome::IDC_ABOUT, 0, "About"},
    {CViewHome::IDC_SAVE, 428, "Save"},       {CViewHome::IDC_CLOSE, 566, "Close"},
    {CViewHome::IDC_OPTIONS, 313, "Options"}, {CViewHome::IDC_HELP, 564, "Help"},
    {CViewHome::IDC_QUIT, 563, "Quit"}};

// The picture at the column's size, whatever size it was drawn at.
wxBitmap ButtonImage(int id)
{
    const cv::Mat mat = CResourceFolder::Default().LoadBitmap(id);
    if (mat.empty())
        return wxBitmap();
    wxImage image = platform::MatToBitmap(mat).ConvertToImage();
    // Only the width is compared: a 48 by 48 picture becomes 32 by 32, and one already 32 wide is
    // left as it is.
    if (image.GetWidth() != kButtonImageSize)
        image.Rescale(kButtonImageSize, kButtonImageSize, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

} // namespace

CViewHome::CViewHome(wxWindow* parent, wxWindowID id, const CAppState& state, wxEvtHandler* commandTarget)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL), m_State(state),
      m_pCommandTarget(commandTarget)
{
    SetBackgroundColour(*wxWHITE);
    SetScrollRate(10, 10);
    m_pForm = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(kFormWidth, kFormHeight));
    // With this style the system does not erase the background, so OnPaintForm has to fill the
    // whole form. The buffered paint context used there needs it as well.
    m_pForm->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_pForm->Bind(wxEVT_PAINT, &CViewHome::OnPaintForm, this);

    // The buttons draw themselves on their parent's colour.
    m_pColumn = new wxPanel(m_pForm, wxID_ANY);
    m_pColumn->SetBackgroundColour(kColumnColour);
    for (const tButton& b : kButtons)
    {
        auto* button = new CMyBackstageButton(m_pColumn, b.id, b.label);
        if (b.imageId > 0)
            button->SetImage(ButtonImage(b.imageId));
        else
            button->m_nTextMargin = 10;
        button->Bind(wxEVT_BUTTON, &CViewHome::OnButton, this);
        m_Buttons.push_back(button);
    }
    // Set by hand because SetMode, which moves the check mark later on, is not called during
    // construction.
    GetButton(IDC_RECENT)->SetCheck(true);

    m_pPanel = new CPPHtmlStatic(m_pForm, IDC_TEXT);
    m_pPanel->SetMargins(20, 20);
    m_pPanel->SetBkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    m_pPanel->CreateToolTip();
    m_pPanel->SetLinkTarget(this, kLinkMessage);
    Bind(platform::EVT_APP_MESSAGE, &CViewHome::OnAppMessage, this);

    m_pRecent = new CListBoxRecent(m_pForm, IDC_RECENT_LIST);
    // Without the program's picture the list keeps the desktop's file icon.
    m_pRecent->SetIcon(ButtonImage(kRecentIcon));
    m_pRecent->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { OpenRecent(e.GetSelection()); });

    m_pFooter = new CPPHtmlStatic(m_pForm, IDC_FOOTER);
    m_pFooter->SetMargins(10, 10);
    m_pFooter->SetBkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    m_pFooter->SetAlignment(CPPHtmlStatic::ALIGN_RIGHT | CPPHtmlStatic::ALIGN_VCENTER);

    // Bound once all the children exist, because LayoutForm places every one of them. Retranslate
    // then supplies the first texts and the first layout.
    Bind(wxEVT_SIZE, &CViewHome::OnSize, this);
    Retranslate();
}

// Null for an identifier that is not in kButtons. The callers here use the result unchecked, so
// the entries for Recent, About, Save, Close and Options must stay in that table.
CMyBackstageButton* CViewHome::GetButton(int id) const
{
    for (CMyBackstageButton* button : m_Buttons)
        if (button->GetId() == id)
            return button;
    return nullptr;
}

void CViewHome::Retranslate()
{
    for (CMyBackstageButton* button : m_Buttons)
    {
        wxString text;
        GetLangDialogString(AppCore().m_LangDb, text, IDD, button->GetId());
        // A button without a translation keeps the label it has.
        if (!text.empty())
            button->SetLabel(text);
        // wxWidgets caches the best size, and LayoutForm derives the button heights from it, so
        // the cached value has to go before the layout below.
        button->InvalidateBestSize();
    }
    const platform::ProgramVersion version = platform::GetProgramVersion();
    m_pFooter->SetLabel(
        "<b><font color=#808080 size=16pt><right>" +
        EscapeHtmlText(FormatLang(IDS_MORVENA_VERSION, version.major, version.minor, version.patch)) +
        " </right></font></b>");
    BuildHtml();
    LayoutForm();
}

// Also brings the Save, Close and Options buttons in line with the program's state, which is why
// OnButton calls it again after a save or a close.
void CViewHome::BuildHtml()
{
    if (!m_pPanel)
        return;
    const bool available = m_State.IsExperimentAvailable();
    GetButton(IDC_SAVE)->Enable(available);
    GetButton(IDC_CLOSE)->Enable(available);
    // Switching the working copy saves the experiment: not while it is being written.
    GetButton(IDC_OPTIONS)->Enable(!m_State.IsBusy());
    if (m_nMode == MODE_RECENT)
    {
        // Translated texts are escaped before they enter the markup, so that a "<" or "&" in them
        // shows as itself.
        m_pPanel->SetLabel(wxString::Format("<font size=18 color=#404040><b>%s<br></b></font>",
                                            EscapeHtmlText(LangString(IDS_RECENT_EXPERIMENTS))) +
                           "<hr color=#808080 size=1 width=10000 style=3>");
        // Without the callback the list is simply empty.
        m_pRecent->SetFiles(m_Services.m_RecentFiles ? m_Services.m_RecentFiles() : std::vector<wxString>());
    }
    else if (m_nMode == MODE_INFORMATION)
    {
        const platform::ProgramVersion version = platform::GetProgramVersion();
        wxString text = wxString::Format("<icon idres=%d width=64 height=64><font face=\"Segoe UI\" size=32 "
                                         "color=#A0A0A0><b> Morvena</b><br></font>",
                                         128);
        text += "<font face=\"Segoe UI\">";
        // The msg attribute carries the number that OnLink compares, here 3 for the web site and
        // further down 2 for the update check.
        text += wxString::Format("<br><a msg=%d ttdescr=\"%s\">%s</a><br>", kLinkWebSite,
                                 EscapeHtmlText(LangString(IDS_TIP_WEB_SITE)),
                                 EscapeHtmlText(LangString(IDS_VISIT_WEB_SITE)));
        text += wxString::Format("<br><b>%s</b><br><hr color=#808080 size=1 style=3><br><br>",
                                 EscapeHtmlText(LangString(IDS_ABOUT_PROGRAM)));
        text += EscapeHtmlText(FormatLang(IDS_MORVENA_VERSION, version.major, version.minor, version.patch)) +
                "<br>";
        text += EscapeHtmlText(LangString(IDS_ABOUT_MAKER)) + "<br>";
        text += wxString::Format("<br><a msg=%d>%s</a><br>", kLinkUpdateCheck,
                                 EscapeHtmlText(LangString(IDS_CHECK_FOR_UPDATES)));
        text += "</font>";
        m_pPanel->SetLabel(text);
    }
}

void CViewHome::SetMode(int mode)
{
    if (mode == m_nMode)
        return;
    m_nMode = mode;
    GetButton(IDC_RECENT)->SetCheck(mode == MODE_RECENT);
    GetButton(IDC_ABOUT)->SetCheck(mode == MODE_INFORMATION);
    LayoutForm();
    BuildHtml();
}

// Opens the entry when its file exists or a working copy of it was left behind; otherwise offers
// to take it off the list. A negative index, which means no selection, is ignored.
void CViewHome::OpenRecent(int index)
{
    const std::vector<wxString>& files = m_pRecent->GetFiles();
    if (index < 0 || index >= static_cast<int>(files.size()))
        return;
    // Copied, because files refers to the list's own vector, and BuildHtml at the end of this
    // method gives the list new files.
    const wxString path = files[index];
    m_pRecent->SetSelection(wxNOT_FOUND);
    // A new experiment never saved is still in the working copy its last run left: opening it
    // offers that copy back.
    if (!path.empty() && (wxFileName::FileExists(path) || !LeftCopyOfUnsavedExperiment(path).empty()))
    {
        if (m_Services.m_OpenExperiment)
            m_Services.m_OpenExperiment(path);
        return;
    }
    // Any answer but Yes keeps the entry in the list.
    if (platform::Ui().MessageBox(FormatLang(IDS_MSG_RECENT_FILE_MISSING, path), "Morvena",
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (m_Services.m_ForgetRecentFile)
        m_Services.m_ForgetRecentFile(path);
    // Reads the recent files again, so that the forgotten entry disappears from the list.
    BuildHtml();
}

void CViewHome::OnLink(int command)
{
    if (command == kLinkWebSite && m_Services.m_OpenWebSite)
        m_Services.m_OpenWebSite();
    else if (command == kLinkUpdateCheck && m_Services.m_CheckForUpdates)
        m_Services.m_CheckForUpdates();
}

void CViewHome::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    // Other application messages are skipped so that further handlers can still receive them.
    if (message.message == kLinkMessage)
        OnLink(static_cast<int>(message.wParam));
    else
        event.Skip();
}

void CViewHome::SendCommand(int commandId)
{
    if (!m_pCommandTarget)
        return;
    wxCommandEvent command(wxEVT_MENU, commandId);
    command.SetEventObject(this);
    // ProcessEvent runs the handler before it returns, unlike a queued event. OnButton relies on
    // this: the BuildHtml that follows Save or Close sees the state the command left.
    m_pCommandTarget->ProcessEvent(command);
}

void CViewHome::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case IDC_NEW:
        SendCommand(ID_FILE_NEW);
        break;
    case IDC_OPEN:
        SendCommand(ID_FILE_OPEN);
        break;
    case IDC_RECENT:
        SetMode(MODE_RECENT);
        break;
    case IDC_ABOUT:
        SetMode(MODE_INFORMATION);
        break;
    case IDC_SAVE:
        SendCommand(ID_BT_RIBB_FILE_SAVE);
        BuildHtml();
        break;
    case IDC_CLOSE:
        SendCommand(ID_BT_RIBB_FILE_CLOSE);
        BuildHtml();
        break;
    case IDC_OPTIONS:
        SendCommand(ID_BT_RIBB_OPTIONS);
        break;
    case IDC_HELP:
        SendCommand(wxID_HELP);
        break;
    case IDC_QUIT:
        SendCommand(ID_APP_EXIT);
        break;
    default:
        break;
    }
}

void CViewHome::OnSize(wxSizeEvent& event)
{
    // Lets the scrolled window do its own handling of the new size as well.
    event.Skip();
    LayoutForm();
}

void CViewHome::LayoutForm()
{
    // The footer is the last child made, so its presence means that all the others exist.
    if (!m_pFooter)
        return;
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    // The form fills the window but does not shrink below its minimum size; when the window is
    // smaller, the scroll bars reach the rest.
    const wxSize form(std::max(client.x, kFormWidth), std::max(client.y, kFormHeight));
    SetVirtualSize(form);
    // Frozen until Thaw below, so that the children are not repainted one by one as they move.
    m_pForm->Freeze();
    // The form has to follow the scroll position: scrolled down by 30 pixels, its top is at -30.
    // Placing it at 0 would make it jump at each layout.
    m_pForm->SetSize(wxRect(CalcScrolledPosition(wxPoint(0, 0)), form));

    m_pColumn->SetSize(0, 0, kColumnWidth, form.y);
    int y = 20;
    for (CMyBackstageButton* button : m_Buttons)
    {
        // Buttons are at least 48 high with a gap of 4: at that height their tops are at 20, 72,
        // 124 and so on.
        const int height = std::max(button->GetBestSize().y, 48);
        button->SetSize(0, y, kColumnWidth, height);
        y += height + 4;
    }

    const int left = kColumnWidth;
    const int width = form.x - left;
    const int footerTop = form.y - kFooterHeight;
    if (m_nMode == MODE_RECENT)
    {
        const int panelWidth = std::min(width, kMaxPanelWidth);
        // The panel is as high as its heading needs at this width, plus 20, because the list
        // starts right below it. A heading 60 high gives h = 80 and a list starting at 90.
        const int h = m_pPanel->MeasureText(m_pPanel->GetLabel(), panelWidth).y + 20;
        m_pPanel->SetSize(left, 0, panelWidth, h);
        m_pRecent->SetSize(left + 10, h + 10, panelWidth - 20, std::max(0, form.y - kFooterHeight - h));
        m_pPanel->Show();
        m_pRecent->Show();
    }
    else if (m_nMode == MODE_INFORMATION)
    {
        m_pRecent->Hide();
        // Without the list, the panel takes the full width and all the height above the footer.
        m_pPanel->SetSize(left, 0, width, footerTop);
        m_pPanel->Show();
    }
    else
    {
        // Any other mode leaves only the column and the footer visible.
        m_pPanel->Hide();
        m_pRecent->Hide();
    }
    m_pFooter->SetSize(left, footerTop, width, kFooterHeight);
    m_pForm->Thaw();
    m_pForm->Refresh();
    // Paints at once instead of waiting for the next paint event.
    m_pForm->Update();
}

void CViewHome::OnPaintForm(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(m_pForm);
    const wxSize size = m_pForm->GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
}
