/*
 * Builds the current test's pane: an information panel above an analysis panel, both texts with
 * links, and the pages for detection settings and behaviour scoring that take the analysis panel's
 * place. The state of the experiment and the hooks goes into a context, a builder turns it into
 * text, and a clicked link comes back as a message whose code OnLink acts on, often by calling a
 * hook and building the text again. CPaneTest controls the layout, the captions that fold a group
 * and the switch between pages. Hooks may be empty, so they are tested before they are called.
 */
#include "app/ui/PaneTest.h"

#include "LangIds.h"
#include "app/ui/PointsList.h"
#include "app/ui/ViewTest.h"
#include "app/ui/ViewTestBehavior.h"
#include "controls/DlgMyMsgBox.h"
#include "controls/MsgBox.h"
#include "controls/PPHtmlStatic.h"
#include "controls/SaveImageFile.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "core/HtmlEscape.h"
#include "detect/ui/ViewDetection.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TestRows.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "platform/ui/MenuIds.h"
#include "results/TestHeatmap.h"
#include "results/ui/DlgHeatMapConfig.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictMenu.h"

#include <opencv2/imgproc.hpp>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{

constexpr int kLinkMessage = WM_APP + 7;
constexpr int kMargin = 10;
// The remembered answer of the question before the recorded behaviours are cleared.
constexpr int kMsgIdClearBehaviours = 23;

bool Call(const std::function<bool()>& f)
{
    return f && f();
}

} // namespace

CTestPanelPage::CTestPanelPage(wxWindow* parent, CExperiment* experiment, const tTestPaneHooks& hooks)
    : wxPanel(parent, wxID_ANY), m_pExperiment(experiment), m_hooks(hooks)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    SetBackgroundColour(face);
    m_html = new CPPHtmlStatic(this, 1090, wxString(), wxPoint(kMargin, kMargin), wxSize(300, 60));
    const auto colour = platform::Colour(face.GetRGB());
    m_html->SetBkColors(colour, colour, colour);
    m_html->SetLinkTarget(this, kLinkMessage);
    m_html->CreateToolTip();
    Bind(platform::EVT_APP_MESSAGE, &CTestPanelPage::OnAppMessage, this);
    Bind(wxEVT_SIZE, &CTestPanelPage::OnSize, this);
}

// Measures the text at the width the page has now, sizes the control to it and returns the text
// height, from which callers place what stands below. A page 320 wide leaves 300 after the two
// margins; a page narrower than 30 still gets 10.
int CTestPanelPage::SetText(const wxString& html)
{
    const int width = std::max(10, GetClientSize().x - 2 * kMargin);
    const wxSize measured = m_html->MeasureText(html, width);
    m_html->SetSize(kMargin, kMargin, width, measured.y + 5);
    m_html->SetLabel(html);
    // Recorded so that OnSize can tell a new width from a new height.
    m_nLastWidth = width;
    return measured.y;
}

void CTestPanelPage::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const int width = std::max(10, GetClientSize().x - 2 * kMargin);
    // Only the width changes how the text wraps. Building can lay the pane out and so send another
    // size event; comparing widths ends that round. CallAfter puts the work after the current
    // event.
    if (width != m_nLastWidth)
        CallAfter([this] { Build(); });
}

void CTestPanelPage::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    // The link's code travels in wParam; other messages are passed on.
    if (message.message == kLinkMessage)
        OnLink(static_cast<int>(message.wParam));
    else
        event.Skip();
}

CViewTestInfos::CViewTestInfos(wxWindow* parent, CExperiment* experiment, const tTestPaneHooks& hooks)
    : CTestPanelPage(parent, experiment, hooks)
{
}

// Gives the builder a context holding the experiment, null unless it is open, and a flag per link
// that says whether its hook is set. The single hook m_openMode serves both adjustment links.
void CViewTestInfos::BuildTestInfosHtml()
{
    tTestInfosContext c;
    c.m_pExperiment = m_pExperiment && m_pExperiment->IsOpen() ? m_pExperiment : nullptr;
    c.m_bBusy = Call(m_hooks.m_isBusy);
    c.m_links.m_bAdjustArena = c.m_links.m_bAdjustZones = bool(m_openMode);
    c.m_links.m_bEditTest = bool(m_hooks.m_editTest);
    c.m_links.m_bDetection = bool(m_openDetection);
    c.m_links.m_bEditVideo = bool(m_hooks.m_editVideo);
    // The leading :: is needed: the method of the same name would otherwise hide the free
    // function.
    const int height = SetText(::BuildTestInfosHtml(c));
    // The wanted height adds the top margin and 10 more, with a floor: a text 100 high asks for
    // 120, one 30 high for 60. Through m_relayout the pane then reads it in LayoutGroups.
    m_nWantedHeight = std::max(50, height + kMargin) + 10;
    if (m_relayout)
        m_relayout();
    Refresh();
}

