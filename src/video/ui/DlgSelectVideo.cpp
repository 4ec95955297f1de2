/*
 * Fills an owner-drawn list with the experiment's videos and judges the selected one against a
 * protocol, arena and test. The dialog copies those three ids into the list, which uses them for
 * its row icons, while its own checks use the same ids. A filter change runs RefillList, which
 * restores the selection and ends in UpdateMessage; a click runs UpdateMessage alone.
 * UpdateMessage sets the message text and the state of the OK button, and TransferDataFromWindow
 * relies on both when it refuses the choice or asks for confirmation.
 */
#include "video/ui/DlgSelectVideo.h"

#include "controls/ComboTree.h"
#include "controls/PPHtmlStatic.h"
#include "controls/ReportList.h"
#include "core/AppCore.h"
#include "core/Helpers.h"
#include "experiment/Experiment.h"
#include "platform/UiServices.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace
{

// The icon numbers index the image list made by CreateTestTreeImages; the bitmap numbers are
// resource ids written into the HTML of the message.
constexpr int kIconMayAssign = 4;
constexpr int kIconMayNot = 5;
constexpr int kBmpMayAssign = 357;
constexpr int kBmpMayNot = 550;
const wxColour kSeparator(236, 233, 216);

wxFont BoldFont(const wxWindow* window)
{
    wxFont font = window->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

// The sample text has a tall letter and a descender, so the height covers both. OnMeasureItem and
// OnDrawItem both take their line heights from here, which keeps row height and text positions in
// step.
int LineHeight(const wxWindow* window, const wxFont& font)
{
    wxClientDC dc(const_cast<wxWindow*>(window));
    dc.SetFont(font);
    wxCoord width = 0, height = 0, descent = 0, leading = 0;
    dc.GetTextExtent("Ag", &width, &height, &descent, &leading);
    return height + leading + 4;
}

} // namespace

CListBoxVideo::CListBoxVideo(wxWindow* parent, wxWindowID id, const CExperiment& experiment)
    : wxVListBox(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME), m_Experiment(experiment),
      m_pImages(CreateTestTreeImages())
{
    // wxAutoBufferedPaintDC, used in OnPaint, requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CListBoxVideo::OnPaint, this);
}

CListBoxVideo::~CListBoxVideo() = default;

// The list keeps plain pointers and does not own the videos, so they must outlive their stay in
// it. The item count must follow the vector, since the rows are looked up by index.
void CListBoxVideo::SetVideos(std::vector<CVideoFile*> videos)
{
    m_Videos = std::move(videos);
    SetItemCount(m_Videos.size());
    Refresh();
}

// Returns null for an index out of range. Callers pass GetSelection() directly and rely on
// wxNOT_FOUND (-1) giving null; the sign is tested before the cast, which would turn -1 into a
// huge number.
CVideoFile* CListBoxVideo::GetVideo(int item) const
{
    return item >= 0 && static_cast<std::size_t>(item) < m_Videos.size() ? m_Videos[item] : nullptr;
}

int CListBoxVideo::FindVideo(int idVideo) const
{
    for (std::size_t i = 0; i < m_Videos.size(); ++i)
    {
        if (m_Videos[i]->m_Id == idVideo)
            return static_cast<int>(i);
    }
    return wxNOT_FOUND;
}

// No icon is given when the check succeeds or the item does not exist. After a failed check,
// mayAssign tells a mere warning from a refusal. OnDrawItem calls this, so the check runs again
// for each row drawn.
int CListBoxVideo::GetItemIcon(int item) const
{
    const CVideoFile* video = GetVideo(item);
    if (!video)
        return -1;
    bool mayAssign = true;
    if (m_Experiment.CheckVideoForTest(
            *video, m_nIdProtocol, m_nArena, m_nIdTest, 0, mayAssign,
            CExperiment::kCheckVideoFrameSize | CExperiment::kCheckVideoOtherTestsBlock, nullptr))
        return -1;
    return mayAssign ? kIconMayAssign : kIconMayNot;
}

// The labels are cached and reread only when the interface language changes, which spares the
// lookup on each row drawn. The cache members are mutable because drawing is const.
void CListBoxVideo::ReadLabels() const
{
    const int language = AppCore().m_Language.GetInterfaceLanguage();
    if (language == m_nLanguage)
        return;
    m_nLanguage = language;
    m_strSizeLabel = LangString(IDS_IMAGE_SIZE).Strip(wxString::both);
    m_strDurationLabel = LangString(IDS_DURATION);
    // A label that ends in its own colon gets none from the line's format.
    m_strSizeLabel.EndsWith(":", &m_strSizeLabel);
    // Drops the space left when a colon was cut off: "Size :" becomes "Size " and then "Size".
    m_strSizeLabel.Trim();
}

// The sum must match the layout in OnDrawItem: one bold line, two regular lines with 2 pixels
// each, and 10 for the 5-pixel inset above and below. With a bold line of 20 and a regular one of
// 18 the row is 20 + 40 + 10 = 70 high, and the third text starts at 5 + 20 + 18 + 2 = 45.
wxCoord CListBoxVideo::OnMeasureItem(size_t) const
{
    const int bold = LineHeight(this, BoldFont(this));
    const int regular = LineHeight(this, GetFont());
    return bold + 2 * (regular + 2) + 10;
}

void CListBoxVideo::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    PaintRowBackground(dc, rect, IsSelected(n));
}

