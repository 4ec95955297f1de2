/*
 * Edits one protocol on private copies of the protocol and of the experiment's user fields, which
 * the pages reach through the dialog. Page changes go through GoToPage, which validates the page
 * being left before ShowPage shows the next; for a new protocol the number of listed pages also
 * records how far the wizard has come. OK gathers the pages, asks where results are at stake and
 * writes everything in one transaction, and only after the commit does the experiment take the new
 * copy. The source and arenas pages share one picture, fed by the engine's frames or by the
 * protocol's stored image.
 */
#include "protocol/ui/DlgProtocol.h"

#include "controls/PPHtmlStatic.h"
#include "controls/Translate.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/ProtocolRows.h"
#include "experiment/RecordRows.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/ui/DlgProtScreeshot.h"
#include "protocol/ui/ListBoxProtPages.h"
#include "protocol/ui/ProtocolUi.h"
#include "protocol/ui/StoredImage.h"
#include "protocol/ui/ViewProtFields.h"
#include "protocol/ui/ViewProtStageTrials.h"
#include "protocol/ui/ViewProtStages.h"
#include "protocol/ui/ViewSrc.h"
#include "video/ui/MyPict.h"
#include "video/ui/ViewCmdBar.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawShape.h"

#include "LangIds.h"

#include <opencv2/imgproc.hpp>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace
{

// AddListEntry and GetHelpTopic look rows up by page number, so the order of the rows must follow
// the page constants.
struct tPageEntry
{
    int m_TextId;
    int m_Icon;
    int m_Help;
};

// Entry text, icon of the page strip and help topic of the listed pages.
constexpr std::array<tPageEntry, CDlgProtocol::kPageCount> kPageEntries = {{
    {IDS_INFORMATIONS, 6, 50},
    {IDS_VIDEO_SRC, 5, 1020},
    {IDS_ARENAS, 0, 320},
    {IDS_TRACKING_TOOLTIP, 1, 340},
    {IDS_PROTOCOL_USER_FIELDS, 7, 740},
    {IDS_BEHAVIOURS, 8, 750},
    {IDS_REPORTS, 3, 350},
}};

constexpr int kIconSize = 32;
// With 32-pixel icons side by side, the strip has to be at least 9 * 32 = 288 pixels wide to fill
// every place.
constexpr int kIconCount = 9;

} // namespace

// A start, an event and an action shape joined by five line pieces, each record closed by a
// semicolon. The adjoining literals form one string, so a semicolon lost at the end of a piece
// would run two records together. The text is built on the first call and handed out by reference
// afterwards.
const wxString& CDlgProtocol::DefaultFlowText()
{
    static const wxString text =
        "uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0,1;"
        "uml_event:192.000000,40.000000,392.000000,232.000000,Event,10,0,0|1|1|-1|0|1|0|-1|0|;"
        "uml_action:472.000000,256.000000,648.000000,408.000000,Action,38,0,0|2|0|0|877677894|1|-1|1|;"
        "uml_line:80.000000,136.000000,120.000000,136.000000,,77,0,,,3,87,2,16,0,Arial,16777215,,,40,0,,;"
        "uml_line:120.000000,136.000000,120.000000,136.000000,,87,0,,,77,89,32,16,0,Arial,16777215,,,0,0,,;"
        "uml_line:120.000000,136.000000,192.000000,136.000000,,89,0,,,87,10,32,1,1,Arial,16777215,,,0,96,,;"
        "uml_line:288.000000,232.000000,288.000000,336.000000,,196,0,,,10,198,8,16,0,Arial,16777215,,,96,0,,;"
        "uml_line:288.000000,336.000000,472.000000,336.000000,,198,0,,,196,38,32,1,1,Arial,16777215,,,0,80,,"
        ";";
    return text;
}

// A negative or unknown id makes a new protocol. An existing one is copied, so that nothing done
// in the pages touches the experiment before the save. BuildWindow comes last because the pages it
// creates work on these copies.
CDlgProtocol::CDlgProtocol(wxWindow* parent, CExperiment& experiment, int idProtocol)
    : CPositionDialog(parent, IDD, "Protocol", "Protocol"), CEngineMessagePoster(this),
      m_Experiment(experiment)
{
    if (const CProtocol* stored = experiment.FindProtocol(idProtocol); stored != nullptr && idProtocol >= 0)
    {
        m_bNew = false;
        m_Protocol.CopyFrom(*stored);
        m_bStoredImage = !m_Protocol.m_Image.IsEmpty();
    }
    else
        m_Protocol.m_Zones.m_MainArenaName = LangString(IDS_MAIN_ARENA);
    m_Protocol.m_Zones.m_bAdjustable = true;
    // Each field is copied into an object of its own. The list can then be edited and compared
    // with the experiment's, and dropped on Cancel.
    for (const auto& field : experiment.Fields())
        m_Fields.push_back(std::make_unique<CField>(*field));
    // The choice of an image goes through a replaceable function; this default opens the image
    // dialog and gives false when it is cancelled.
    m_chooseImage = [this](int width, int height, cv::Mat& image)
    {
        CDlgProtScreeshot dialog(this, m_Experiment, width, height);
        if (dialog.ShowModal() != IDOK)
            return false;
        image = dialog.GetResult().clone();
        return true;
    };
    BuildWindow();
}

void CDlgProtocol::OpenAtUsableSize()
{
    // The smallest size shows one row of the zones list: the first opening takes most of the
    // screen, up to a size where the list and the picture both have room.
    const int index = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    // Takes nine tenths of the screen up to a limit. At normal scaling, a 1920 x 1040 area gives
    // 1728 x 936, cut to 1280 x 880, while a 1366 x 728 area gives 1229 x 655. The minimum size
    // wins over both, even if the window is then larger than nine tenths of the screen.
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    const wxSize least = GetMinSize();
    const wxSize wanted(std::min(area.width * 9 / 10, FromDIP(1280)),
                        std::min(area.height * 9 / 10, FromDIP(880)));
    SetSize(std::max(least.x, wanted.x), std::max(least.y, wanted.y));
    CentreOnParent();
}