// Cases that end with break have the text built again at the end; those that return leave that to
// what they open.
void CViewTestInfos::OnLink(int code)
{
    CExperiment* e = m_pExperiment;
    if (!e || !e->IsOpen() || e->m_CurrentTest.m_Id < 0)
        return;
    switch (code)
    {
    case kTestLinkEditTest:
        // The dialog rebuilds the panels through its own notices.
        if (m_hooks.m_editTest && !Call(m_hooks.m_isBusy))
            m_hooks.m_editTest();
        return;
    case kTestLinkDetection:
        if (m_openDetection && !Call(m_hooks.m_isBusy))
            m_openDetection();
        return;
    case kTestLinkEditVideo:
        if (m_hooks.m_editVideo && e->m_CurrentTest.m_Source >= 0)
            m_hooks.m_editVideo(e->m_CurrentTest.m_Source);
        break;
    case kTestLinkRemoveSource:
        RemoveTestSource();
        break;
    case kTestLinkRetryCamera:
        e->OpenCurrentTestSource(true);
        break;
    case kTestLinkResetArena:
        if (!e->IsReadOnly(true))
            e->CurrentTest().ResetArenaAdjust(true);
        break;
    case kTestLinkPurgeZones:
        if (!e->IsReadOnly(true))
            e->CurrentTest().PurgeArenaAdjust();
        break;
    case kTestLinkAdjustArena:
    case kTestLinkAdjustZones:
        // The mode rebuilds the text itself.
        if (m_openMode && !Call(m_hooks.m_isBusy))
            m_openMode(code);
        return;
    default:
        break;
    }
    BuildTestInfosHtml();
}