void CListBoxVideo::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    const CVideoFile* video = GetVideo(static_cast<int>(n));
    if (!video)
        return;
    ReadLabels();
    dc.SetTextForeground(
        wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxRect inner = wxRect(rect).Deflate(5);
    const wxFont bold = BoldFont(this);
    const int boldLine = LineHeight(this, bold);
    const int line = LineHeight(this, GetFont());
    int x = inner.x;
    // The icon moves the three text lines to the right together; without one they start at the
    // inset.
    if (const int icon = GetItemIcon(static_cast<int>(n)); icon >= 0 && m_pImages)
    {
        m_pImages->Draw(icon, dc, inner.x, inner.y, wxIMAGELIST_DRAW_TRANSPARENT);
        x += 22;
    }
    dc.SetFont(bold);
    dc.DrawText(video->GetDisplayName(), x, inner.y);
    dc.SetFont(GetFont());
    dc.DrawText(video->GetSourceText(), x, inner.y + boldLine);
    const wxString size = video->m_Width > 0 && video->m_Height > 0
                              ? wxString::Format("%d * %d", video->m_Width, video->m_Height)
                              : LangString(IDS_VIDEO_NO_SIZE);
    const wxString duration = AppCore().m_Settings.FormatDuration(video->GetDurationSeconds(), false);
    dc.DrawText(wxString::Format("%s : %s, %s : %s", m_strSizeLabel, size, m_strDurationLabel, duration), x,
                inner.y + boldLine + line + 2);
    // The separator lies on the row's last pixel line. DrawLine leaves out its end point, hence
    // the + 1.
    dc.SetPen(wxPen(kSeparator));
    dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
}

// With items present, Skip hands the event on to the base class, which paints the rows. An empty
// list is painted here, with a centred notice on white.
void CListBoxVideo::OnPaint(wxPaintEvent& event)
{
    if (GetItemCount() > 0)
    {
        event.Skip();
        return;
    }
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    const wxString text = LangString(IDS_MSG_THERE_NO_ITEMS_SHOW);
    const wxSize extent = dc.GetTextExtent(text);
    const wxSize client = GetClientSize();
    dc.DrawText(text, (client.x - extent.x) / 2, (client.y - extent.y) / 2);
}

