/*
 * Checks the picture's context menu at three levels. The first tests build menus from a plain
 * context value and read back their entries, check marks and labels. The import test runs a
 * command directly with a recorder answering its dialogs. The PictMenuWindow tests put a real
 * picture in a frame, with a host object whose two switches steer what the menu code allows. Host,
 * popup hook and zone layer are borrowed pointers or callbacks, so they are set before use and
 * taken back before their targets go.
 */
#include "video/ui/PictMenu.h"

#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "platform/ui/MenuIds.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/Workbooks.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictHost.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include "Screenshot.h"

#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <wx/menu.h>

#include <vector>

namespace
{

// The commands of the menu's top level, popups as the number of entries they hold.
std::vector<int> TopLevel(const wxMenu& menu)
{
    // Popups are stored negated so that they cannot be taken for a command: one with five items
    // gives -5. Separators are skipped at the top level, but GetMenuItemCount counts them inside a
    // popup.
    std::vector<int> entries;
    for (const wxMenuItem* item : menu.GetMenuItems())
        if (item->GetSubMenu())
            entries.push_back(-static_cast<int>(item->GetSubMenu()->GetMenuItemCount()));
        else if (!item->IsSeparator())
            entries.push_back(platform::FromMenuId(item->GetId()));
    return entries;
}

TEST(PictMenu, EntriesFollowTheModeAndThePicture)
{
    auto context = [](int mode, bool main, bool file, bool debug)
    {
        tPictMenuContext c;
        c.mode = mode;
        c.mainPicture = main;
        c.fileOpen = file;
        c.debug = debug;
        return c;
    };
    // The zoom popup has 17 items: three that precede the steps, then 14 steps from position 3 to
    // position 16.
    const int zoom = -(3 + 14);
    struct Case
    {
        const char* name;
        tPictMenuContext context;
        std::vector<int> entries;
    };
    // Entries are compared in order, so moving a command within the menu fails a case as surely as
    // dropping it. Snapshot and export need mode 0, the main picture and an open file together;
    // three cases each break one of these conditions.
    const Case cases[] = {
        {"zone editing: delete", context(1, false, true, false), {zoom, kPictDelete}},
        {"main picture with a file", context(0, true, true, false), {zoom, kPictSnapshot, kPictExportVideo}},
        {"main picture without a file", context(0, true, false, false), {zoom}},
        {"an ordinary picture with a file", context(0, false, true, false), {zoom}},
        {"main picture in another mode", context(3, true, true, false), {zoom}},
        {"the analysis picture",
         context(10, false, false, false),
         {zoom, kPictSnapshot, -2, -5, kPictHeatmapSettings}},
        {"the debug switch adds the diagnostics",
         context(0, true, true, true),
         {zoom, kPictSnapshot, kPictExportVideo, -7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The built menu is a temporary that lasts to the end of this statement; TopLevel returns
        // plain numbers, so nothing refers to the menu afterwards.
        EXPECT_EQ(TopLevel(*BuildPictMenu(c.context)), c.entries);
    }
}

TEST(PictMenu, AnalysisPictureChecksItsSchemeAndTimeFormat)
{
    tPictMenuContext c;
    c.mode = 10;
    c.colorScheme = 3;
    c.timeFormat = 2;
    auto menu = BuildPictMenu(c);
    // Walks the whole scheme range, so a second checked entry fails as well as a missing one.
    for (int i = 0; i < kPictSchemeCount; ++i)
        EXPECT_EQ(menu->IsChecked(platform::ToMenuId(kPictFirstScheme + i)), i == 3) << i;
    EXPECT_TRUE(menu->IsChecked(platform::ToMenuId(kPictTimeSeconds)));
    EXPECT_FALSE(menu->IsChecked(platform::ToMenuId(kPictTimeHms)));
    // Time format 0 checks the h:m:s entry where 2 checked seconds. Scheme 9 has to end with the
    // first scheme checked, not with none.
    c.timeFormat = 0;
    c.colorScheme = 9;
    menu = BuildPictMenu(c);
    EXPECT_TRUE(menu->IsChecked(platform::ToMenuId(kPictTimeHms)));
    EXPECT_TRUE(menu->IsChecked(platform::ToMenuId(kPictFirstScheme)));
}

TEST(PictMenu, TextsComeFromTheLanguageAndTheZoomStepsFollow)
{
    tPictMenuContext c;
    c.mode = 0;
    c.mainPicture = true;
    c.fileOpen = true;
    c.debug = true;
    auto menu = BuildPictMenu(c);
    const wxMenuItem* zoom = menu->FindItemByPosition(0);
    EXPECT_EQ(zoom->GetItemLabelText(), "Zoom");
    EXPECT_EQ(zoom->GetSubMenu()->FindItemByPosition(0)->GetItemLabelText(), "Fit");
    EXPECT_EQ(zoom->GetSubMenu()->FindItemByPosition(3)->GetItemLabelText(), "10 %");
    // The last step's id is 32954, which is 32941 + 13, so the ids of the 14 steps run on from
    // 32941.
    EXPECT_EQ(platform::FromMenuId(zoom->GetSubMenu()->FindItemByPosition(16)->GetId()), 32954);
    EXPECT_EQ(menu->FindItem(platform::ToMenuId(kPictSnapshot))->GetItemLabelText(), "Snapshot...");
    // FindItem also searches popups, which this needs: with the debug switch on, the import
    // command is inside the diagnostics popup and not at the top level.
    EXPECT_EQ(menu->FindItem(platform::ToMenuId(kPictImportPositions))->GetItemLabelText(),
              "Import positions...");
}

TEST(PictMenu, ModesThatOpenAMenu)
{
    // Goes past the highest mode that opens a menu, 10, so the modes above it are checked to stay
    // closed.
    for (int mode = 0; mode <= 13; ++mode)
        EXPECT_EQ(PictMenuOpens(mode),
                  mode == 0 || mode == 1 || mode == 3 || mode == 6 || mode == 7 || mode == 8 || mode == 10)
            << mode;
    EXPECT_TRUE(IsDiagnosticCommand(kPictImportPositions));
    EXPECT_FALSE(IsDiagnosticCommand(kPictSnapshot));
}

// The import command asks for the book, times the rows by the engine's rate and tells the main
// window; a cancelled dialog changes nothing.
TEST(PictMenu, ImportPositionsCommand)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment file("import.mvdb");
    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(file.Path(), false));
    ASSERT_TRUE(experiment.FinishWorkingCopy());
    experiment.m_CurrentTest.m_Id = 2;
    const auto book = file.Dir().File("rows.xlsx");
    // Writes five rows without a heading; the first column is f * 2, so the frames are 0, 2, 4, 6
    // and 8.
    ASSERT_TRUE(testlib::WriteWorkbookWithPython(
        book, "import openpyxl\nwb = openpyxl.Workbook()\nfor f in range(5):\n    wb.active.append([f * 2, "
              "10, 20])\nwb.save(path)"));
    CVideoEngine engine;
    // At 25 frames a second a frame lasts 40 ms. The last frame, 100, leaves all the imported
    // frames within the video.
    engine.Source().SetFps(25);
    engine.Source().SetLastFrame(100);
    int told = 0;
    wxEvtHandler main;
    main.Bind(platform::EVT_APP_MESSAGE,
              [&](wxThreadEvent& e)
              {
                  const auto m = platform::GetAppMessage(e);
                  // Counts only the status message about the test's info; other application
                  // messages add nothing.
                  told += m.message == kMsgStatus && m.wParam == kStatusTestInfo;
              });

    // No path is queued in the recorder yet, so the file dialog counts as cancelled and the track
    // must stay empty.
    RunImportPositions(experiment, engine, &main);
    EXPECT_EQ(experiment.m_CurrentTest.m_Track.GetPointCount(), 0) << "cancelled";
    ui.QueueOpenPath(wxString::FromUTF8(book.string()));
    RunImportPositions(experiment, engine, &main);
    // Stops the test on a wrong count, because the next lines dereference the point at index 4.
    // That point is the fifth row, frame 8.
    ASSERT_EQ(experiment.m_CurrentTest.m_Track.GetPointCount(), 5);
    EXPECT_EQ(experiment.m_CurrentTest.m_Track.GetPointAt(4)->NumFrame, 8);
    EXPECT_EQ(experiment.m_CurrentTest.m_Track.GetPointAt(4)->MilliSec, engine.Source().FrameToMs(8));
    // The message is handled by the event loop, so the loop has to run before the count is
    // checked.
    testlib::PumpUntil([&] { return told == 1; });
    EXPECT_EQ(told, 1);
    // Both runs asked for a file, the cancelled one included.
    EXPECT_EQ(ui.OpenRequests().size(), 2u);
    experiment.Document().SetModifiedFlag(false);
    experiment.Close(true);
}

// A host with nothing behind it: no experiment, view, main window or engine. Tests flip the two
// public flags to change its answers while the picture is alive.
class DebugHost : public IPictHost
{
public:
    CExperiment* GetExperiment() override { return nullptr; }
    CTestViewContext* GetTestView() override { return nullptr; }
    bool IsAnalysing() const override { return analysing; }
    bool IsRecording() const override { return false; }
    bool IsPaneTask() const override { return false; }
    wxWindow* GetMainWindow() const override { return nullptr; }
    CVideoEngine* GetEngine() override { return nullptr; }
    bool IsDebugPictMenu() const override { return debug; }
    bool debug = false;
    bool analysing = false;
};

class PictMenuWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        // The host is registered before the picture exists and withdrawn only after the frame is
        // gone, so the picture has a host for its whole life.
        SetPictHost(&m_host);
        m_frame = new wxFrame(nullptr, wxID_ANY, "menu", wxDefaultPosition, wxSize(640, 480));
        // The frame is the parent and destroys the picture with itself, so TearDown destroys only
        // the frame.
        m_picture = new CMyPict(m_frame, wxID_ANY);
        m_picture->SetSize(m_frame->GetClientSize());
        InstallPictMenu(*m_picture);
        m_picture->SetEngine(&m_engine);
        m_frame->Show();
    }
    void TearDown() override
    {
        testlib::DestroyNow(m_frame);
        // The condition is never true, so this pumps for the full 30 ms and lets events left by
        // the destroyed window run while the host is still set.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
        SetPictHost(nullptr);
    }
    void Send(int command)
    {
        // Hands the command straight to the picture's handlers without opening a menu, and returns
        // once it is handled. This reaches commands that the menu would not have offered.
        wxCommandEvent event(wxEVT_MENU, platform::ToMenuId(command));
        m_picture->GetEventHandler()->ProcessEvent(event);
    }

    DebugHost m_host;
    CVideoEngine m_engine;
    wxFrame* m_frame = nullptr;
    CMyPict* m_picture = nullptr;
};