// Measures the pages one at a time, each in the arrangement RecalcLayout gives it, and keeps the
// largest width and the largest height found. It changes visibility and proportions as it goes, so
// at the end it puts back the layout with the picture, which BuildWindow lays out next.
wxSize CDlgProtocol::LeastClientSize(wxSizer* top)
{
    // Each page as it shows: by proportion the pages and the picture would ask for their
    // shares of the sum of their widths, far more than they need side by side.
    wxSizerItem* pages = m_pBody->GetItem(m_pPageSizer);
    wxSize least;
    for (size_t page = 0; page < m_Pages.size(); ++page)
    {
        const bool withPicture = page == kPageSource || page == kPageArenas;
        pages->SetProportion(withPicture ? 0 : 1);
        m_pBody->Show(m_pPictureColumn, withPicture, true);
        m_pCaption->Hide();
        m_pToggleImage->Hide();
        m_pChooseImage->Hide();
        m_Pages[page]->Show();
        least.IncTo(top->CalcMin());
        m_Pages[page]->Hide();
    }
    pages->SetProportion(0);
    m_pBody->Show(m_pPictureColumn, true, true);
    m_pCaption->Hide();
    m_pToggleImage->Hide();
    m_pChooseImage->Hide();
    return least;
}

// The bar is made just wide enough for its last useful button: the zoom button over a camera, the
// last one otherwise. A button whose right edge is at 150 gives a width of 152.
void CDlgProtocol::SetBarMinWidth(bool camera)
{
    if (wxWindow* last = m_pBar->FindWindow(camera ? CViewCmdBar::IDC_ZOOM_IN : CViewCmdBar::IDC_LAST))
        m_pBar->SetMinSize(wxSize(last->GetRect().GetRight() + 2, -1));
}

const CProtocolRepository& CDlgProtocol::GetProtocols() const
{
    return m_Experiment.Protocols();
}

const CInfosTestContext& CDlgProtocol::GetContext() const
{
    return m_Experiment;
}

CAnimalsContext& CDlgProtocol::GetAnimalsContext() const
{
    return m_Experiment;
}

wxString CDlgProtocol::GetExperimentFolder() const
{
    return m_Experiment.GetFolder();
}

wxString CDlgProtocol::BuildDefaultTestNameTemplate(int idProtocol, const CFieldArray* fields) const
{
    return m_Experiment.BuildDefaultTestNameTemplate(idProtocol, fields);
}

// The order is the point here: the page reached is remembered, the engine is stopped and detached,
// and the children are destroyed last. Left to the base class, the child windows would go only
// after m_Protocol, m_Fields and m_Engine, which the pages still use as they close.
CDlgProtocol::~CDlgProtocol()
{
    OnDestroyWindow();
    // The engine's threads stop before the windows they post to go.
    m_Engine.StopThreads();
    m_Engine.CloseSource(false);
    m_Engine.SetViewListener(nullptr);
    m_Engine.SetPicture(nullptr);
    if (m_pBar)
        m_pBar->SetEngine(nullptr);
    if (m_Protocol.m_Zones.m_pNotifyWnd == this)
        m_Protocol.m_Zones.m_pNotifyWnd = nullptr;
    // The pages reach the protocol copy and the engine as they go: they go while both still exist.
    DestroyChildren();
}