CDlgSelectVideo::CDlgSelectVideo(wxWindow* parent, const CExperiment& experiment, int idProtocol, int arena,
                                 int idTest, int idVideoSelect, int idVideoKeep)
    : CPositionDialog(parent, IDD, "Select a video", "DlgSelectVideo"), m_Experiment(experiment),
      m_nIdProtocol(idProtocol), m_nArena(arena), m_nIdTest(idTest), m_nIdVideoSelect(idVideoSelect),
      m_nIdVideoKeep(idVideoKeep)
{
    const int m = FromDIP(10);
    m_pFreeOnly =
        new wxCheckBox(this, IDC_FREE_ONLY, "Only the videos still free for the arena '%s' of '%s'");
    m_pSizeOnly = new wxCheckBox(this, IDC_SIZE_ONLY, "Only the videos of %d * %d pixels");
    m_pList = new CListBoxVideo(this, IDC_LIST, experiment);
    m_pList->SetMinSize(FromDIP(wxSize(420, 300)));
    m_pMessage =
        new CPPHtmlStatic(this, IDC_MESSAGE, wxString(), wxDefaultPosition, FromDIP(wxSize(300, 60)));
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const auto colour = platform::Colour(face.GetRGB());
    m_pMessage->SetBkColors(colour, colour, colour);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, IDOK, LangString(IDS_BUTTON_OK));
    ok->SetDefault();
    buttons->Add(ok, 0, wxEXPAND | wxBOTTOM, m);
    buttons->Add(new wxButton(this, IDCANCEL, LangString(IDS_CANCEL)), 0, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(m_pMessage, 1, wxEXPAND | wxRIGHT, m);
    // Holds the buttons to the right while the message is hidden.
    m_pMessageSpace = bottom->AddStretchSpacer(1);
    bottom->Add(buttons, 0, wxALIGN_BOTTOM);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pFreeOnly, 0, wxLEFT | wxRIGHT | wxTOP, m);
    top->Add(m_pSizeOnly, 0, wxLEFT | wxRIGHT | wxTOP, m);
    top->Add(m_pList, 1, wxEXPAND | wxALL, m);
    top->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, m);

    // The size filter is always on, and never shown.
    m_pSizeOnly->SetValue(true);
    m_pSizeOnly->Hide();
    // An id whose protocol cannot be found is treated like no protocol: it is reset to -1, so
    // later lookups are skipped and both filters stay without effect.
    const CProtocol* protocol = m_nIdProtocol >= 0 ? experiment.FindProtocol(m_nIdProtocol) : nullptr;
    if (!protocol)
    {
        m_nIdProtocol = -1;
        m_pFreeOnly->SetValue(false);
        m_pFreeOnly->Hide();
    }
    // The list needs these ids before it is filled, as its icons are checked against them.
    m_pList->m_nIdProtocol = m_nIdProtocol;
    m_pList->m_nArena = m_nArena;
    m_pList->m_nIdTest = m_nIdTest;

    m_pList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateMessage(); });
    for (wxCheckBox* box : {m_pFreeOnly, m_pSizeOnly})
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { RefillList(); });

    FinishLayout(top);
    // Each label serves as its own format, so this can be done only once: "%d * %d" becomes "640 *
    // 480" and has no placeholders left.
    if (protocol)
    {
        // The captions are formats of the arena and protocol, and of the picture's size.
        m_pFreeOnly->SetLabel(wxString::Format(m_pFreeOnly->GetLabel(),
                                               protocol->m_Zones.GetArenaName(m_nArena), protocol->m_Name));
        m_pSizeOnly->SetLabel(wxString::Format(m_pSizeOnly->GetLabel(), protocol->m_Zones.GetWidth(),
                                               protocol->m_Zones.GetHeight()));
        m_pFreeOnly->SetValue(true);
        // A preselected video used elsewhere for this arena stays listed.
        bool mayContinue = true;
        if (const CVideoFile* preselected = experiment.FindVideo(m_nIdVideoSelect);
            preselected &&
            !experiment.CheckVideoForTest(*preselected, m_nIdProtocol, m_nArena, m_nIdTest, 0, mayContinue,
                                          CExperiment::kCheckVideoOtherTests, nullptr))
            m_pFreeOnly->SetValue(false);
    }
    m_pMessage->Hide();
    m_pMessageSpace->Show(true);
    // Setting a checkbox from code sends no event, so the first fill is called here, once the
    // filters have their starting values.
    RefillList();
    Layout();
    SetInitialFocus(m_pList);
}