TEST_F(PictMenuWindow, DiagnosticCommandsNeedTheDebugSwitchAlsoWhenSentDirectly)
{
    Send(kPictFrameCaption);
    EXPECT_FALSE(m_engine.Display().m_bShowFrameCaption);
    m_host.debug = true;
    Send(kPictFrameCaption);
    EXPECT_TRUE(m_engine.Display().m_bShowFrameCaption);
    // The zoom commands still reach the picture's own handler.
    Send(kPictZoomFit);
    // Step ids count from 32941, so index 6 is the 150 % step. Fitting first means that the zoom
    // has to come from this command.
    Send(32941 + 6);
    EXPECT_DOUBLE_EQ(m_picture->GetZoom(), 1.5);
}

// The analysis picture's menu with the diagnostics, open, on a picture of the screen.
TEST_F(PictMenuWindow, OpenMenuScreenshot)
{
    m_host.debug = true;
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(120, 140, 160));
    m_picture->SetImage(&frame, 0, true);
    m_picture->SetMode(kPictTestAnalysis, nullptr, true);
    wxTimer timer;
    wxImage shot;
    // OpenPictMenu does not return while the menu is open, so the timer is armed beforehand. It
    // fires inside the menu's own loop, takes the picture and then sends Escape, which lets the
    // call return.
    timer.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   shot = SaveScreenScreenshot("menu-341");
                   wxUIActionSimulator().Char(WXK_ESCAPE);
               });
    timer.StartOnce(300);
    OpenPictMenu(*m_picture, wxPoint(60, 40));
    EXPECT_TRUE(shot.IsOk()) << "the screen was taken while the menu was open";
}

