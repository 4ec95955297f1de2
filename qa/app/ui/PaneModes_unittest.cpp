// The analysed test's points list in the pane and the behaviour scoring mode: rows, exclusion
// stored, the mode's flag and picture mode, and the end of scoring kept or thrown away.
#include "app/ui/PaneTest.h"
#include "app/ui/PointsList.h"
#include "app/ui/ViewTest.h"
#include "app/ui/ViewTestBehavior.h"
#include "controls/SplitterControl.h"
#include "platform/AppMessage.h"
#include "platform/Settings.h"
#include "platform/ui/MenuIds.h"
#include "results/ui/DlgHeatMapConfig.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictMenu.h"
#include "video/ui/ViewCmdBar.h"

#include "../../controls/DialogDriver.h"
#include "../../controls/Screenshot.h"
#include "LangIds.h"
#include "controls/PPHtmlStatic.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/VideoFile.h"
#include "experiment/VideoRows.h"
#include "protocol/Behavior.h"
#include "protocol/Protocol.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/utils.h>

namespace
{

// Checks how the pane and the test page follow the experiment: heat map, points list, speed chart
// and behaviour scoring. The fixture builds one analysed test of 50 frames, partly in the database
// and partly in memory, and the views read and change that same experiment. Tests of the chart
// open a second frame with ShowTestPage and have to destroy it themselves; the fixture's own frame
// goes in TearDown before the experiment closes. The hooks record the states and picture modes the
// pane asks for and supply the video time from m_nowMs. Results are checked on screen, in the
// experiment and in its working copy.
class PaneModes : public testing::Test
{
protected:
    // The rows and the frame times have to be in the file before the experiment opens it. The
    // behaviours and the track are added afterwards, in memory, so they are not in the file at the
    // start of a test.
    void SetUp() override
    {
        wxString language;
        AppCore().m_Language.SetInterfaceLanguage(
            wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036" ? 1036 : 1033);
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
        wxString error;
        ASSERT_TRUE(testlib::ExecuteSql(
            m_file.Path(),
            {"insert into Protocols(Id, Name, Width, Height, RulerLength, RulerUnit) "
             "values (1, 'Open field', 640, 480, 100, 1)",
             "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
             "(1, 1, 'arena', 1, 2, '20;40;620;460'), (2, 1, 'ruler', 0, 4, '100;100;300;100')",
             "insert into Videos(Id, Name, File, DateAcq, NbFrames, Width, Height) values "
             "(1, 'v', '/nowhere/v.mp4', 1700000000, 50, 640, 480)",
             "insert into Tests(Id, Title, IdProtocol, Source, DateAnalyse) values (1, 'Mouse 1', 1, 1, "
             "1700000100)",
             "insert into TestsPoints(Id) values (1)"},
            &error))
            << error;
        {
            CVideoFile video;
            video.m_NbFrames = 50;
            CFrameTimeTable times;
            // Frames 40 ms apart, 25 a second: the last one, frame 49, is at 49 * 40 = 1960 ms.
            for (int i = 0; i < 50; ++i)
                times.Add(i * 40);
            // This connection is destroyed at the end of the block, before the experiment opens
            // the same file.
            SQLite::Database db;
            ASSERT_EQ(SQLITE_OK, db.Open(m_file.Path()));
            db.WriteBlob("update Videos set ListePoints=? where Id=1", BuildFrameTimesBlob(video, &times),
                         {});
        }
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        // The behaviours are added to the experiment's protocol before SetCurrentTest, so that
        // they are there when the test and its protocol become current.
        CProtocol& protocol = *m_experiment.Protocols().front();
        for (int id : {1, 2})
        {
            auto behavior = std::make_unique<CBehavior>();
            behavior->m_Id = id;
            behavior->m_IdProtocol = 1;
            behavior->m_Name = id == 1 ? "Grooming" : "Rearing";
            // The tests send this key code to the recording lists, so 'G' has to stay the key of
            // behaviour 1.
            behavior->m_Key = id == 1 ? 'G' : 'R';
            behavior->m_Type = id == 1 ? 0 : 1;
            behavior->m_Color = id == 1 ? 0x0000C0 : 0xC06000;
            protocol.m_Behaviors.m_Items.push_back(std::move(behavior));
        }
        m_experiment.SetCurrentTest(1);
        CTestRecord& test = m_experiment.m_CurrentTest;
        test.m_InfosAnalyse.m_first = {0, 0, 1};
        // The analysed period ends with the last frame, 49 at 1960 ms, and so has to agree with
        // the track filled in below.
        test.m_InfosAnalyse.m_last = {49, 1960, 2};
        // Whatever SetCurrentTest put in the track is dropped, so it holds exactly the 50 points
        // below. They run from x 200 to 347 and stay inside the arena.
        test.m_Track.RemoveAll();
        test.m_Track.SetScale(0.5);
        for (int i = 0; i < 50; ++i)
        {
            tMyPoint p;
            p.NumFrame = i;
            p.MilliSec = i * 40;
            p.ImgX = 200 + 3 * i;
            p.ImgY = 240 + (i % 7);
            test.m_Track.AddPoint(p, true);
        }
        // The track was filled by hand, so the summary is worked out again before the pane shows
        // it.
        test.UpdateAnalysisSummary(m_experiment, nullptr, false);

        m_hooks.m_setEditState = [this](int state) { m_states.push_back(state); };
        m_hooks.m_setPictureMode = [this](int mode) { m_modes.push_back(mode); };
        // Stands for the video's clock: a test sets m_nowMs to choose the time at which a held key
        // ends.
        m_hooks.m_currentMs = [this](std::uint32_t& ms)
        {
            ms = m_nowMs;
            return true;
        };
        m_frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(380, 700));
        m_pane = new CPaneTest(m_frame, &m_experiment, m_hooks);
        m_frame->Show();
        testlib::PumpUntil([this] { return m_frame->IsShownOnScreen(); });
        m_pane->Rebuild();
        m_pane->LayoutGroups();
    }
    void TearDown() override
    {
        // Its points list reads the fixture's experiment while it paints.
        testlib::DestroyNow(m_frame);
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
    // Page 4 alone in a frame of its own, shown, with the fixture's experiment.
    CViewTest* ShowTestPage(wxFrame*& frame, tSpeedViewHooks hooks = {})
    {
        // Set here whatever hooks the caller passes, so the page always reads the fixture's
        // experiment. The frame is returned through the reference and owns the view as its child;
        // the caller destroys it.
        hooks.m_experiment = [this] { return &m_experiment; };
        frame = new wxFrame(nullptr, wxID_ANY, "page", wxDefaultPosition, wxSize(900, 760));
        auto* view = new CViewTest(frame, wxID_ANY, hooks);
        view->SetExperiment(&m_experiment);
        frame->Show();
        testlib::PumpUntil([frame] { return frame->IsShownOnScreen(); });
        return view;
    }
    wxString Suffix() const { return AppCore().m_Language.GetInterfaceLanguage() == 1036 ? "fr" : "en"; }
    wxString StoredBehaviors()
    {
        // Reads the working copy through a connection of its own, so it sees what has been written
        // and not what is still in memory. The result is the blob's length as text, an empty text
        // when nothing is stored, or "none" when the test has no row.
        SQLite::Database db;
        db.Open(m_experiment.GetWorkingPath());
        SQLite::TablePtr row = db.Query("select length(Behaviors) as n from TestsPoints where Id=1", {});
        return row.MoveFirst() ? row->GetString("n") : wxString("none");
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"modes.mvdb"};
    CExperiment m_experiment;
    tTestPaneHooks m_hooks;
    wxFrame* m_frame = nullptr;
    CPaneTest* m_pane = nullptr;
    std::vector<int> m_states;
    // The picture modes asked for by the pane, in order.
    std::vector<int> m_modes;
    std::uint32_t m_nowMs = 0;
};

TEST_F(PaneModes, TheLinksSwitchTheLowerPartBetweenTheHeatMapAndThePointsAloneTextUnchanged)
{
    CViewTestAnalyse* page = m_pane->GetAnalyse();
    page->OnLink(kTestLinkShowHeatmap);
    // Kept to show, after the switch to the points, that the links leave the text above untouched.
    const wxString text = page->GetBuilt().m_html;
    EXPECT_TRUE(page->GetLegend()->IsShown());
    EXPECT_TRUE(page->GetHeatmapPicture()->IsShown());
    EXPECT_FALSE(page->GetPoints()->IsShown());
    // The choice is held in the experiment's display options, not just in the pane.
    EXPECT_EQ(1, m_experiment.m_DisplayOptions.m_PanelValues[1]);
    const wxRect legend = page->GetLegend()->GetRect();
    const wxRect picture = page->GetHeatmapPicture()->GetRect();
    EXPECT_EQ(legend.height, page->GetLegend()->GetLegendHeight());
    EXPECT_GT(picture.y, legend.GetBottom()) << "the picture under the legend";
    EXPECT_GT(picture.height, 100);
    SaveScreenshot(m_frame, "pane-heatmap-" + Suffix());
    // The map follows the track, whatever the panel's width.
    const double maximum = page->GetLegend()->GetMaximum();
    ASSERT_GT(maximum, 0);
    CTestTrack& track = m_experiment.m_CurrentTest.m_Track;
    // The points were spread 3 pixels apart; putting all 50 on (300, 240) gathers the time in one
    // spot, so the legend's largest time has to rise once the panel is built again.
    for (int i = 0; i < track.GetPointCount(); ++i)
    {
        track.GetPointAt(i)->ImgX = 300;
        track.GetPointAt(i)->ImgY = 240;
    }
    page->BuildTestPanelHtml();
    EXPECT_GT(page->GetLegend()->GetMaximum(), maximum) << "all the time in one place";
    page->OnLink(kTestLinkShowPoints);
    EXPECT_EQ(text, page->GetBuilt().m_html);
    EXPECT_FALSE(page->GetLegend()->IsShown());
    EXPECT_FALSE(page->GetHeatmapPicture()->IsShown());
    EXPECT_TRUE(page->GetPoints()->IsShown());
}

TEST_F(PaneModes, TheHeatMapPicturesMenuCommandsReachTheSettingsDialogSchemesAndTimeFormat)
{
    CViewTestAnalyse* page = m_pane->GetAnalyse();
    page->OnLink(kTestLinkShowHeatmap);
    CMyPict* picture = page->GetHeatmapPicture();
    // Sends a menu event through the picture as if the item had been chosen. ProcessWindowEvent
    // handles it before it returns, so the options can be checked on the next line.
    const auto send = [picture](int command)
    {
        wxCommandEvent event(wxEVT_MENU, platform::ToMenuId(command));
        event.SetEventObject(picture);
        picture->ProcessWindowEvent(event);
    };
    tDisplayOptions& o = m_experiment.m_DisplayOptions;
    // The scheme's number is the command's distance from kPictFirstScheme, here 3.
    send(kPictFirstScheme + 3);
    EXPECT_EQ(3, o.m_nHeatmapScheme);
    EXPECT_EQ(3, page->GetLegend()->GetScheme()) << "the legend follows";
    send(kPictTimeSeconds);
    EXPECT_EQ(2, o.m_nHeatmapDurationFormat);
    send(kPictTimeHms);
    EXPECT_EQ(0, o.m_nHeatmapDurationFormat);

    // The settings dialog opens on this picture, its previews shown with their legend; Cancel
    // leaves the settings and puts the picture and the legend back.
    const double maximum = page->GetLegend()->GetMaximum();
    ASSERT_GT(maximum, 0);
    // After the dialog closes this is compared with null and not used otherwise, as the dialog may
    // no longer exist.
    CDlgHeatMapConfig* seen = nullptr;
    int previewScheme = -1;
    double previewMaximum = -1;
    // Made before the command is sent, because the modal dialog keeps send() from returning until
    // this function ends it. The preview's scheme and maximum are read while the dialog is open
    // and compared after it has closed.
    DialogDriver driver([] { return FindShown<CDlgHeatMapConfig>() != nullptr; },
                        [&]
                        {
                            seen = FindShown<CDlgHeatMapConfig>();
                            seen->Scheme().Select(0);
                            seen->OnSchemeChanged();
                            // A refresh of the panes or a resize meanwhile keeps the map tried.
                            page->BuildTestPanelHtml();
                            // Beside the pane, which shows the preview under its legend.
                            seen->Move(m_frame->GetRect().GetRight() + 20, m_frame->GetRect().y + 300);
                            previewScheme = page->GetLegend()->GetScheme();
                            previewMaximum = page->GetLegend()->GetMaximum();
                            SaveScreenScreenshot("heatmap-dialog-preview-" + Suffix());
                            seen->RestorePicture();
                            EXPECT_EQ(3, page->GetLegend()->GetScheme()) << "back as it was";
                            seen->EndModal(IDCANCEL);
                        });
    send(kPictHeatmapSettings);
    EXPECT_TRUE(driver.Ran());
    EXPECT_NE(nullptr, seen);
    EXPECT_EQ(0, previewScheme) << "the legend shows the scheme tried";
    // A scheme changes the colours alone; the map still comes from the same track, so its largest
    // time is equal.
    EXPECT_DOUBLE_EQ(maximum, previewMaximum) << "and the largest time of the map tried";
    EXPECT_EQ(3, o.m_nHeatmapScheme);
    EXPECT_EQ(3, page->GetLegend()->GetScheme());
}

// Takes one picture just under and one just over the height at which the legend doubles, with
// heights worked out from the legend so that the test holds for whatever height it has.
TEST_F(PaneModes, ASnapshotGetsTheLegendAboveItDoubledForATallPicture)
{
    CViewTestAnalyse* page = m_pane->GetAnalyse();
    const int g = page->GetLegend()->GetLegendHeight();
    struct Case
    {
        int rows;
        int legend;
    };
    // Twice the legend below a fifth of the picture's height: the legend doubles.
    const Case cases[] = {{5 * 2 * g - 5, g}, {5 * 2 * g + 5, 2 * g}};
    // With a legend of 30 the limit is 5 * 2 * 30 = 300 rows: a picture of 295 keeps a legend of
    // 30, one of 305 gets 60.
    for (const Case& c : cases)
    {
        const cv::Mat image(c.rows, 120, CV_8UC3, cv::Scalar(10, 20, 30));
        const cv::Mat out = page->ComposeSnapshotWithLegend(image);
        // The picture goes in with three channels and comes out with four, its alpha at 255.
        ASSERT_EQ(out.type(), CV_8UC4);
        // From the top: the legend, 5 white rows, then the picture. For 305 rows under a legend of
        // 60 that makes 370, and the picture starts at row 65.
        EXPECT_EQ(out.rows, c.rows + c.legend + 5) << c.rows;
        EXPECT_EQ(out.at<cv::Vec4b>(c.legend + 5, 60), cv::Vec4b(10, 20, 30, 255))
            << "the picture below the band";
        EXPECT_EQ(out.at<cv::Vec4b>(c.legend + 2, 60), cv::Vec4b(255, 255, 255, 255)) << "white between";
        EXPECT_NE(out.at<cv::Vec4b>(c.legend / 2, 60), cv::Vec4b(255, 255, 255, 255)) << "the legend's bar";
    }
    // Without a picture there is no legend either: the result is empty.
    EXPECT_TRUE(page->ComposeSnapshotWithLegend(cv::Mat()).empty());
}

TEST_F(PaneModes, TheAnalysedTestsPointsAreListedAndExcludedRowsStored)
{
    m_pane->GetAnalyse()->OnLink(kTestLinkShowPoints);
    CPointsList* list = m_pane->GetAnalyse()->GetPoints();
    ASSERT_TRUE(list->IsShown());
    EXPECT_EQ(50, list->GetItemCount());
    EXPECT_GT(list->GetSize().y, 100) << "the list takes the group's height";
    SaveScreenshot(m_frame, "pane-points-" + Suffix());
    // Rows 0 and 1: the track starts at frame 2, the file too.
    list->SelectPointRow(-1, false);
    list->SetItemState(0, CPointsList::STATE_SELECTED, CPointsList::STATE_SELECTED);
    list->SetItemState(1, CPointsList::STATE_SELECTED, CPointsList::STATE_SELECTED);
    list->ExcludeSelectedPoints(false);
    EXPECT_EQ(48, list->GetItemCount());
    // The first point left is that of frame 2, so the points were taken out of the track and not
    // just hidden in the list.
    EXPECT_EQ(2, m_experiment.m_CurrentTest.m_Track.GetPointAt(0)->NumFrame);
    SQLite::Database db;
    // Read through a second connection without any Save: the exclusion is written to the working
    // copy at once.
    ASSERT_EQ(SQLITE_OK, db.Open(m_experiment.GetWorkingPath()));
    SQLite::TablePtr row = db.Query("select length(PointsAnalyse) as n from TestsPoints where Id=1", {});
    ASSERT_TRUE(row.MoveFirst());
    EXPECT_GT(row->GetInt("n"), 0);
    // The menu is never shown, so the test owns it and deletes it through this pointer.
    std::unique_ptr<wxMenu> menu(list->BuildContextMenu());
    EXPECT_EQ(4u, menu->GetMenuItemCount()) << "no head detection: no head item";
}

TEST_F(PaneModes, TheTestPageStacksPictureSplitterAndChartByTheDisplayOptions)
{
    wxFrame* frame = nullptr;
    CViewTest* view = ShowTestPage(frame);
    // Longer than the analysed 1960 ms, so that the chart also has a part outside the analysis to
    // draw.
    m_experiment.FindVideo(1)->m_Duration = 4000;
    tDisplayOptions& o = m_experiment.m_DisplayOptions;
    struct Case
    {
        const char* what;
        int tracking, curves, speed, zones, activity;
        int mode;
    };
    // The last column is the expected layout: 0 the picture alone, 1 the chart alone, 2 both with
    // the splitter between them, 3 the placeholder. The chart counts as on when curves are on and
    // at least one curve is chosen, which is why the third case gives 0.
    const Case cases[] = {
        {"both", 1, 1, 1, 1, 1, 2},
        {"curves off", 1, 0, 1, 1, 1, 0},
        {"curves on, nothing under them", 1, 1, 0, 0, 0, 0},
        {"tracking off", 0, 1, 1, 1, 1, 1},
        {"nothing", 0, 0, 0, 0, 0, 3},
    };
    for (const Case& c : cases)
    {
        o.m_bShowTracking = c.tracking;
        o.m_bShowCurves = c.curves;
        o.m_bShowSpeedCurve = c.speed;
        // The curves that the table does not vary are switched off, so that none of them can keep
        // the chart on in the cases that expect it gone.
        o.m_bShowRawSpeedCurve = 0;
        o.m_bShowZonesCurve = c.zones;
        o.m_bShowActivity = c.activity;
        o.m_bShowDetection = 0;
        o.m_bShowBehaviorsCurves = 0;
        view->RefreshLayout(false, false);
        EXPECT_EQ(view->GetLayoutMode(), c.mode) << c.what;
        EXPECT_EQ(view->GetPicture()->IsShown(), c.mode == 0 || c.mode == 2) << c.what;
        EXPECT_EQ(view->GetCmdBar()->IsShown(), c.mode == 0 || c.mode == 2) << c.what;
        EXPECT_EQ(view->GetSplitter()->IsShown(), c.mode == 2) << c.what;
        EXPECT_EQ(view->GetSpeed()->IsShown(), c.mode == 1 || c.mode == 2) << c.what;
        EXPECT_EQ(view->GetPlaceholder()->IsShown(), c.mode == 3) << c.what;
    }

    // Both: the splitter keeps 200 px above it and the chart's minimum below it.
    o.m_bShowTracking = o.m_bShowCurves = o.m_bShowSpeedCurve = o.m_bShowActivity = 1;
    view->RefreshLayout(false, false);
    const int height = view->GetClientSize().y;
    // The bar is 6 px high and its limits apply to its middle, so its top lands 3 px higher: the
    // limit of 200 gives 197. Here the chart's minimum height and the bar are taken off the whole
    // height.
    const int most = height - view->GetSpeed()->GetMinimumHeight() - 6;
    // Puts the bar where a drag would leave it and tells the view with the splitter's message. The
    // view then corrects the position, so the rectangle returned can differ from the y asked for.
    const auto moveSplitter = [view](int y)
    {
        view->GetSplitter()->Move(0, y);
        platform::SendAppMessage(view, CSplitterControl::kMessage, CSplitterControl::kId, 0);
        return view->GetSplitter()->GetRect();
    };
    EXPECT_EQ(moveSplitter(20).y, 200 - 3) << "never closer than 200 px to the top";
    EXPECT_EQ(moveSplitter(height - 10).y, most - 3) << "the chart keeps its minimum height";
    // A top 3 px above the middle of the view puts the bar's middle at half the height, hence the
    // ratio of 0.5.
    const wxRect bar = moveSplitter(height / 2 - 3);
    EXPECT_NEAR(view->GetSplitRatio(), 0.5, 0.01);
    EXPECT_EQ(view->GetSpeed()->GetRect().y, bar.y + 6);
    // wxRect's bottom is the last row inside the rectangle, so one more is the row where the bar
    // has to begin.
    EXPECT_EQ(view->GetPicture()->GetRect().GetBottom() + 1, bar.y);

    // The cached drawing: the analysed period (to 1.96 s) white, the rest of the 4 s grey.
    view->GetSpeed()->ForceRedraw();
    // The drawing may be made later than the request, so events are pumped until there is an image
    // to look at.
    testlib::PumpUntil([view] { return !view->GetSpeed()->GetCachedImage().empty(); });
    const cv::Mat image = view->GetSpeed()->GetCachedImage();
    ASSERT_FALSE(image.empty());
    const CSpeedChart& chart = view->GetSpeed()->GetChart();
    // A row 3 px below the top of the curves' area, where the background colour is sampled.
    const int y = chart.m_nCurveBottom - chart.m_nCurveHeight + 3;
    EXPECT_EQ(image.at<cv::Vec4b>(y, chart.XOfTime(3000)), cv::Vec4b(240, 240, 240, 255));
    EXPECT_EQ(image.at<cv::Vec4b>(y, chart.XOfTime(1000)), cv::Vec4b(255, 255, 255, 255));
    SaveScreenshot(frame, "page-test-" + Suffix());

    // Menu 420: the fixed speed scales between "Speed Auto" and the picture's item.
    std::unique_ptr<wxMenu> menu = view->GetSpeed()->BuildMenu();
    // The checks below go by position, so an item added to the menu shifts them. The labels change
    // unit with the size of the scale: 5 mm/s, then 50 mm/s as 5 cm/s, then 10 m/s.
    ASSERT_EQ(18u, menu->GetMenuItemCount());
    EXPECT_EQ("5 cm/s", menu->FindItemByPosition(8)->GetItemLabelText()) << "50 mm/s";
    EXPECT_EQ("5 mm/s", menu->FindItemByPosition(5)->GetItemLabelText());
    EXPECT_EQ("10 m/s", menu->FindItemByPosition(15)->GetItemLabelText());
    EXPECT_TRUE(menu->IsChecked(platform::ToMenuId(CViewSpeed::kSpeedAuto)));
    EXPECT_TRUE(menu->IsChecked(platform::ToMenuId(CViewSpeed::kTimeFullScreen)));
    EXPECT_FALSE(menu->IsEnabled(platform::ToMenuId(CViewSpeed::kTimeZoomOut))) << "nothing to zoom out of";
    // The distance from kSpeedAuto is the number of the scale, here 4.
    view->GetSpeed()->RunCommand(CViewSpeed::kSpeedAuto + 4);
    EXPECT_EQ(4, view->GetSpeed()->GetChart().m_nSpeedZoom);
    testlib::DestroyNow(frame);
}

// The chart reads once per test and video whether the video's file is there: a cursor moved without
// one is taken at once, with one it waits for the engine's frame. Another video is looked at anew.
TEST_F(PaneModes, TheChartLooksForTheVideoFileAgainWhenTheTestGetsAnotherVideo)
{
    wxFrame* frame = nullptr;
    CViewTest* view = ShowTestPage(frame);
    // Both cursor times used below, 1000 and 2000 ms, lie within this duration.
    m_experiment.FindVideo(1)->m_Duration = 4000;
    CViewSpeed& speed = *view->GetSpeed();
    speed.SetCurrentTime(1000);
    EXPECT_EQ(1000u, speed.GetChart().m_nCursorMs) << "no file: the cursor goes at once";

    const wxString path = wxString::FromUTF8((m_file.Dir().Path() / "w.mp4").string());
    // An empty file is enough, since the chart asks just whether it exists. It is closed here and
    // left in the temporary directory.
    ASSERT_TRUE(wxFFile(path, "w").Close());
    auto video = std::make_unique<CVideoFile>();
    video->m_Id = 2;
    video->m_File = path;
    video->m_Duration = 4000;
    m_experiment.Videos().Put(2, std::move(video));
    // Changing the test's source is what makes the chart look again; the answer it had for video 1
    // no longer applies.
    m_experiment.m_CurrentTest.m_Source = 2;
    speed.SetCurrentTime(2000);
    // No frame arrives in this test, so the cursor stays at the former 1000.
    EXPECT_EQ(1000u, speed.GetChart().m_nCursorMs) << "a file: the cursor follows the engine";
    testlib::DestroyNow(frame);
}

// While the run goes on the chart draws the samples the test has taken so far, in the 60 s window
// of the run's time, which comes with the frames (the engine's own frame belongs to its thread).
TEST_F(PaneModes, WhileAnalysingTheChartDrawsTheSamplesTakenSoFarAroundTheRunsTime)
{
    const wxString path = wxString::FromUTF8((m_file.Dir().Path() / "v.mp4").string());
    // The file has to exist for the test to count as having a video, which is checked again before
    // each drawing.
    ASSERT_TRUE(wxFFile(path, "w").Close());
    CVideoFile& video = *m_experiment.FindVideo(1);
    video.m_File = path;
    // Two minutes, longer than the 60 s window, so the window can move along with the run.
    video.m_Duration = 120000;
    CTestRecord& test = m_experiment.m_CurrentTest;
    // No analysis date and an empty track: the state of a test whose samples are still to come.
    test.m_DateAnalyse = 0;
    test.m_Track.RemoveAll();
    tDisplayOptions& o = m_experiment.m_DisplayOptions;
    o.m_bShowTracking = o.m_bShowCurves = o.m_bShowSpeedCurve = 1;
    o.m_bShowRawSpeedCurve = o.m_bShowZonesCurve = o.m_bShowActivity = o.m_bShowDetection = 0;
    o.m_bShowBehaviorsCurves = 0;
    // The high byte is blue, so the curve's pixels are (255, 0, 0, 255) in the image's blue,
    // green, red, alpha order. That is the value curveAt looks for.
    o.m_Styles[tDisplayOptions::kSpeedCurve] = {0, 1, 0xFF0000};

    CVideoEngine engine;
    tSpeedViewHooks hooks;
    // The engine is handed over but delivers no frame; the time of the run reaches the chart
    // through SetCurrentTime.
    hooks.m_engine = [&engine] { return &engine; };
    hooks.m_isAnalysing = [] { return true; };
    wxFrame* frame = nullptr;
    CViewTest* view = ShowTestPage(frame, hooks);
    view->RefreshLayout(false, false);
    ASSERT_EQ(view->GetLayoutMode(), 2);
    CViewSpeed& speed = *view->GetSpeed();

    // A curve pixel somewhere in the column of that time.
    const auto curveAt = [&speed](const cv::Mat& image, std::uint32_t ms)
    {
        const CSpeedChart& chart = speed.GetChart();
        // The height of the curve is not known, so the whole column is searched from the top of
        // the curves' area to its bottom.
        const int x = chart.XOfTime(ms);
        for (int y = chart.m_nCurveBottom - chart.m_nCurveHeight; y < chart.m_nCurveBottom; ++y)
            if (image.at<cv::Vec4b>(y, x) == cv::Vec4b(255, 0, 0, 255))
                return true;
        return false;
    };
    // Kept outside the loop so that the second round goes on from the first: frames 0 to 750 up to
    // 30 s, then 751 to 2250 up to 90 s.
    int frameNumber = 0;
    for (const std::uint32_t runMs : {30000u, 90000u})
    {
        for (; frameNumber * 40 <= int(runMs); ++frameNumber)
        {
            tMyPoint p;
            p.NumFrame = frameNumber;
            p.MilliSec = frameNumber * 40;
            // The animal moves 3 px a frame during one block of 50 frames and 1 px during the
            // next, returning to x 100 at the start of each. The speed therefore changes every 2 s
            // and is not zero.
            p.ImgX = 100 + (frameNumber % 50) * (frameNumber / 50 % 2 == 0 ? 3 : 1);
            p.ImgY = 240;
            test.m_Track.AddPoint(p, true);
        }
        ASSERT_TRUE(test.VideoFileExists(m_experiment));
        speed.SetCurrentTime(runMs);
        // Drawn at once or, soon after the last drawing, when its interval is over.
        testlib::PumpUntil([&speed, runMs] { return speed.GetDrawnRunMs() == runMs; });
        const cv::Mat image = speed.GetCachedImage();
        ASSERT_FALSE(image.empty()) << runMs;
        const CSpeedChart& chart = speed.GetChart();
        // 90 s: the window is 48 s to 108 s; before 42 s it starts at 0.
        const std::uint32_t left = runMs > 42000 ? runMs - 42000 : 0;
        // The run's time sits 42 s into the 60 s window. The tolerances allow for times being
        // rounded to whole pixels.
        EXPECT_NEAR(chart.XOfTime(left), chart.m_nPlotLeft, 1) << runMs;
        EXPECT_NEAR(chart.XOfTime(left + 60000), frame->GetClientSize().x, 2) << runMs;
        // For a run at 30 s this looks at 28 s, where samples exist, and the next check at 32 s,
        // where none has been taken.
        EXPECT_TRUE(curveAt(image, runMs - 2000)) << runMs << ": the samples so far are drawn";
        EXPECT_FALSE(curveAt(image, runMs + 2000)) << runMs << ": nothing after the last sample";
    }
    SaveScreenshot(frame, "page-test-analysing-" + Suffix());
    // The view's hooks refer to the local engine, so the frame goes before the engine does.
    testlib::DestroyNow(frame);
}

// Scores the same key press twice. The first scoring is answered with No and leaves nothing
// behind; the second is answered with Cancel, which keeps the mode and the open press, and then
// with Yes.
TEST_F(PaneModes, ScoringSwitchesTheModeAndEndsKeptOrThrownAway)
{
    m_pane->ShowBehaviorScoring(true);
    EXPECT_EQ(std::vector<int>{1}, m_states);
    // The picture is put in mode 9 for scoring and back in mode 0 at the end.
    EXPECT_EQ(std::vector<int>{9}, m_modes);
    CViewTestBehavior* page = m_pane->GetBehavior();
    ASSERT_TRUE(page->IsShown());
    EXPECT_FALSE(m_pane->GetAnalyse()->IsShown());
    EXPECT_EQ(2u, page->GetCombo()->GetCount());

    // G held from 1 s, not released: saved at 2.5 s it ends there.
    CTestRecord& test = m_experiment.m_CurrentTest;
    bool added = false;
    // The lists come from entering the mode; without them the loop below would record nothing and
    // the later checks would mean little.
    ASSERT_FALSE(test.m_RecBehaviors.m_Lists.empty());
    for (auto& list : test.m_RecBehaviors.m_Lists)
        list->OnKey('G', false, 1000, added);
    page->BuildSummaryHtml();
    page->SelectBehavior(-1);
    SaveScreenshot(m_frame, "pane-scoring-" + Suffix());

    // No: the scoring is thrown away and the mode ends.
    page->m_Ask = [](const wxString&) { return IDNO; };
    EXPECT_TRUE(page->SaveIfModified(true));
    EXPECT_EQ((std::vector<int>{1, 0}), m_states);
    EXPECT_EQ((std::vector<int>{9, 0}), m_modes);
    // The scoring has to be gone from the test in memory and, on the next line, absent from the
    // file.
    EXPECT_FALSE(HasRecBehaviors(test.m_RecBehaviors));
    EXPECT_EQ("", StoredBehaviors());

    // Cancel keeps the mode; Yes closes the held key at the video time and stores it.
    m_pane->ShowBehaviorScoring(true);
    // The key is pressed again because the answer No removed the first press.
    for (auto& list : test.m_RecBehaviors.m_Lists)
        list->OnKey('G', false, 1000, added);
    page->m_Ask = [](const wxString&) { return IDCANCEL; };
    EXPECT_FALSE(page->SaveIfModified(true));
    EXPECT_TRUE(m_pane->IsScoring());
    // The clock is set before the answer Yes, as the key still held is ended at this time: the
    // occurrence becomes 1000 to 2500 ms.
    m_nowMs = 2500;
    page->m_Ask = [](const wxString&) { return IDYES; };
    EXPECT_TRUE(page->SaveIfModified(true));
    EXPECT_FALSE(m_pane->IsScoring());
    const CListRecBehavior* grooming = FindRecBehavior(test.m_RecBehaviors, 1);
    ASSERT_NE(nullptr, grooming);
    EXPECT_EQ((std::vector<tRecBehavior>{{1000, 2500}}), grooming->GetOccurrences());
    EXPECT_NE("", StoredBehaviors());
}

TEST_F(PaneModes, ClearingTheRecordedBehavioursAsksThenStoresThemEmpty)
{
    // Records and stores an occurrence first, the same way a user would, so that there is
    // something to clear in memory and in the file.
    m_pane->ShowBehaviorScoring(true);
    CTestRecord& test = m_experiment.m_CurrentTest;
    bool added = false;
    for (auto& list : test.m_RecBehaviors.m_Lists)
        list->OnKey('G', false, 1000, added);
    m_nowMs = 2500;
    m_pane->GetBehavior()->m_Ask = [](const wxString&) { return IDYES; };
    ASSERT_TRUE(m_pane->GetBehavior()->SaveIfModified(true));
    ASSERT_NE("", StoredBehaviors());
    // The link as it stands in the pane's HTML. It is offered while behaviours are recorded, and
    // the end of the test checks that it has gone with them.
    const wxString offered = wxString::Format("msg=\"%d\"", kTestLinkClearBehaviours);
    EXPECT_TRUE(m_pane->GetAnalyse()->GetHtml()->GetLabel().Contains(offered));

    platform::SettingsStore& settings = platform::SettingsStore::Get();
    struct Case
    {
        const char* what;
        int answer;
        bool cleared;
    };
    // No has to come first: it leaves the behaviours in place for Yes to clear.
    for (const Case& c : {Case{"No keeps them", IDNO, false}, Case{"Yes clears them", IDYES, true}})
    {
        SCOPED_TRACE(c.what);
        // The box's remembered answer stands for the user's.
        settings.WriteInt("MsgBox", "23", c.answer);
        m_pane->GetAnalyse()->OnLink(kTestLinkClearBehaviours);
        // The settings store is shared beyond this test, so the answer is removed at once and the
        // box does not go on answering itself.
        settings.DeleteValue("MsgBox", "23");
        // Memory and file are both checked, as clearing one without the other would bring the
        // behaviours back or lose them on reopening.
        EXPECT_EQ(!c.cleared, HasRecBehaviors(test.m_RecBehaviors));
        EXPECT_EQ(c.cleared, StoredBehaviors() == "");
    }
    EXPECT_FALSE(m_pane->GetAnalyse()->GetHtml()->GetLabel().Contains(offered));
}

} // namespace