// Creates the picture, the engine's links and the pages, then measures them, and only then shows
// the first page. The picture and the bar must exist before the page context is filled, since the
// context hands their pointers to the pages.
void CDlgProtocol::BuildWindow()
{
    const int m = FromDIP(7);

    m_pToggleImage = new wxBitmapButton(this, IDC_TOGGLE_IMAGE, ProtocolBitmap(600));
    m_pChooseImage = new wxBitmapButton(this, IDC_CHOOSE_IMAGE, ProtocolBitmap(389));
    m_pChooseImage->SetToolTip(LangString(IDS_TIP_CHOOSE_STORED_IMAGE));
    m_pChooseImage->Hide();
    m_pCaption = new CPPHtmlStatic(this, IDC_IMAGE_CAPTION);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const platform::Colour colour = platform::MakeColour(face.Red(), face.Green(), face.Blue());
    m_pCaption->SetBkColors(colour, colour, colour);
    m_pCaption->SetLinkTarget(this, kMsgCaptionLink);
    m_pCaption->SetMargins(2, 2);
    m_pCaption->CreateToolTip();
    m_pCaption->Hide();
    m_pToggleImage->Hide();

    m_pList = new wxListCtrl(this, IDC_PAGE_LIST, wxDefaultPosition, FromDIP(wxSize(140, -1)),
                             wxLC_ICON | wxLC_ALIGN_TOP | wxLC_SINGLE_SEL | wxLC_AUTOARRANGE);
    BuildPageList();

    m_pPict = new CMyPict(this, IDC_PICTURE);
    m_pPict->m_pZones = &m_Protocol.m_Zones;
    m_pPict->SetEngine(&m_Engine);
    m_pPict->SetNotifyWindow(this);
    m_pPict->SetMinSize(FromDIP(wxSize(320, 240)));
    m_pPict->Hide();
    m_pBar = new CViewCmdBar(this);
    m_pBar->SetFocusWindow(m_pPict);
    m_pBar->LoadImages();
    m_pBar->SetEngine(&m_Engine);
    m_pBar->Hide();
    m_Engine.LoadCaptionText();
    m_Engine.SetPicture(m_pPict);
    m_Engine.SetViewListener(this);

    // The flow page draws the protocol's flow as it is made.
    if (m_bNew)
        m_Protocol.m_Diagram = DefaultFlowText();
    const tProtocolPageContext context{this, this, &m_Protocol, m_pBar, m_pPict, &m_Engine};
    m_pParams = CreateParamsPage(context);
    m_pSource = new CViewSrc(this, *this);
    m_pArenas = CreateArenaPage(context);
    m_Pages[kPageParams] = m_pParams->GetWindow();
    m_Pages[kPageSource] = m_pSource;
    m_Pages[kPageArenas] = m_pArenas->GetWindow();
    // The parameters page and the pages from the flow on are also kept in m_Others, through which
    // ShowPage and StorePages reach them. The source and arenas pages have no entry there and are
    // used through m_pSource and m_pArenas.
    m_Others[kPageParams] = m_pParams;
    for (int page = kPageFlow; page < kPageCount; ++page)
    {
        m_Others[size_t(page)] = CreateProtocolPage(page, context);
        m_Pages[size_t(page)] = m_Others[size_t(page)]->GetWindow();
    }
    for (wxWindow* page : m_Pages)
        page->Hide();
    m_StagePages = CreateStagePages(context);

    auto* pictureTop = new wxBoxSizer(wxHORIZONTAL);
    pictureTop->Add(m_pBar, 1, wxEXPAND);
    pictureTop->Add(m_pCaption, 1, wxEXPAND | wxLEFT, m);
    pictureTop->Add(m_pChooseImage, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, m);
    pictureTop->Add(m_pToggleImage, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, m);
    m_pPictureColumn = new wxBoxSizer(wxVERTICAL);
    m_pPictureColumn->Add(pictureTop, 0, wxEXPAND | wxBOTTOM, 2);
    m_pPictureColumn->Add(m_pPict, 1, wxEXPAND);

    m_pPageSizer = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* page : m_Pages)
        m_pPageSizer->Add(page, 1, wxEXPAND);

    m_pBody = new wxBoxSizer(wxHORIZONTAL);
    m_pBody->Add(m_pList, 0, wxEXPAND | wxRIGHT, m);
    m_pBody->Add(m_pPageSizer, 1, wxEXPAND);
    m_pBody->Add(m_pPictureColumn, 2, wxEXPAND | wxLEFT, m);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, IDC_HELP, LangString(IDS_HELP)), 0, wxRIGHT, m);
    auto* ok = new wxButton(this, IDOK, LangString(IDS_BUTTON_OK));
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, m);
    buttons->Add(new wxButton(this, IDCANCEL, LangString(IDS_CANCEL)));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pBody, 1, wxEXPAND | wxALL, m);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, m);

    SetBarMinWidth(false);
    const wxSize least = LeastClientSize(top);
    // The source page and the picture are shown just for the sizing, so that the first layout
    // counts them, and are hidden again before ShowPage decides what is seen.
    m_Pages[kPageSource]->Show();
    m_pPict->Show();
    m_pBar->Show();
    FinishLayout(top);
    // A kept placement smaller than what the pages now need grows to it.
    SetMinSize(ClientToWindowSize(least));
    wxSize size = GetSize();
    size.IncTo(GetMinSize());
    SetSize(size);
    if (!IsPlacementRestored())
        OpenAtUsableSize();
    m_Pages[kPageSource]->Hide();
    m_pPict->Hide();
    m_pBar->Hide();

    // Bound after the list got its first entries, so that filling it cannot change the page.
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, &CDlgProtocol::OnListClick, this);
    // Typed characters do not search the list.
    m_pList->Bind(wxEVT_CHAR, [](wxKeyEvent&) {});
    m_pList->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent&) {});
    m_pToggleImage->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnToggleStoredImage(); });
    m_pChooseImage->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChooseStoredImage(); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&)
        {
            if (m_onHelp)
                m_onHelp(GetHelpTopic());
        },
        IDC_HELP);
    Bind(platform::EVT_APP_MESSAGE, &CDlgProtocol::OnAppMessage, this);
    Bind(wxEVT_CHAR_HOOK, &CDlgProtocol::OnKeyDown, this);

    // The analysed tests make the zones page careful and the question of saving ask.
    if (!m_bNew)
    {
        // Only a stored protocol can have analysed tests. The answer is kept in m_bAnalysedTests,
        // which SaveProtocol uses to decide whether a change needs the user's agreement.
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, true, false, false))
            m_bAnalysedTests = CountAnalysedTestsOfProtocol(db, m_Protocol.m_Id);
        if (m_bAnalysedTests)
        {
            m_pArenas->SetAnalysedTests(true);
            m_pParams->SetProtocolInUse(true);
        }
        SetTitle(wxString::Format("%s '%s'", LangString(IDS_PROTOCOL_LABEL), m_Protocol.m_Name));
        // An existing protocol skips the wizard: all its pages are listed from the start, so OK
        // saves at once.
        for (int page = kPageArenas; page < kPageCount; ++page)
            AddListEntry(page);
        const CProtocol* stored = m_Experiment.FindProtocol(m_Protocol.m_Id);
        // The protocol reopens on the page where it was last left, which OnDestroyWindow notes in
        // the experiment's copy.
        m_nOpeningPage = stored ? stored->m_LastPage : kPageArenas;
        if (m_nOpeningPage >= 2 && m_pList->GetItemCount() < 2)
            m_nOpeningPage = 0;
    }
    else
    {
        m_nOpeningPage = kPageParams;
        // While pages are still to come, OK leads to the next one and is labelled accordingly;
        // ShowPage changes the label when the arenas page completes the list.
        ok->SetLabel(LangString(IDS_NEXT));
    }
    RecalcLayout();
    ShowPage(m_nOpeningPage);
    SelectListEntry(m_nCurPage);
    if (m_bNew)
        SetInitialFocus(m_pParams->GetWindow());
}

void CDlgProtocol::BuildPageList()
{
    m_pImages = std::make_unique<wxImageList>(kIconSize, kIconSize, true, kIconCount);
    const cv::Mat strip = CResourceFolder::Default().LoadBitmap(388);
    for (int i = 0; i < kIconCount; ++i)
    {
        // A strip that is missing or too short gives blank icons instead. The list must still hold
        // nine images, because the entries refer to them by index.
        if (strip.cols >= (i + 1) * kIconSize && strip.rows >= kIconSize)
            m_pImages->Add(
                platform::MatToBitmap(strip(cv::Rect(i * kIconSize, 0, kIconSize, kIconSize)).clone()));
        else
            m_pImages->Add(wxBitmap(kIconSize, kIconSize));
    }
    m_pList->SetImageList(m_pImages.get(), wxIMAGE_LIST_NORMAL);
    // The drawn list holds the same entries, hidden; the stage pages' entries would go there. It
    // is drawn in the program's first look: the editor is not told of another.
    m_pPageBox = new CListBoxProtPages(this, strip, 214);
    m_pPageBox->Hide();
    m_pPageBox->Bind(wxEVT_LISTBOX,
                     [this](wxCommandEvent&)
                     {
                         const int selection = m_pPageBox->GetSelection();
                         if (selection != wxNOT_FOUND)
                             GoToPage(
                                 tProtPageEntry::Unpack(m_pPageBox->GetEntryData(size_t(selection))).m_nPage);
                     });
    // Only these two pages are listed at first. The counts of 3 and 4 tested in ShowPage and
    // TransferDataFromWindow build on this start.
    AddListEntry(kPageParams);
    AddListEntry(kPageSource);
}