// A right click in zone editing selects the zone under it alone and opens the menu with Delete;
// on empty space with only the arena selected nothing opens.
TEST_F(PictMenuWindow, ZoneEditingSelectsTheZoneUnderTheClick)
{
    CLstZones zones;
    zones.SetImageSize(640, 480, false, false);
    auto arena = std::make_unique<CDrawRect>(CRect{0, 0, 600, 400});
    arena->m_bArena = true;
    // The plain pointer is taken before the move, since the layer owns the zone afterwards and the
    // test still compares against it.
    CDrawRect* arenaZone = arena.get();
    zones.AppendZone(std::move(arena));
    auto corner = std::make_unique<CDrawRect>(CRect{100, 100, 200, 200});
    CDrawRect* cornerZone = corner.get();
    zones.AppendZone(std::move(corner));
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(50, 50, 50));
    m_picture->SetImage(&frame, 0, true);
    m_picture->m_pZones = &zones;
    m_picture->SetMode(kPictZones, nullptr, true);

    std::vector<std::vector<int>> shown;
    // Records the menu's entries instead of showing it, so OpenPictMenu returns at once. The hook
    // refers to the local list and has to be reset before the test ends.
    SetPictMenuPopup([&](CMyPict&, wxMenu& menu, wxPoint) { shown.push_back(TopLevel(menu)); });
    m_picture->Select(arenaZone, false);
    // The point (500, 350) is within the arena but outside the corner square. The zone is looked
    // up from this member; the point passed to OpenPictMenu stays (20, 20) throughout.
    m_picture->m_ptContextMenu = {500, 350};
    OpenPictMenu(*m_picture, wxPoint(20, 20));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(m_picture->GetSelection(), std::vector<CDrawObj*>{arenaZone});

    // The point (150, 150) lies in both zones; the corner square must win over the arena around it
    // and replace it in the selection.
    m_picture->m_ptContextMenu = {150, 150};
    OpenPictMenu(*m_picture, wxPoint(20, 20));
    EXPECT_EQ(m_picture->GetSelection(), std::vector<CDrawObj*>{cornerZone});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<int>{-(3 + 14), kPictDelete}));

    // Nothing opens while the application analyses.
    m_host.analysing = true;
    OpenPictMenu(*m_picture, wxPoint(20, 20));
    EXPECT_EQ(shown.size(), 1u);
    SetPictMenuPopup({});
    // The layer is a local that goes before TearDown runs, so the picture must let go of it here.
    m_picture->m_pZones = nullptr;
}