// Rebuilds the list from the two filters and keeps the selected video selected if it is still
// listed. With nothing selected, the video asked for at construction is tried. A filter that is
// off passes -1 for its values, and a protocol that allows different sizes switches the size
// filter off whatever its box says.
void CDlgSelectVideo::RefillList()
{
    // The selection must be read before SetVideos replaces the vector that its index refers to.
    const CVideoFile* kept = m_pList->GetVideo(m_pList->GetSelection());
    const int keepSelected = kept ? kept->m_Id : m_nIdVideoSelect;
    const CProtocol* protocol = m_nIdProtocol >= 0 ? m_Experiment.FindProtocol(m_nIdProtocol) : nullptr;
    int idProtocol = -1, arena = -1, width = -1, height = -1;
    if (protocol && m_pFreeOnly->GetValue())
    {
        idProtocol = m_nIdProtocol;
        arena = m_nArena;
    }
    if (protocol && m_pSizeOnly->GetValue() && !protocol->m_AllowDifferentSizes)
    {
        width = protocol->m_Zones.GetWidth();
        height = protocol->m_Zones.GetHeight();
    }
    m_pList->SetVideos(m_Experiment.Videos().ListForListBox(width, height, idProtocol, arena,
                                                            m_Experiment.FindVideo(m_nIdVideoKeep)));
    // A video filtered out gives wxNOT_FOUND, which clears the selection. SetSelection sends no
    // event either, so the message and the OK button are updated by hand.
    m_pList->SetSelection(m_pList->FindVideo(keepSelected));
    UpdateMessage();
}

// Checks the selected video and shows the reasons the check returns, or swaps the panel for the
// spacer when there are none. Both share one place in the sizer, so exactly one of them is shown.
void CDlgSelectVideo::UpdateMessage()
{
    m_strMessage.clear();
    bool mayAssign = true;
    const CVideoFile* video = m_pList->GetVideo(m_pList->GetSelection());
    if (video)
        m_Experiment.CheckVideoForTest(
            *video, m_nIdProtocol, m_nArena, m_nIdTest, 1, mayAssign,
            CExperiment::kCheckVideoFrameSize | CExperiment::kCheckVideoOtherTestsBlock, &m_strMessage);
    if (!m_strMessage.empty())
    {
        // Leaves 24 pixels for the icon column and keeps at least 40 for the text: a panel 300
        // wide gives 276, one 50 wide gives 40.
        const int width = std::max(40, m_pMessage->GetSize().x - 24);
        m_pMessage->SetLabel(wxString::Format("<table><tr><td valign=\"center\" width=20><bmp idres=%d></td>"
                                              "<td valign=\"center\" width=%d>%s</td></tr></table>",
                                              mayAssign ? kBmpMayAssign : kBmpMayNot, width, m_strMessage));
        m_pMessage->Show();
        m_pMessageSpace->Show(false);
    }
    else
    {
        m_pMessage->SetLabel(wxString());
        m_pMessage->Hide();
        m_pMessageSpace->Show(true);
    }
    // mayAssign is still true when nothing is selected, so the video has to be tested as well.
    if (wxButton* ok = GetButton(IDOK))
        ok->Enable(video != nullptr && mayAssign);
    Layout();
}

// Returning false keeps the dialog open. A missing selection or a disabled OK button refuses
// outright; a video that fails the check but may be assigned is accepted only after a yes.
bool CDlgSelectVideo::TransferDataFromWindow()
{
    CVideoFile* video = m_pList->GetVideo(m_pList->GetSelection());
    if (!video)
        return false;
    // Refreshes the button state tested next and the message text quoted in the question below.
    UpdateMessage();
    if (wxButton* ok = GetButton(IDOK); ok && !ok->IsEnabled())
        return false;
    // The choice is stored before the question, so it is set even when the user answers no; read
    // it only after the dialog ended with OK.
    m_pSelectedVideo = video;
    const CProtocol* protocol = m_nIdProtocol >= 0 ? m_Experiment.FindProtocol(m_nIdProtocol) : nullptr;
    // Where the protocol allows different sizes, a differing frame size alone must not raise the
    // question.
    const int checks = protocol && protocol->m_AllowDifferentSizes
                           ? CExperiment::kCheckVideoOtherTestsBlock
                           : CExperiment::kCheckVideoFrameSize | CExperiment::kCheckVideoOtherTestsBlock;
    bool mayAssign = true;
    if (m_Experiment.CheckVideoForTest(*video, m_nIdProtocol, m_nArena, m_nIdTest, 1, mayAssign, checks,
                                       nullptr))
        return true;
    // Works on a copy, as the panel's message needs its tags while the message box shows plain
    // text.
    wxString reasons = m_strMessage;
    StripHtmlTags(reasons);
    const wxString question = wxString::Format("%s\n\n%s\n\n%s", LangString(IDS_MSG_VIDEO_MAY_NOT_SUIT),
                                               reasons, LangString(IDS_MSG_USE_VIDEO_ANYWAY));
    return platform::Ui().MessageBox(question, LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONWARNING) ==
           IDYES;
}