// Adds the page to the visible list and to the hidden drawn one, so the two stay equal. The item
// data holds the page number, which is what a click reads back.
void CDlgProtocol::AddListEntry(int page)
{
    const tPageEntry& entry = kPageEntries[size_t(page)];
    const long item = m_pList->InsertItem(m_pList->GetItemCount(), LangString(entry.m_TextId), entry.m_Icon);
    m_pList->SetItemData(item, page);
    tProtPageEntry drawn;
    drawn.m_nPage = page;
    drawn.m_nIcon = entry.m_Icon;
    m_pPageBox->AddEntry(LangString(entry.m_TextId), drawn.Pack());
}

std::vector<int> CDlgProtocol::GetListedPages() const
{
    std::vector<int> pages;
    for (int i = 0; i < m_pList->GetItemCount(); ++i)
        pages.push_back(int(m_pList->GetItemData(i)));
    return pages;
}

const CProtocolEditorContext* CDlgProtocol::GetEditorExperiment() const
{
    return &m_Experiment;
}

wxString CDlgProtocol::GetEditorProtocolName() const
{
    // The name typed in the page is newer than the one in the copy, which gets it only when the
    // pages are stored.
    return m_pParams ? m_pParams->GetName() : m_Protocol.m_Name;
}

void CDlgProtocol::SelectListEntry(int page)
{
    for (int i = 0; i < m_pList->GetItemCount(); ++i)
    {
        const bool chosen = int(m_pList->GetItemData(i)) == page;
        const bool selected = (m_pList->GetItemState(i, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) != 0;
        if (chosen != selected)
        {
            // The selection's own notification must not move the page again.
            m_pList->Unbind(wxEVT_LIST_ITEM_SELECTED, &CDlgProtocol::OnListClick, this);
            m_pList->SetItemState(i, chosen ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                                  wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, &CDlgProtocol::OnListClick, this);
        }
    }
}

int CDlgProtocol::GetHelpTopic() const
{
    if (m_nCurPage < 0 || m_nCurPage >= kPageCount)
        return kPageEntries[0].m_Help;
    return kPageEntries[size_t(m_nCurPage)].m_Help;
}

// Returns the picture to plain display with the selection tool and nothing selected, so that a
// drawing tool chosen on the arenas page does not live on in another page.
void CDlgProtocol::ClearPicture()
{
    m_pPict->SetMode(kPictDisplay, nullptr, true);
    CurrentDrawShapeRef() = kShapeSelect;
    m_pPict->ClearSelection();
    m_pPict->m_arenas.RemoveAll();
    m_pPict->m_videoUses.RemoveAll();
    m_pPict->Refresh(false);
}

void CDlgProtocol::HidePagesBut(wxWindow* shown)
{
    for (wxWindow* page : m_Pages)
        if (page != shown)
            page->Hide();
    if (shown)
        shown->Show();
}

// Shows a page without validating the one being left; GoToPage does that. A number past the last
// page falls back to the parameters page, and a negative one changes nothing. It also moves the
// wizard on by listing further pages the first time the source and arenas pages are reached.
void CDlgProtocol::ShowPage(int page)
{
    // Must run while m_nCurPage still names the page being left.
    if (m_nCurPage == kPageArenas && page != kPageArenas)
        m_pArenas->SelectMainArena();
    if (page >= kPageCount)
        page = kPageParams;
    if (page < 0)
        return;
    m_nCurPage = page;
    switch (page)
    {
    case kPageParams:
        m_pParams->OnShowPage();
        HidePagesBut(m_Pages[kPageParams]);
        ClearPicture();
        // Comes after HidePagesBut because a control on a hidden page cannot take the focus.
        m_pParams->FocusName();
        break;
    case kPageSource:
        // Two entries mean that the arenas page is not listed yet. Counting the entries keeps a
        // later visit from adding it twice.
        if (m_pList->GetItemCount() < 3)
            AddListEntry(kPageArenas);
        HidePagesBut(m_pSource);
        ClearPicture();
        m_pSource->SetFocus();
        // The source is set up again unless it is open and the camera list is filled, so moving
        // between the two picture pages does not restart a running camera.
        if (!(m_Engine.IsOpened() && m_pSource->HasCameraList()))
            m_pSource->UpdateVideoSource();
        break;
    case kPageArenas:
        // With three entries the wizard has reached its last step: the remaining pages are listed
        // together, and the button changes from Next to OK.
        if (m_pList->GetItemCount() < 4)
        {
            for (int next = kPageFlow; next < kPageCount; ++next)
                AddListEntry(next);
            wxString text;
            GetLangDialogString(AppCore().m_LangDb, text, IDD, IDOK);
            if (wxWindow* ok = FindWindow(IDOK))
                ok->SetLabel(text.empty() ? LangString(IDS_BUTTON_OK) : text);
        }
        HidePagesBut(m_Pages[kPageArenas]);
        m_pArenas->ShowArenas();
        m_Pages[kPageArenas]->SetFocus();
        if (!(m_Engine.IsOpened() && m_pSource->HasCameraList()))
            m_pSource->UpdateVideoSource();
        break;
    default:
        m_Others[size_t(page)]->OnShowPage();
        HidePagesBut(m_Pages[size_t(page)]);
        m_Pages[size_t(page)]->SetFocus();
        break;
    }
    // RecalcLayout refreshes the image buttons only on the picture pages, so the next call is the
    // one that hides them on the others.
    RecalcLayout();
    UpdateImageButtons();
}

// Every page change made by the user passes here. It gives true only when the page really changed.
bool CDlgProtocol::GoToPage(int page)
{
    if (page < kPageCount && page != m_nCurPage && ValidatePage(m_nCurPage))
    {
        ShowPage(page);
        SelectListEntry(page);
        return true;
    }
    // A click has already moved the highlight in the list, so after a refusal it is set back to
    // the page still shown.
    SelectListEntry(m_nCurPage);
    if (m_nCurPage >= 0 && m_nCurPage < kPageCount)
        m_Pages[size_t(m_nCurPage)]->SetFocus();
    return false;
}

// Tells whether the page may be left, and gives the user the reason where it refuses. For the
// stage trials it also writes the pending entries back, which makes the call more than a test.
bool CDlgProtocol::ValidatePage(int page)
{
    switch (page)
    {
    case kPageParams:
        if (m_pParams->GetName().empty())
        {
            platform::Ui().MessageBox(LangString(IDS_PLEASE_ENTER_A_NAME), LangString(IDS_ERROR),
                                      MB_OK | MB_ICONWARNING);
            m_pParams->FocusName();
            return false;
        }
        return true;
    case kPageSource:
        if (!m_pSource->HasUsableSource())
        {
            platform::Ui().MessageBox(LangString(IDS_MSG_CHOOSE_A_SOURCE), LangString(IDS_ERROR),
                                      MB_OK | MB_ICONWARNING);
            return false;
        }
        return true;
    case kPageArenas:
        return m_pArenas->CheckBeforeSave();
    case kPageStageTrials:
        m_StagePages.m_pTrials->WriteBack();
        return true;
    default:
        return true;
    }
}

// Arranges the window for the current page. It can be called before the sizers exist and then does
// nothing.
void CDlgProtocol::RecalcLayout()
{
    if (!m_pBody)
        return;
    const bool withPicture = m_nCurPage == kPageSource || m_nCurPage == kPageArenas;
    // Pages with the picture keep their own width; the others take the whole width.
    if (wxSizerItem* item = m_pBody->GetItem(m_pPageSizer))
        item->SetProportion(withPicture ? 0 : 1);
    m_pBody->Show(m_pPictureColumn, withPicture, true);
    if (withPicture)
    {
        m_pPict->Show();
        const bool camera = m_pSource->IsCameraMode();
        m_pBar->Show();
        // Over a camera the bar keeps its small width and leaves the rest of the row to the
        // caption; over a video it stretches along the row.
        if (wxSizerItem* item = m_pPictureColumn->GetItem(size_t(0))->GetSizer()->GetItem(m_pBar))
            item->SetProportion(camera ? 0 : 1);
        UpdateImageButtons();
    }
    // A page can outgrow what it needed at the opening (the camera's controls): the window
    // then grows to it rather than squeeze the picture.
    if (wxSizer* top = GetSizer())
    {
        // The minimum size only grows here, each direction by itself: a minimum of 900 x 600 and a
        // page needing 1000 x 560 give 1000 x 600. The window is enlarged only where it is smaller
        // than that.
        wxSize least = GetMinSize();
        least.IncTo(ClientToWindowSize(top->CalcMin()));
        if (least != GetMinSize())
        {
            SetMinSize(least);
            wxSize size = GetSize();
            size.IncTo(least);
            SetSize(size);
        }
    }
    Layout();
    Refresh(false);
}

// Brings the pages' values into the dialog's copies. The arenas page is not among them, which is
// why SaveProtocol and OnEscape fetch its ruler themselves.
void CDlgProtocol::StorePages()
{
    m_pParams->StoreValues();
    m_pSource->SaveSettings();
    for (int page = kPageFlow; page < kPageCount; ++page)
        m_Others[size_t(page)]->StoreValues();
}

// OK on a new protocol takes several rounds. With two entries listed it goes to the source page,
// which makes them three; the next OK goes to the arenas page, which lists the rest; only then
// does it save. False keeps the dialog open in each of these rounds.
bool CDlgProtocol::TransferDataFromWindow()
{
    if (m_Experiment.IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_READ_ONLY), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    // The wizard's next step.
    if (m_pList->GetItemCount() < 3)
    {
        GoToPage(kPageSource);
        return false;
    }
    if (m_pList->GetItemCount() < 4)
    {
        GoToPage(kPageArenas);
        return false;
    }
    // GoToPage validates the page it leaves, but on the way to saving there is no page change, so
    // the current page is checked here.
    if (!ValidatePage(m_nCurPage))
        return false;
    StorePages();
    // A protocol without an arena can be saved if the user confirms it; Cancel leads to the arenas
    // page instead.
    if (m_Protocol.m_Zones.FindArenaObject() == nullptr)
    {
        const int answer =
            platform::Ui().ShowMsgBox(13, 4, LangString(IDS_ARENA_NOT_DEFINED), LangString(IDS_CONFIRMATION),
                                      MB_OKCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL)
        {
            GoToPage(kPageArenas);
            return false;
        }
    }
    return SaveProtocol();
}

// Writes the protocol and its fields, then updates the experiment. Every return before the commit
// leaves the experiment's protocol and fields as they were. StorePages must have run before, as
// this works on the copies and not on the controls.
bool CDlgProtocol::SaveProtocol()
{
    if (m_pArenas->GetChosenRow() > 0)
        m_pArenas->ResetSecondaryAdjustment();
    int length = 0;
    int unit = 1;
    m_pArenas->GetRuler(length, unit);
    m_Protocol.m_Zones.SetRuler(length, unit);

    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return false;
    // The question is asked only when tests were analysed and the change bears on their results,
    // so a mere change of text should pass without it. Any answer but Yes stops the save with the
    // edits intact.
    bool affectsResults = false;
    if (!m_bNew && m_bAnalysedTests)
    {
        const CProtocol* stored = m_Experiment.FindProtocol(m_Protocol.m_Id);
        bool affects = false;
        if (stored && m_Protocol.IsDifferent(*stored, affects) && affects)
        {
            affectsResults = true;
            const CDrawObj* mine = m_Protocol.m_Zones.FindArenaObject();
            const CDrawObj* theirs = stored->m_Zones.FindArenaObject();
            // A moved or resized arena gets its own wording; if either side has no arena, the
            // general text is used.
            const bool arenaMoved = mine && theirs && mine->GetArenaRect() != theirs->GetArenaRect();
            const int text =
                arenaMoved ? IDS_MSG_PROTOCOL_USED_CONFIRM_EDIT : IDS_MSG_PROTOCOL_USED_CONFIRM_CHANGE;
            if (platform::Ui().ShowMsgBox(0, 3, LangString(text), LangString(IDS_CONFIRMATION),
                                          MB_YESNO | MB_ICONWARNING, 40) != IDYES)
                return false;
        }
    }
    const bool fieldsChanged = !FieldListsEqual(m_Fields, m_Experiment.Fields());
    m_Experiment.SetResultsOutOfDate();

    // The analysis runs the events and actions read out of the flow text, as a reopened experiment
    // reads them: the experiment's copy must not wait for a reopening to track.
    m_Protocol.BuildEventsActionsFromFlow(m_Protocol.m_Diagram);
    // Saving may give ids to new parts of the protocol. They are noted beforehand because a
    // rollback takes the rows away but not the ids in memory, and a new attempt with those ids
    // would refer to rows that do not exist.
    const tProtocolIds before = GetProtocolIds(m_Protocol);
    SQLite::Transaction write(db);
    if (write)
    {
        ::SaveProtocol(db, m_Protocol, affectsResults, [this] { m_Experiment.SetResultsOutOfDate(); });
        // The fields come after the protocol because those marked -2 need the id it has just
        // received. They are skipped once the protocol's write has failed.
        if (fieldsChanged && db.GetLastError() == 0)
            WriteFields(db);
    }
    // A failed write is told by the commit; the editor keeps every edit so that OK may try again.
    if (!CommitExperimentWrite(write))
    {
        RestoreProtocolIds(m_Protocol, before);
        for (auto& field : m_Fields)
            if (field->m_IdProtocol == m_Protocol.m_Id && m_Protocol.m_Id != before.m_Protocol)
                field->m_IdProtocol = -2;
        return false;
    }
    // Only now does the experiment take over the copy, so its memory never runs ahead of the
    // database. The fields are then read again from the database, and the current test and the
    // panes follow.
    m_Experiment.Protocols().Put(m_Protocol);
    if (fieldsChanged)
        m_Experiment.LoadAllFields(db);
    m_Experiment.CurrentTest().FollowProtocol(m_Protocol);
    if (m_Experiment.m_Shell.m_PostMessage)
        m_Experiment.m_Shell.m_PostMessage(kMsgRefreshPanes, fieldsChanged ? 33 : 1, m_Protocol.m_Id);
    return true;
}

// Brings the stored fields into line with the edited list: the rows of fields no longer listed go
// first, then every remaining field is saved. It stops at the first database error, and the
// transaction around it undoes what was already done.
bool CDlgProtocol::WriteFields(SQLite::Database& db)
{
    for (const auto& stored : m_Experiment.Fields())
        if (FindFieldById(m_Fields, stored->m_Id) == nullptr)
            DeleteFieldRows(db, stored->m_Id);
    for (auto& field : m_Fields)
    {
        if (db.GetLastError() != 0)
            return false;
        // Fields made for the protocol before it had an id take the new one.
        if (field->m_IdProtocol == -2)
            field->m_IdProtocol = m_Protocol.m_Id;
        const CField* stored = m_Experiment.Fields().Find(field->m_Id);
        // A field counts as new when its id is negative or unknown to the experiment. That covers
        // fields numbered in the editor: with stored ids up to 12, a field made as 13 is inserted
        // and not updated.
        SaveField(db, m_Experiment, *field, field->m_Id < 0 || stored == nullptr, nullptr);
    }
    return db.GetLastError() == 0;
}

// Stores the pages first, so that the comparison sees what is on the screen and not only what was
// stored earlier. Without a difference the dialog closes at once; otherwise Yes goes the way of
// OK, No closes, and any other answer stays in the editor.
void CDlgProtocol::OnEscape()
{
    StorePages();
    m_pArenas->SelectMainArena();
    int length = 0;
    int unit = 1;
    m_pArenas->GetRuler(length, unit);
    m_Protocol.m_Zones.SetRuler(length, unit);
    const bool fieldsChanged = !FieldListsEqual(m_Fields, m_Experiment.Fields());
    bool changed = fieldsChanged;
    // A new protocol has no stored version to compare with, so for it only the field list decides.
    if (!m_bNew && !changed)
    {
        const CProtocol* stored = m_Experiment.FindProtocol(m_Protocol.m_Id);
        bool affects = false;
        changed = stored == nullptr || m_Protocol.IsDifferent(*stored, affects);
    }
    if (!changed)
    {
        CloseDialog(IDCANCEL);
        return;
    }
    switch (platform::Ui().ShowMsgBox(8, 2, LangString(IDS_MSG_PROTOCOL_MODIFIED_WANT_SAVE),
                                      LangString(IDS_CONFIRMATION), MB_YESNOCANCEL | MB_ICONQUESTION))
    {
    case IDYES:
        Accept();
        break;
    case IDNO:
        CloseDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

void CDlgProtocol::OnDestroyWindow()
{
    // The flag makes a second call harmless, as the destructor calls this in any case.
    if (m_bPlacementSaved)
        return;
    m_bPlacementSaved = true;
    // The page is noted even after Cancel, since it is not part of the edit. Only the experiment's
    // copy in memory is changed here.
    if (!m_bNew && m_nCurPage != m_nOpeningPage)
        if (CProtocol* stored = m_Experiment.FindProtocol(m_Protocol.m_Id))
            stored->m_LastPage = m_nCurPage;
}

void CDlgProtocol::OnListClick(wxListEvent& event)
{
    // The toolkit's generic list leaves the event's item data empty: the list itself has it.
    if (event.GetIndex() >= 0 && event.GetIndex() < m_pList->GetItemCount())
        GoToPage(int(m_pList->GetItemData(event.GetIndex())));
}

void CDlgProtocol::OnKeyDown(wxKeyEvent& event)
{
    // The arenas page sees the keys before the focused control does; a key it takes goes no
    // further.
    if (m_nCurPage == kPageArenas && m_pArenas->OnKey(event))
        return;
    event.Skip();
}

// Gathers what the engine, the picture, the caption's links and the stage pages post to the
// dialog. Unknown messages are skipped so that other handlers can have them.
void CDlgProtocol::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    switch (message.message)
    {
    case kMsgNewFrame:
        OnNewFrame();
        break;
    case kMsgCameraLost:
        OnRecordStopped();
        break;
    case kMsgZoneAdded:
        // A message already on its way can arrive after the page was left, so it counts only while
        // the arenas page is shown.
        if (m_nCurPage == kPageArenas)
        {
            if (m_pArenas->IsZonesPageShown())
                m_pArenas->OnPictureChanged(int(message.wParam), int(message.lParam));
            if (m_pArenas->GetChosenRow() == 0)
                m_pArenas->UpdateMainArenaRow();
        }
        break;
    case kMsgCaptionLink:
        OnCaptionLink(int(message.wParam));
        break;
    case kMsgStagesChanged:
        OnStagesChanged(int(message.wParam));
        break;
    default:
        event.Skip();
        break;
    }
}

void CDlgProtocol::OnNewFrame()
{
    // The engine may go on delivering frames while the stored image is shown; drawing them would
    // overwrite it.
    if (!IsShowingStoredImage())
        ShowEngineFrame(m_Engine, *m_pBar, *m_pPict);
}

// The source is closed first and then looked for again, but only on the pages that show it; the
// others do so when one of the two is opened.
void CDlgProtocol::OnRecordStopped()
{
    m_Engine.CloseSource(true);
    if ((m_nCurPage == kPageSource || m_nCurPage == kPageArenas) &&
        !(m_Engine.IsOpened() && m_pSource->HasCameraList()))
        m_pSource->UpdateVideoSource();
}

// ---------------------------------------------------------------------------------------------
// The stored image

bool CDlgProtocol::IsShowingStoredImage() const
{
    // The flag is only the user's wish. Without an image it has no effect, and the live source is
    // shown.
    return m_bStoredImage && !m_Protocol.m_Image.IsEmpty();
}

void CDlgProtocol::DropStoredImage()
{
    m_Protocol.m_Image.Clear();
    m_bStoredImage = false;
}

// Sets the toggle, the choose button and the caption from the page, the kind of source and the
// stored image. The controls exist for a camera only; over a video they are hidden and the bar
// gets its full width back.
void CDlgProtocol::UpdateImageButtons()
{
    if (!m_pSource)
        return;
    const bool picturePage = m_nCurPage == kPageSource || m_nCurPage == kPageArenas;
    if (!picturePage || !m_pSource->IsCameraMode())
    {
        m_pToggleImage->Hide();
        m_pChooseImage->Hide();
        m_pCaption->Hide();
        SetBarMinWidth(false);
        if (picturePage)
            m_pBar->Show();
        Layout();
        return;
    }
    m_pToggleImage->Show();
    const bool stored = !m_Protocol.m_Image.IsEmpty();
    if (IsShowingStoredImage())
    {
        m_pToggleImage->SetBitmap(ProtocolBitmap(601));
        m_pToggleImage->SetToolTip(LangString(IDS_TIP_SHOW_LIVE_SOURCE));
        m_pChooseImage->Hide();
        // The two link codes in the caption come back through kMsgCaptionLink and are told apart
        // in OnCaptionLink.
        m_pCaption->SetLabel(FormatLang(IDS_STORED_IMAGE_CAPTION, kLinkDelete, 329, kLinkChoose, 389));
    }
    else
    {
        m_pToggleImage->SetBitmap(ProtocolBitmap(600));
        m_pToggleImage->SetToolTip(
            LangString(stored ? IDS_TIP_SHOW_STORED_IMAGE : IDS_TIP_TAKE_STORED_IMAGE));
        // The button is offered only while nothing is stored. For an existing image, the link in
        // the caption does the same once that image is shown.
        m_pChooseImage->Show(!stored);
        m_pCaption->SetLabel(wxString::Format("<b>%s</b>", LangString(IDS_CAMERA)));
    }
    m_pCaption->Show();
    m_pBar->Show();
    // Only the zoom buttons of the bar are of use over a camera.
    SetBarMinWidth(true);
    Layout();
    m_pToggleImage->Refresh();
}

bool CDlgProtocol::GetSourceImage(cv::Mat& image)
{
    // The engine's threads may replace the frame at any moment, so it is converted or cloned under
    // the lock, and the caller gets pixels of its own. Without a frame, image is left as it was,
    // and callers have to test it for being empty.
    CRecursiveLockGuard hold(m_Engine.GetLock(), INFINITE);
    if (!m_Engine.Source().Frame().empty())
    {
        if (m_Engine.Source().Frame().channels() == 1)
            cv::cvtColor(m_Engine.Source().Frame(), image, cv::COLOR_GRAY2BGR);
        else
            image = m_Engine.Source().Frame().clone();
    }
    return true;
}

// Switches between live and stored picture. When nothing is stored yet, the first press takes the
// current frame and shows it; if there is no frame either, nothing changes.
void CDlgProtocol::OnToggleStoredImage()
{
    if (!IsShowingStoredImage() && m_Protocol.m_Image.IsEmpty())
    {
        cv::Mat frame;
        GetSourceImage(frame);
        if (!frame.empty())
            m_Protocol.m_Image.SetImage(frame);
    }
    if (m_Protocol.m_Image.IsEmpty())
        return;
    m_bStoredImage = !m_bStoredImage;
    RecalcLayout();
    UpdateImageButtons();
    // The flag has to be turned before this call, because the source page then sets up the picture
    // for the new state.
    m_pSource->UpdateVideoSource();
}

void CDlgProtocol::OnChooseStoredImage()
{
    const CLstZones& zones = m_Protocol.m_Zones;
    // The zones' size is the measure for the image, so without a known size no image can be
    // accepted.
    if (zones.m_Width == 0 || zones.m_Height == 0)
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_NO_SIZE_FOR_IMAGE), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    cv::Mat chosen;
    if (!m_chooseImage || !m_chooseImage(zones.m_Width, zones.m_Height, chosen))
        return;
    cv::Mat fitted;
    if (!FitStoredImage(chosen, zones.m_Width, zones.m_Height, fitted))
    {
        // The image of another shape would stretch the zones drawn on it: said, and kept out.
        platform::Ui().MessageBox(LangString(IDS_MSG_IMAGE_SIZE_DIFFERENT_VIDEO), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    m_Protocol.m_Image.SetImage(fitted);
    m_bStoredImage = true;
    RecalcLayout();
    UpdateImageButtons();
    m_pSource->UpdateVideoSource();
}

void CDlgProtocol::DeleteStoredImage()
{
    if (m_Protocol.m_Image.IsEmpty())
        return;
    // The image is removed first, to see whether a live source takes its place. Only if none opens
    // is the user asked, and any answer but Yes puts the kept image back.
    const CProtocolImage kept = m_Protocol.m_Image;
    m_Protocol.m_Image.Clear();
    m_bStoredImage = false;
    RecalcLayout();
    UpdateImageButtons();
    m_pSource->UpdateVideoSource();
    if (!m_Engine.IsOpened())
    {
        if (platform::Ui().MessageBox(LangString(IDS_MSG_DELETE_STORED_IMAGE_NO_CAMERA),
                                      LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONWARNING) != IDYES)
        {
            m_Protocol.m_Image = kept;
            m_bStoredImage = true;
            RecalcLayout();
            UpdateImageButtons();
            m_pSource->UpdateVideoSource();
        }
    }
}

void CDlgProtocol::OnCaptionLink(int code)
{
    if (code == kLinkDelete)
        DeleteStoredImage();
    else if (code == kLinkChoose)
        OnChooseStoredImage();
}

// ---------------------------------------------------------------------------------------------
// The user fields linked to exclusive-choice zones

int CDlgProtocol::GetNextFieldId() const
{
    // The fields page numbers every field made in the editor.
    if (const auto* fields = dynamic_cast<const CViewProtFields*>(m_Pages[kPageFields]))
        return fields->GetNextFieldId();
    int next = 0;
    for (const auto& field : m_Fields)
        next = std::max(next, field->m_Id);
    return next + 1;
}

// Keeps one test field per exclusive-choice zone, with one choice for each member zone. It creates
// the field the first time and afterwards only adjusts its choices; zones of other kinds are
// ignored.
void CDlgProtocol::SyncChoiceFieldOfZone(const CDrawObj& zone)
{
    const auto* choice = dynamic_cast<const CDrawBoolean*>(&zone);
    if (choice == nullptr || !choice->IsChoiceZone())
        return;
    // A protocol that was never saved has no id, so its fields carry -2 until WriteFields puts in
    // the real one.
    const int idProtocol = m_Protocol.m_Id >= 0 ? m_Protocol.m_Id : -2;
    const std::vector<int>& members = choice->GetMembers();
    const auto newChoice = [idProtocol](int idZone)
    {
        auto added = std::make_unique<tChoices>();
        added->m_IdProtocol = idProtocol;
        added->m_IdZone = idZone;
        return added;
    };
    // Only this protocol's field: zone ids are numbered per protocol.
    if (CField* field = FindFieldByZone(m_Fields, idProtocol, zone.GetId()))
    {
        auto& choices = field->m_Choices;
        const size_t before = choices.size();
        // Choices that remain keep their place and their name. With choices for zones 4 and 5 and
        // members 4 and 7, the choice for 5 goes, 4 stays as it is and 7 is added at the end. The
        // user is told only if something changed.
        std::erase_if(choices, [&](const auto& c)
                      { return std::find(members.begin(), members.end(), c->m_IdZone) == members.end(); });
        bool changed = choices.size() != before;
        for (int member : members)
            if (std::none_of(choices.begin(), choices.end(),
                             [member](const auto& c) { return c->m_IdZone == member; }))
            {
                choices.push_back(newChoice(member));
                changed = true;
            }
        if (changed)
            platform::Ui().ShowMsgBox(21, 0, LangString(IDS_MSG_LINKED_FIELD_UPDATED),
                                      LangString(IDS_INFORMATION), MB_OK | MB_ICONINFORMATION);
        // The list of fields is part of what the naming rule is built from, so the parameters page
        // refreshes it after every change here.
        m_pParams->UpdateNamingRule();
        return;
    }
    auto field = std::make_unique<CField>();
    field->m_Id = GetNextFieldId();
    field->m_Type = kFieldZoneChoice;
    field->m_Name = zone.GetDisplayName();
    field->m_Category = kFieldOfTests;
    field->m_IdProtocol = idProtocol;
    field->m_IdZone = zone.GetId();
    for (int member : members)
        field->m_Choices.push_back(newChoice(member));
    m_Fields.push_back(std::move(field));
    platform::Ui().ShowMsgBox(21, 0, LangString(IDS_MSG_LINKED_FIELD_CREATED), LangString(IDS_INFORMATION),
                              MB_OK | MB_ICONINFORMATION);
    m_pParams->UpdateNamingRule();
}

// For each deleted zone, the user decides what becomes of the fields linked to it: Yes deletes the
// field, any other answer keeps it as an ordinary choice field. The names belong to the ids by
// position, and a missing one is shown as empty.
void CDlgProtocol::CheckZoneFieldLinksOnDelete(const std::vector<int>& ids,
                                               const std::vector<wxString>& names)
{
    // A protocol not saved yet owns only the fields made for it here (-2); -1 is every protocol's.
    const auto ours = [this](const CField& field)
    {
        const int protocol = field.m_Category == kFieldOfAnimals ? -1 : field.m_IdProtocol;
        return (m_Protocol.m_Id >= 0 && protocol == m_Protocol.m_Id) ||
               (field.m_Category == kFieldOfTests && field.m_IdProtocol == -2);
    };
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // The ids are collected first because DeleteFieldById takes elements out of m_Fields,
        // which must not happen while the list is being walked.
        std::vector<int> linked;
        for (const auto& field : m_Fields)
            if (field->m_Type == kFieldZoneChoice && field->m_IdZone == ids[i] && ours(*field))
                linked.push_back(field->m_Id);
        for (int id : linked)
        {
            CField* field = FindFieldById(m_Fields, id);
            const wxString name = i < names.size() ? names[i] : wxString();
            if (platform::Ui().MessageBox(FormatLang(IDS_MSG_DELETE_LINKED_FIELD, name),
                                          LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) == IDYES)
            {
                DeleteFieldById(m_Fields, id);
                continue;
            }
            // Kept as a plain list: the choices keep the names their zones gave them.
            field->m_Type = kFieldChoice;
            field->m_IdZone = -1;
            for (const auto& choice : field->m_Choices)
            {
                // The name is looked up before the zone id is cleared, as afterwards nothing would
                // lead back to the zone. A name already given to the choice is kept.
                if (choice->m_Name.empty())
                    choice->m_Name = m_Protocol.m_Zones.GetZoneName(choice->m_IdZone);
                choice->m_IdProtocol = -1;
                choice->m_IdZone = -1;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The camera's still image

bool CDlgProtocol::CanKeepStillImage() const
{
    // An image already stored is not to be replaced without being asked for, so this is offered
    // only for an open camera and an empty place.
    return m_Engine.IsCameraOpened() && m_Protocol.m_Image.IsEmpty();
}

// Stores the given image and shows it straight away in place of the camera's picture; an empty one
// is ignored and leaves the state as it was.
void CDlgProtocol::KeepStillImage(const cv::Mat& image)
{
    if (image.empty())
        return;
    m_Protocol.m_Image.SetImage(image);
    m_bStoredImage = true;
    UpdateImageButtons();
    RecalcLayout();
    m_pSource->UpdateVideoSource();
}