// Takes the video off the current test, unless the test has been analysed or has recorded
// behaviours, in which case a warning names what stands in the way. Afterwards a video that no
// test uses is offered for deletion or editing.
void CViewTestInfos::RemoveTestSource()
{
    CExperiment* e = m_pExperiment;
    if (e->IsReadOnly(true) || e->m_CurrentTest.m_Id < 0)
        return;
    CTestRecord& test = e->m_CurrentTest;
    const bool analysed = test.IsAnalysed();
    const bool occurrences = test.HasRecordedBehaviors();
    if (analysed || occurrences)
    {
        const int text = analysed && occurrences ? IDS_MSG_USE_ANALYSED_BEHAVIORS
                         : analysed              ? IDS_MSG_USE_ANALYSED
                                                 : IDS_MSG_USE_BEHAVIORS;
        platform::Ui().MessageBox(LangString(text), "Morvena", MB_OK | MB_ICONWARNING);
        return;
    }
    if (CVideoEngine* engine = m_hooks.m_engine ? m_hooks.m_engine() : nullptr)
        engine->CloseSource(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Kept before ChangeSource, because the lookup, the question and the deletion below concern
    // the video the test had.
    const int idVideo = test.m_Source;
    if (!test.ChangeSource(*e, -1, true))
        return;
    // A video no test uses any more is the user's to keep, edit or delete.
    if (const CVideoFile* video = e->FindVideo(idVideo); video && video->m_Uses.empty() && m_askUnusedVideo)
    {
        const wxString name = EscapeHtmlText(video->GetDisplayName());
        const wxString message =
            video->m_Status & CVideoFile::kRecorded
                ? FormatLang(IDS_MSG_UNUSED_RECORDED_VIDEO, name, FormatDateTime(video->m_DateAcq, true))
                : FormatLang(IDS_MSG_UNUSED_VIDEO, name);
        // The answers are the codes given to the buttons in CPaneTest's constructor: 2 deletes, 1
        // edits, and 0 keeps the video, as does any other value.
        const int answer = m_askUnusedVideo(message);
        if (answer == 2)
            e->DeleteVideo(idVideo);
        else if (answer == 1 && m_hooks.m_editVideo)
            m_hooks.m_editVideo(idVideo);
    }
    if (e->m_Shell.m_PostMessage)
        e->m_Shell.m_PostMessage(kMsgStatus, kStatusTestChanged, 1);
}

// Creates the parts the panel can show, hidden at first; BuildTestPanelHtml decides which of them
// appear.
CViewTestAnalyse::CViewTestAnalyse(wxWindow* parent, CExperiment* experiment, const tTestPaneHooks& hooks)
    : CTestPanelPage(parent, experiment, hooks)
{
    m_btnSave = new wxButton(this, 1181, LangString(IDS_SAVE), wxDefaultPosition, wxSize(115, 40));
    m_btnCancel = new wxButton(this, 1012, LangString(IDS_CANCEL), wxDefaultPosition, wxSize(115, 40));
    m_btnSave->Hide();
    m_btnCancel->Hide();
    // The flow starts tracking on the analysis thread, often after this text was built at the
    // start: it is built again once tracking has started or the analysis has ended.
    m_waitForStart.SetOwner(this);
    Bind(wxEVT_TIMER,
         [this](wxTimerEvent&)
         {
             const CVideoEngine* engine = m_hooks.m_engine ? m_hooks.m_engine() : nullptr;
             if (!Call(m_hooks.m_isAnalysing) || (engine && engine->Run().IsTracking()))
                 BuildTestPanelHtml();
         });
    m_btnSave->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRecordingButton(true); });
    m_btnCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRecordingButton(false); });
    tPointsListHooks points;
    points.m_isBusy = [this] { return Call(m_hooks.m_isAnalysing) || Call(m_hooks.m_isRecording); };
    points.m_showFrame = [this](int frame)
    {
        if (CVideoEngine* engine = m_hooks.m_engine ? m_hooks.m_engine() : nullptr)
            engine->GotoFrame(frame);
    };
    // The engine is handed the address of the test's track first, then this panel is built again,
    // and the posted message tells the rest of the program.
    points.m_pointsEdited = [this]
    {
        if (CVideoEngine* engine = m_hooks.m_engine ? m_hooks.m_engine() : nullptr)
            engine->SetTrackData(&m_pExperiment->m_CurrentTest.m_Track);
        BuildTestPanelHtml();
        if (m_pExperiment->m_Shell.m_PostMessage)
            m_pExperiment->m_Shell.m_PostMessage(kMsgStatus, kStatusPointsEdited, 0);
    };
    m_points = new CPointsList(this, experiment, std::move(points));
    m_points->Hide();
    m_legend = new CWndColorScheme(this);
    m_legend->Hide();
    m_heat = new CMyPict(this, 2317);
    m_heat->SetMode(kPictTestAnalysis, nullptr, true);
    m_heat->m_arenas.RemoveAll();
    m_heat->m_videoUses.RemoveAll();
    m_heat->m_bShowOverlays = false;
    m_heat->m_crBackground = platform::MakeColour(255, 255, 255);
    InstallPictMenu(*m_heat);
    // Bound after the menu's handler, so it runs first.
    m_heat->Bind(wxEVT_MENU,
                 [this](wxCommandEvent& event)
                 {
                     if (!OnHeatmapCommand(platform::FromMenuId(event.GetId())))
                         event.Skip();
                 });
    m_heat->Hide();
}