// The diagnostics' distances from the point of the menu to each zone but the ruler, in mm.
TEST_F(PictMenuWindow, ZoneDistancesAreShownFromThePointOfTheMenu)
{
    testlib::UiRecorder ui;
    CLstZones zones;
    zones.SetImageSize(640, 480, true, false);
    ASSERT_NE(nullptr, zones.FindRulerObject());
    zones.m_RulerUnit = 1;
    zones.m_RulerLength = 420;
    // Taken from the layer, so the expected texts below follow its scale instead of repeating the
    // calculation.
    const double ratio = zones.GetRulerScale();
    ASSERT_GT(ratio, 0);
    auto arena = std::make_unique<CDrawRect>(CRect{0, 0, 600, 400});
    arena->m_bArena = true;
    arena->SetName("arena");
    zones.AppendZone(std::move(arena));
    auto corner = std::make_unique<CDrawRect>(CRect{100, 100, 200, 200});
    corner->SetName("corner");
    zones.AppendZone(std::move(corner));
    m_picture->m_pZones = &zones;
    m_picture->m_ptContextMenu = {50, 150};

    Send(kPictZoneDistances);
    EXPECT_TRUE(ui.Boxes().empty()) << "not without the debug switch";
    m_host.debug = true;
    Send(kPictZoneDistances);
    ASSERT_EQ(1u, ui.Boxes().size());
    const wxString text = ui.Boxes()[0].text;
    EXPECT_TRUE(text.StartsWith("Point 50 * 150\n\n")) << text;
    EXPECT_TRUE(text.Contains(wxString::Format("Ratio = %.6f mm/pixel\n", ratio))) << text;
    // Inside the arena: 0; 50 pixels left of the corner square.
    EXPECT_TRUE(text.Contains("Distance to 'arena' ( 0 * 0 - 600 * 400 ) = 0.00 mm\n")) << text;
    // The corner's left edge is at x = 100 and the point at x = 50, level with the square, hence
    // 50 pixels. The second pair in the text is width and height, not the far corner (200, 200).
    EXPECT_TRUE(text.Contains(
        wxString::Format("Distance to 'corner' ( 100 * 100 - 100 * 100 ) = %.2f mm\n", 50 * ratio)))
        << text;
    // Three line breaks belong to the heading: two after the point and one after the ratio. The
    // two left over are the arena's and the corner's.
    EXPECT_EQ(2, text.Freq('\n') - 3) << "one line a zone, none for the ruler: " << text;
    m_picture->m_pZones = nullptr;
}

} // namespace