// Brings the whole analysis panel up to date, and also runs without an open experiment. It gathers
// the state, has the text built, then places below the text the points list, or the legend and
// heat map, or the recording buttons. m_built tells which of these apply; display mode 0 is the
// list, any other value the map.
void CViewTestAnalyse::BuildTestPanelHtml()
{
    tTestPanelContext c;
    c.m_pExperiment = m_pExperiment && m_pExperiment->IsOpen() ? m_pExperiment : nullptr;
    c.m_bAnalysing = Call(m_hooks.m_isAnalysing);
    c.m_bRecording = Call(m_hooks.m_isRecording);
    c.m_links.m_bRecording = static_cast<bool>(m_hooks.m_startRecording);
    c.m_links.m_bSelectVideo = static_cast<bool>(m_hooks.m_selectVideo);
    c.m_links.m_bAddVideoFile = static_cast<bool>(m_hooks.m_addVideoFile);
    c.m_links.m_bScoreBehaviours = static_cast<bool>(m_hooks.m_scoreBehaviours);
    if (const CVideoEngine* engine = m_hooks.m_engine ? m_hooks.m_engine() : nullptr)
    {
        c.m_bTrackingStarted = engine->Run().IsTracking();
        c.m_bVideoFileOpen = engine->Source().Capture().isOpened();
        c.m_bCameraOpen = engine->IsCameraOpened();
    }
    if (c.m_pExperiment && c.m_pExperiment->CurrentTestRecord().m_Id >= 0)
    {
        m_points->RefreshPointColumns();
        m_points->RefreshPointList(false);
    }
    else
        m_points->RefreshPointList(false);
    if (c.m_pExperiment)
        c.m_nDisplayMode = c.m_pExperiment->DisplayOptions().m_PanelValues[1];
    c.m_links.m_bHeatmap = true;
    m_built = ::BuildTestPanelHtml(c);
    if (c.m_bAnalysing && !c.m_bTrackingStarted)
    {
        // Left alone while it runs: Start would begin the 250 ms wait anew at each rebuild.
        if (!m_waitForStart.IsRunning())
            m_waitForStart.Start(250);
    }
    else
        m_waitForStart.Stop();

    // The text starts at kMargin; a text 85 high puts the next part at 10 + 85 + 5 = 100.
    const int y = kMargin + SetText(m_built.m_html) + 5;
    const bool list = m_built.m_bLowerPart && c.m_nDisplayMode == 0;
    const bool heat = m_built.m_bLowerPart && c.m_nDisplayMode != 0;
    const wxSize client = GetClientSize();
    const int width = std::max(10, client.x - 2 * kMargin);
    if (list)
        m_points->SetSize(kMargin, y, width, std::max(10, client.y - y - kMargin));
    m_points->Show(list);
    if (heat)
    {
        const CTestRecord& test = c.m_pExperiment->CurrentTestRecord();
        const tDisplayOptions& o = c.m_pExperiment->DisplayOptions();
        // While the settings dialog previews a map, its values win over the stored options.
        const tHeatmapSettings settings =
            m_preview.value_or(tHeatmapSettings{o.m_nHeatmapScheme, o.m_nHeatmapSpot, o.m_nHeatmapBlur});
        // A new width only lays the same map out again.
        const tHeatmapKey key = HeatmapKeyOf(*c.m_pExperiment, settings);
        // The map is computed again only when something it depends on has changed; m_heatImage and
        // m_dHeatMaximum belong to the state that m_heatKey describes.
        if (m_heatKey != key)
        {
            BuildTestPanelHeatmap(*c.m_pExperiment, test, settings.m_nScheme, settings.m_nStamp,
                                  settings.m_nBlur, m_heatImage, m_dHeatMaximum);
            m_heatKey = key;
        }
        m_legend->Set(settings.m_nScheme, m_dHeatMaximum, o.m_nHeatmapDurationFormat != 0);
        const int g = m_legend->GetLegendHeight();
        m_legend->SetSize(kMargin, y, width, g);
        // With y = 100, a legend 40 high and a panel 400 high, the picture starts at 150 and is
        // 240 high, so it ends 10 above the bottom edge.
        m_heat->SetSize(kMargin, y + g + kMargin, width, std::max(10, client.y - 2 * kMargin - g - y));
        m_heat->SetImage(m_heatImage.empty() ? nullptr : &m_heatImage, -1, true);
    }
    m_legend->Show(heat);
    m_heat->Show(heat);
    m_btnSave->SetLabel(LangString(IDS_SAVE));
    m_btnCancel->SetLabel(LangString(IDS_CANCEL));
    if (m_built.m_bRecordingButtons)
    {
        const int w = m_btnSave->GetSize().x;
        // The two buttons and the gap between them are centred: 115 wide in a panel of 300, Save
        // starts at 30 and Cancel at 155. In too narrow a panel Save starts at 0.
        const int x = std::max(0, (GetClientSize().x - 2 * w - kMargin) / 2);
        m_btnSave->Move(x, y);
        m_btnCancel->Move(x + w + kMargin, y);
    }
    m_btnSave->Show(m_built.m_bRecordingButtons);
    m_btnCancel->Show(m_built.m_bRecordingButtons);
    if (m_hooks.m_setStateButtons)
        m_hooks.m_setStateButtons(m_built.m_stateButtons);
    Refresh();
}

// Gathers what the heat map depends on into one comparable value, by which BuildTestPanelHtml
// tells whether the map it holds still fits. Whatever newly affects the map must be added here, or
// an outdated map would stay on screen.
CViewTestAnalyse::tHeatmapKey CViewTestAnalyse::HeatmapKeyOf(const CTestViewContext& e,
                                                             const tHeatmapSettings& settings)
{
    const CTestRecord& test = e.CurrentTestRecord();
    const tDisplayOptions& o = e.DisplayOptions();
    tHeatmapKey key;
    key.m_nTest = test.m_Id;
    key.m_nSource = test.m_Source;
    if (const CVideoFile* video = e.FindVideo(test.m_Source))
    {
        key.m_nVideoWidth = video->m_Width;
        key.m_nVideoHeight = video->m_Height;
    }
    key.m_strArena = test.m_EffectiveAdjust.ToText();
    if (const CDrawObj* arena = test.m_Protocol.m_Zones.FindArenaObject())
        key.m_strArena += "|" + arena->GetPointsText();
    // The samples' frames, times and positions, FNV-1a: edits of the points change it.
    const CTrackSamples& samples = test.m_Track.GetSamples();
    // Each value is mixed in whole, 64 bits at a time, in a fixed order, and the product wraps
    // modulo 2 to the power 64. Changing a single value always changes the result, as the xor and
    // the multiplication by an odd number can both be undone.
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::int64_t value)
    {
        hash ^= static_cast<std::uint64_t>(value);
        hash *= 1099511628211ull;
    };
    for (int i = 0; i < samples.size(); ++i)
    {
        const tMyPoint& p = samples[i];
        mix(p.NumFrame);
        mix(p.MilliSec);
        mix(p.ImgX);
        mix(p.ImgY);
    }
    key.m_nSamples = samples.size();
    key.m_nTrackHash = hash;
    key.m_nScheme = settings.m_nScheme;
    // Below 1 the stamp is automatic, whatever the value.
    key.m_nStamp = std::max(0, settings.m_nStamp);
    key.m_nBlur = settings.m_nBlur;
    key.m_bSecondsOnly = o.m_nHeatmapDurationFormat != 0;
    return key;
}

void CViewTestAnalyse::OnLink(int code)
{
    CExperiment* e = m_pExperiment;
    if (!e || !e->IsOpen())
        return;
    // Every link changes the test: a read-only experiment only says so.
    if (e->IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_READ_ONLY), "Morvena", MB_OK | MB_ICONWARNING);
        return;
    }
    switch (code)
    {
    case kTestLinkStartAnalysis:
        if (m_hooks.m_startAnalysis)
            m_hooks.m_startAnalysis();
        break;
    case kTestLinkStopAnalysis:
        if (m_hooks.m_stopAnalysis)
            m_hooks.m_stopAnalysis();
        break;
    case kTestLinkDeleteAnalysis:
        if (m_hooks.m_deleteAnalysis)
            m_hooks.m_deleteAnalysis();
        break;
    case kTestLinkScoreBehaviours:
        if (m_hooks.m_scoreBehaviours)
            m_hooks.m_scoreBehaviours();
        return;
    case kTestLinkClearBehaviours:
        ClearRecordedBehaviors();
        return;
    // The test's source changes through the experiment, which has the panels built again.
    case kTestLinkSelectVideo:
        if (m_hooks.m_selectVideo)
            m_hooks.m_selectVideo();
        return;
    case kTestLinkAddVideoFile:
        if (m_hooks.m_addVideoFile)
            m_hooks.m_addVideoFile();
        return;
    case kTestLinkShowPoints:
    case kTestLinkShowHeatmap:
        e->m_DisplayOptions.m_PanelValues[1] = code == kTestLinkShowPoints ? 0 : 1;
        break;
    case kTestLinkRecordNow:
    case kTestLinkRecordProtocol:
        if (m_hooks.m_startRecording)
            m_hooks.m_startRecording(code == kTestLinkRecordProtocol);
        break;
    case kTestLinkStopRecording:
        if (m_hooks.m_stopRecording)
            m_hooks.m_stopRecording();
        break;
    default:
        return;
    }
    BuildTestPanelHtml();
}

// Returns true when the command was one for the heat map and has been dealt with; on false the
// caller skips the event, so the picture's own menu handler gets it.
bool CViewTestAnalyse::OnHeatmapCommand(int command)
{
    CExperiment* e = m_pExperiment;
    if (!e || !e->IsOpen() || e->m_CurrentTest.m_Id < 0)
        return false;
    tDisplayOptions& o = e->m_DisplayOptions;
    if (command == kPictHeatmapSettings)
    {
        CDlgHeatMapConfig dialog(this, *e, m_heat);
        dialog.m_previewShown =
            [this, e](int scheme, int stamp, int blur, const cv::Mat& image, double maximum)
        {
            // The dialog drew this map into the picture: the panel keeps it, rebuilt or not.
            m_preview = tHeatmapSettings{scheme, stamp, blur};
            // The key is made from the previewed values, so that a rebuild while the dialog is
            // open finds the map current and does not compute it again.
            m_heatKey = HeatmapKeyOf(*e, *m_preview);
            m_heatImage = image;
            m_dHeatMaximum = maximum;
            m_legend->Set(scheme, maximum, e->m_DisplayOptions.m_nHeatmapDurationFormat != 0);
        };
        const bool ok = dialog.ShowModal() == IDOK;
        // After the dialog the stored options count again. If they differ from the last preview,
        // as they can after a cancel, the build below finds another key and computes the map anew.
        m_preview.reset();
        if (ok)
            e->SetModified();
        BuildTestPanelHtml();
        return true;
    }
    if (command == kPictSnapshot)
    {
        SaveSnapshotWithLegend(m_heat->RenderSceneImage());
        return true;
    }
    // The scheme is the command's offset from the first one. The duration format becomes 2 or 0,
    // and the other uses in this code only ask whether it is 0.
    if (command >= kPictFirstScheme && command < kPictFirstScheme + kPictSchemeCount)
        o.m_nHeatmapScheme = command - kPictFirstScheme;
    else if (command == kPictTimeHms || command == kPictTimeSeconds)
        o.m_nHeatmapDurationFormat = command == kPictTimeSeconds ? 2 : 0;
    else
        return false;
    e->SetModified();
    BuildTestPanelHtml();
    return true;
}

cv::Mat CViewTestAnalyse::ComposeSnapshotWithLegend(const cv::Mat& image)
{
    if (image.empty())
        return {};
    int g = m_legend->GetLegendHeight();
    // A tall picture gets a legend it can be read by.
    if (2 * g < static_cast<int>(image.rows * 0.2))
        g *= 2;
    // For a picture 1000 high and a legend of 60, twice 60 is below 200, so the legend doubles to
    // 120 and the band is 125; a legend of 110 stays as it is.
    const int band = g + 5;
    cv::Mat out(image.rows + band, image.cols, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    cv::Mat four;
    if (image.channels() == 4)
        four = image;
    else if (image.channels() == 3)
        cv::cvtColor(image, four, cv::COLOR_BGR2BGRA);
    else
        cv::cvtColor(image, four, cv::COLOR_GRAY2BGRA);
    // The target is a window onto out of the picture's own size, so with 8-bit channels copyTo
    // writes into out's pixels and allocates nothing.
    four.copyTo(out(cv::Rect(0, band, image.cols, image.rows)));
    wxBitmap strip(image.cols, g, 24);
    {
        // The block ends the DC's life before the strip is converted: a bitmap must not be read
        // while it is still selected into a DC.
        wxMemoryDC dc(strip);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        m_legend->DrawLegend(dc, wxRect(0, 0, image.cols, g));
    }
    platform::ImageToMat(strip.ConvertToImage()).copyTo(out(cv::Rect(0, 0, image.cols, g)));
    return out;
}

void CViewTestAnalyse::SaveSnapshotWithLegend(const cv::Mat& image)
{
    const cv::Mat out = ComposeSnapshotWithLegend(image);
    if (!out.empty())
        SaveImageFile(out, this);
}

// Asks first, then empties the test's recorded behaviours in memory and stores the result in the
// experiment's file. Anything but a yes leaves all as it was.
void CViewTestAnalyse::ClearRecordedBehaviors()
{
    CExperiment* e = m_pExperiment;
    if (!e || !e->IsOpen() || e->m_CurrentTest.m_Id < 0 || e->IsReadOnly(true))
        return;
    if (ShowMsgBox(this, kMsgIdClearBehaviours, 3, LangString(IDS_MSG_CLEAR_BEHAVIOURS), "Morvena",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CTestRecord& test = e->m_CurrentTest;
    CRecBehaviors kept;
    // A copy is needed because the reset works on the test itself and saving can still fail.
    CopyRecBehaviors(kept, test.m_RecBehaviors);
    ResetRecBehaviors(test.m_RecBehaviors);
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false) || !SaveTestBehaviors(db, *e, test))
    {
        // Not stored: the occurrences stay, as the file has them.
        CopyRecBehaviors(test.m_RecBehaviors, kept);
        return;
    }
    // Both panels and the chart's behaviour rows are built again.
    if (m_hooks.m_behavioursCleared)
        m_hooks.m_behavioursCleared();
    else
        BuildTestPanelHtml();
    if (e->m_Shell.m_PostMessage)
        e->m_Shell.m_PostMessage(kMsgStatus, kStatusDisplayOption, 0);
}

void CViewTestAnalyse::OnRecordingButton(bool keep)
{
    // Keeping asks its own questions (read-only, the video's properties); dropping needs none.
    const auto& hook = keep ? m_hooks.m_keepRecording : m_hooks.m_discardRecording;
    if (hook)
        hook();
}

CTestViewContext* CPaneTest::ModeExperiment() const
{
    // The one the detection settings reach: the frame's, even where no application object exists.
    return m_hooks.m_detection.m_pExperiment ? m_hooks.m_detection.m_pExperiment : m_pExperiment;
}

CPaneTest::CPaneTest(wxWindow* parent, CExperiment* experiment, tTestPaneHooks hooks)
    : CMyTasksPane(parent), m_hooks(std::move(hooks)), m_pExperiment(experiment)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The panels are given the member m_hooks: the parameter has already been moved from.
    m_infos = new CViewTestInfos(this, experiment, m_hooks);
    m_analyse = new CViewTestAnalyse(this, experiment, m_hooks);
    m_bodies[GROUP_INFOS] = m_infos;
    m_bodies[GROUP_ANALYSIS] = m_analyse;
    for (int g = 0; g < 2; ++g)
    {
        m_captions[g] = new wxStaticText(this, wxID_ANY, wxString());
        wxFont bold = m_captions[g]->GetFont();
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        m_captions[g]->SetFont(bold);
        m_captions[g]->SetCursor(wxCursor(wxCURSOR_HAND));
        m_captions[g]->Bind(wxEVT_LEFT_UP, [this, g](wxMouseEvent&) { CollapseGroup(g, !m_collapsed[g]); });
    }
    m_infos->m_relayout = [this] { LayoutGroups(); };
    m_infos->m_openDetection = [this] { ShowDetectionSettings(true); };
    m_infos->m_askUnusedVideo = [this](const wxString& message)
    {
        CDlgMyMsgBox box(this);
        box.SetMessage(message, LangString(IDS_PRODUCT_NAME), 32);
        box.m_Buttons[0] = {2, LangString(IDS_DELETE), 0};
        box.m_Buttons[1] = {1, LangString(IDS_UNUSED_VIDEO_EDIT), 0};
        box.m_Buttons[2] = {0, LangString(IDS_UNUSED_VIDEO_KEEP), 0};
        box.m_nDefaultButton = 2;
        return box.ShowModal();
    };
    m_infos->m_openMode = [this](int link)
    {
        if (link == kTestLinkAdjustArena)
            ShowArenaAdjust(true);
        else
            ShowZonesAdjust(true);
    };
    tBehaviorPageHooks behavior;
    behavior.m_currentMs = m_hooks.m_currentMs;
    behavior.m_repaint = m_hooks.m_repaintPicture;
    behavior.m_leave = [this] { ShowBehaviorScoring(false); };
    m_behavior = new CViewTestBehavior(this, experiment, std::move(behavior));
    m_behavior->Hide();
    m_noTest = new wxStaticText(this, wxID_ANY, wxString());
    m_noTest->Hide();
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             event.Skip();
             // Wrap puts line breaks into the label, so the unbroken text is set again before each
             // wrap; otherwise the breaks of a narrower width would stay.
             if (m_noTest->IsShown())
             {
                 m_noTest->SetLabel(LangString(IDS_PANE_NO_CURRENT_TEST));
                 m_noTest->Wrap(std::max(100, event.GetSize().x - 24));
             }
         });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_noTest, 0, wxEXPAND | wxALL, 12);
    // Of the two groups only the analysis has proportion 1 and takes the height left over; the
    // information group keeps the minimum that LayoutGroups sets. The scoring page has proportion
    // 1 too, but while hidden it takes no space.
    for (int g = 0; g < 2; ++g)
    {
        sizer->Add(m_captions[g], 0, wxLEFT | wxTOP | wxRIGHT, 8);
        sizer->Add(m_bodies[g], g == GROUP_ANALYSIS ? 1 : 0, wxEXPAND | wxTOP, 4);
    }
    sizer->Add(m_behavior, 1, wxEXPAND | wxTOP, 4);
    SetSizer(sizer);
    // Comes last, since it uses the captions, both panels, the scoring page and the sentence for
    // no test.
    ApplyLanguage();
}

// Also serves as the refresh after a fold or a switch to scoring, since the captions carry the
// plus or minus sign and Rebuild runs at the end.
void CPaneTest::ApplyLanguage()
{
    // The other tasks name the group while they show, once they exist.
    m_captions[GROUP_INFOS]->SetLabel((m_collapsed[GROUP_INFOS] ? "+ " : "- ") +
                                      LangString(IDS_INFORMATIONS));
    UpdateAnalysisCaption();
    m_behavior->TranslateTexts();
    TranslateAdjustViews();
    Rebuild();
}

void CPaneTest::Rebuild()
{
    m_infos->BuildTestInfosHtml();
    m_analyse->BuildTestPanelHtml();
    // Without a test the groups would stand as bare headings: one sentence says what to do.
    const bool test = m_pExperiment && m_pExperiment->IsOpen() && m_pExperiment->m_CurrentTest.m_Id >= 0;
    m_noTest->SetLabel(LangString(IDS_PANE_NO_CURRENT_TEST));
    m_noTest->Wrap(std::max(100, GetClientSize().x - 24));
    // The sentence shows exactly when there is no test, so unequal values mean the groups already
    // fit: a test and a hidden sentence end here. Only a change between having a test and having
    // none goes on, so an ordinary rebuild leaves the page on show alone.
    if (test != m_noTest->IsShown())
        return;
    m_noTest->Show(!test);
    for (int g = 0; g < 2; ++g)
    {
        m_captions[g]->Show(test);
        m_bodies[g]->Show(test && !m_collapsed[g]);
    }
    Layout();
}

// Groups other than 0 and 1, and a group already in the wanted state, are ignored. m_bodies names
// the page to fold, which is the scoring page while scoring is on.
void CPaneTest::CollapseGroup(int group, bool collapse)
{
    if (group < 0 || group > 1 || m_collapsed[group] == collapse)
        return;
    m_collapsed[group] = collapse;
    m_bodies[group]->Show(!collapse);
    ApplyLanguage();
    LayoutGroups();
}

bool CPaneTest::IsGroupCollapsed(int group) const
{
    return group >= 0 && group <= 1 && m_collapsed[group];
}

// Swaps the analysis panel for the detection settings, or back. A call for the state already
// reached does nothing, and showing needs a current test. The page is made at its first showing
// and kept; when hiding, it surely exists, since otherwise IsDetectionShown would be false and the
// first test would return.
void CPaneTest::ShowDetectionSettings(bool show)
{
    CTestViewContext* experiment = m_hooks.m_detection.m_pExperiment;
    if (show == IsDetectionShown() ||
        (show && (experiment == nullptr || experiment->CurrentTestRecord().m_Id < 0)))
        return;
    if (show && m_detect == nullptr)
    {
        // Set before the page is created, because the page is given m_detection with this way back
        // in it.
        m_hooks.m_detection.m_leave = [this] { ShowDetectionSettings(false); };
        m_detect = new CViewDetection(this, m_hooks.m_detection);
        m_detect->Hide();
        GetSizer()->Insert(GetSizer()->GetItemCount(), m_detect, 1, wxEXPAND | wxTOP, 4);
    }
    if (show)
    {
        CTestRecord& test = experiment->CurrentTestRecord();
        test.BackupAnalysis(true);
        if (CVideoEngine* engine = m_hooks.m_engine ? m_hooks.m_engine() : nullptr)
            engine->Display().m_bDetectionPreview = true;
        m_detect->SetParams(&test.m_ParamsDetection);
    }
    if (m_hooks.m_setEditState)
        m_hooks.m_setEditState(show ? 1 : 0);
    m_bodies[GROUP_ANALYSIS]->Show(!show && !m_collapsed[GROUP_ANALYSIS]);
    m_detect->Show(show);
    UpdateAnalysisCaption();
    if (!show)
        Rebuild();
    Layout();
}

bool CPaneTest::IsDetectionShown() const
{
    return m_detect != nullptr && m_detect->IsShown();
}

void CPaneTest::LayoutGroups()
{
    // The -1 leaves the width free; only the height is held, so that the information text has the
    // room it asked for.
    if (wxSizerItem* item = GetSizer()->GetItem(m_infos))
        item->SetMinSize(wxSize(-1, m_infos->GetWantedHeight()));
    Layout();
}

// Replaces the analysis panel by the scoring page, or back. Entering needs a current test; leaving
// is never refused, so the pane can go back after the test is gone.
void CPaneTest::ShowBehaviorScoring(bool on)
{
    if (on && (!m_pExperiment || m_pExperiment->m_CurrentTest.m_Id < 0))
        return;
    if (m_hooks.m_setEditState)
        m_hooks.m_setEditState(on ? 1 : 0);
    if (m_hooks.m_setPictureMode)
        m_hooks.m_setPictureMode(on ? 9 : 0);
    if (on)
        m_behavior->EnterScoring();
    m_bScoring = on;
    m_bodies[GROUP_ANALYSIS] = on ? static_cast<wxWindow*>(m_behavior) : m_analyse;
    m_analyse->Show(!on && !m_collapsed[GROUP_ANALYSIS]);
    m_behavior->Show(on && !m_collapsed[GROUP_ANALYSIS]);
    // Rewrites the captions and rebuilds both panels; while a test stays current, Rebuild returns
    // before it touches which pages show.
    ApplyLanguage();
    LayoutGroups();
    if (on)
        m_behavior->BuildSummaryHtml();
}
