// A user's road through the protocol editor on the real video, with the display's pointer: New
// protocol, the video chosen, a circular arena and two zones drawn and named, saved, opened again,
// and a test of that protocol analysed with its zones.
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "controls/DialogDriver.h"
#include "controls/MyEdit.h"
#include "controls/Screenshot.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/RecordRows.h"
#include "platform/ui/MenuIds.h"
#include "protocol/ResultProperties.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/ViewSrc.h"
#include "results/ResultCompute.h"
#include "results/ResultTypes.h"
#include "testlib/GuiPump.h"
#include "testlib/RealVideo.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "video/ui/MyPict.h"
#include "zones/DrawObj.h"
#include "zones/ui/DlgZone.h"
#include "zones/ui/DrawObjListCtrl.h"
#include "zones/ui/ViewArena.h"
#include "zones/ui/ViewZones.h"

#include "LangIds.h"
#include "RealVideoRun.h"
#include "SecondApp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <thread>

namespace
{

// Steps run one at a time from a timer, each once its condition holds, in whatever loop runs: a
// step may open a modal window whose loop then runs the next steps. Each action is queued after
// the timer's call, which the toolkit never repeats inside itself.
class Script : public wxTimer
{
public:
    // One entry of the queue. An empty ready counts as met, but act is called without a check and
    // must be set. The text is kept as a bare pointer, so it has to outlive the script, as string
    // literals do.
    struct Step
    {
        const char* what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // The timer ticks every 20 ms from construction on; while the queue is empty a tick does
    // nothing, so steps can be added afterwards.
    Script() { Start(20); }
    void Add(const char* what, std::function<bool()> ready, std::function<void()> act)
    {
        m_steps.push_back({what, std::move(ready), std::move(act)});
    }
    // Waits without blocking the event loop, by means of two steps. The first sets the deadline
    // when its turn comes, not when Pause is called, so the time counts from the end of the steps
    // before it. The second is held back until the deadline has passed. The deadline is shared by
    // pointer because both lambdas outlive this function.
    void Pause(int ms)
    {
        auto until = std::make_shared<std::chrono::steady_clock::time_point>();
        Add(
            "pause", [] { return true; },
            [until, ms] { *until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); });
        Add(
            "pause", [until] { return std::chrono::steady_clock::now() >= *until; }, [] {});
    }
    // An empty queue is not enough: the last action may still be waiting in the application's
    // queue, and it holds a pointer to this script, which must not be destroyed before then.
    bool Done() const { return m_steps.empty() && !m_bActing; }
    // The step that did not come: its condition never held.
    wxString Stuck() const { return m_steps.empty() ? wxString("none") : wxString(m_steps.front().what); }

private:
    // Starts at most one step per tick, strictly in the order added. A condition that does not
    // hold yet is simply tried again at the next tick, with no limit of its own; the limit is in
    // RunScript.
    void Notify() override
    {
        if (m_bActing || m_steps.empty())
            return;
        Step& step = m_steps.front();
        if (step.ready && !step.ready())
            return;
        // Moved out before the pop, because step refers to the front element, which pop_front
        // destroys.
        std::function<void()> act = std::move(step.act);
        m_steps.pop_front();
        // Set before the action is queued, so a tick that comes before the action has begun cannot
        // start the next step ahead of it.
        m_bActing = true;
        wxTheApp->CallAfter(
            [this, act]
            {
                // Cleared before the action, not after it. An action that opens a modal window
                // does not return until that window closes, and the steps that close it run from
                // ticks inside its loop; with the flag still set they would never start and the
                // window would stay open.
                m_bActing = false;
                act();
            });
    }

    std::deque<Step> m_steps;
    bool m_bActing = false;
};

CViewArena& ArenaPage(CDlgProtocol& editor)
{
    // The cast is to a reference, so a page window of another type throws std::bad_cast instead of
    // giving a null pointer.
    return dynamic_cast<CViewArena&>(*editor.GetArenaPage()->GetWindow());
}

// Reads the first column in display order, without the surrounding spaces, so that the rows can be
// compared with plain names.
std::vector<wxString> ZoneRows(CViewZones& zones)
{
    std::vector<wxString> rows;
    for (long row = 0; row < zones.GetList()->GetItemCount(); ++row)
        rows.push_back(zones.GetList()->GetItemText(row).Strip(wxString::both));
    return rows;
}

struct tDrawn
{
    const char* name;
    // Serves twice: as the id of the button to press, and later to tell the circular arena from
    // the rectangular zones.
    int tool;
    // In pixels of the video image, not of the window. For the circle, (93 + 523) / 2 = 308 and
    // (20 + 450) / 2 = 235 give the centre, and (523 - 93) / 2 = 215 the radius.
    CRect rect;
};

// The open field's wall is a circle of radius 215 about (308, 235); two zones inside it, where the
// mouse goes in the first minute.
const tDrawn kDrawn[] = {
    {"Open field", CViewZones::IDC_ELLIPSE, {93, 20, 523, 450}},
    {"Centre", CViewZones::IDC_RECTANGLE, {238, 165, 378, 305}},
    {"East", CViewZones::IDC_RECTANGLE, {400, 200, 490, 320}},
};

class ProtocolRoad : public testing::Test
{
protected:
    ProtocolRoad()
    {
        // Language, unit texts and resource folder are global, and are put in place before the
        // second application and its frame exist.
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        long language = 1033;
        if (wxString wanted; wxGetEnv("MORVENA_SHOT_LANGUAGE", &wanted))
            wanted.ToLong(&language);
        AppCore().m_Language.SetInterfaceLanguage(static_cast<int>(language));
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        m_second = std::make_unique<CSecondApp>();
        m_app = &m_second->App();
        m_frame = &m_second->Frame();
        // Kept for the test to assert on, since gtest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        m_bCreated = m_second->IsCreated();
        m_frame->SetSize(0, 0, 1280, 1000);
    }
    ~ProtocolRoad() override
    {
        // The application goes first, while the temporary file, the recorder and the chosen
        // language are still in place. From here on m_app and m_frame point to nothing.
        m_second.reset();
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    // Goes from image pixel to client point to screen point, the coordinates the pointer simulator
    // takes. The result depends on the picture's present zoom and the window's place, so the steps
    // compute it when they run and not when they are added.
    wxPoint OnScreen(CMyPict& picture, int x, int y) const
    {
        return picture.ClientToScreen(picture.ImageToClient(cv::Point(x, y)));
    }
    static wxPoint CentreOf(wxWindow* window)
    {
        return window->ClientToScreen(wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
    }
    // The tool pressed with the pointer, the zone dragged on the picture, and its properties
    // named and accepted.
    void DrawZone(Script& script, const tDrawn& zone)
    {
        // Nothing moves yet: this only queues steps. They read m_editor when they run, as it is
        // still null while the first script is being filled, and they hold their own copy of the
        // zone.
        script.Add(
            "tool button", [] { return true; },
            [this, zone]
            { m_sim.MouseMove(CentreOf(ArenaPage(*m_editor).GetZonesPage()->GetButton(zone.tool))); });
        script.Pause(80);
        script.Add(
            "tool click", [] { return true; }, [this] { m_sim.MouseClick(); });
        script.Pause(120);
        script.Add(
            "press", [] { return true; },
            [this, zone]
            {
                m_sim.MouseMove(OnScreen(*m_editor->GetPicture(), zone.rect.left, zone.rect.top));
                m_sim.MouseDown();
            });
        script.Pause(80);
        // The drag goes in quarters, so the picture receives a series of moves and not one jump.
        // For East, x goes from 400 to 422, 445, 467 and 490: the division rounds down on the way,
        // but the fourth step lands exactly on the corner.
        for (int step = 1; step <= 4; ++step)
        {
            script.Add(
                "drag", [] { return true; },
                [this, zone, step]
                {
                    const int x = zone.rect.left + (zone.rect.right - zone.rect.left) * step / 4;
                    const int y = zone.rect.top + (zone.rect.bottom - zone.rect.top) * step / 4;
                    m_sim.MouseMove(OnScreen(*m_editor->GetPicture(), x, y));
                });
            script.Pause(60);
        }
        script.Add(
            "release", [] { return true; }, [this] { m_sim.MouseUp(); });
        // Releasing the button should open the properties dialog. This step waits until it is
        // shown, whichever event loop is running by then.
        script.Add(
            "zone properties", [] { return FindShown<CDlgZone>() != nullptr; },
            [this, zone]
            {
                CDlgZone* dialog = FindShown<CDlgZone>();
                dialog->GetNameEdit()->SetValue(zone.name);
                if (zone.tool == CViewZones::IDC_ELLIPSE)
                    SaveScreenshot(dialog, "road-zone-dialog");
                // Records what the dialog proposed, before it is accepted and without touching the
                // box; the test later compares the three values in drawing order.
                m_arenaTicked.push_back(dialog->GetArenaBox()->GetValue());
                dialog->Accept();
            });
        // The dialog must be gone before the next zone starts, or the next zone's clicks would
        // meet it and its properties step could find this old one.
        script.Add(
            "zone listed", [] { return FindShown<CDlgZone>() == nullptr; }, [] {});
        script.Pause(150);
    }
    // The 60 seconds cover what remains of the script, not each step. A timeout is reported with
    // the name of the step at the front of the queue, and the test goes on to its other checks.
    void RunScript(Script& script)
    {
        const bool done = testlib::PumpUntil([&] { return script.Done(); }, std::chrono::seconds(60));
        EXPECT_TRUE(done) << "stuck at: " << script.Stuck();
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"open field.mvdb"};
    std::unique_ptr<CSecondApp> m_second;
    CMorvenaApp* m_app = nullptr;
    CMainFrame* m_frame = nullptr;
    bool m_bCreated = false;
    // Good only while the editor is open; the first step of each script looks it up again.
    CDlgProtocol* m_editor = nullptr;
    wxUIActionSimulator m_sim;
    std::vector<bool> m_arenaTicked;
};

TEST_F(ProtocolRoad, ArenaAndZonesDrawnOnTheVideoAreSavedReopenedAndAnalysed)
{
    const std::filesystem::path shared = testlib::SharedDataFile("open-field-mouse.mp4");
    if (!std::filesystem::exists(shared))
        GTEST_SKIP() << "open-field-mouse.mp4 is not here";
    ASSERT_TRUE(m_bCreated);
    // The experiment works on a copy beside its own file, so the shared video is left alone.
    const std::filesystem::path video = m_file.Dir().Path() / "open-field-mouse.mp4";
    std::filesystem::copy_file(shared, video);
    const wxString videoPath = wxString::FromUTF8(video.string());
    ASSERT_TRUE(m_app->OpenExperimentFile(m_file.Path(), false));
    ASSERT_TRUE(m_app->Experiment().FinishWorkingCopy());
    // As the program binds them at its start.
    m_app->ProtocolCommands().InstallPages(*m_frame);
    m_frame->SetCommandAreas(m_app->CommandAreas());
    m_app->TestCommands().InstallPages(*m_frame);

    // New protocol, its name, the video chosen through the file dialog, the three shapes, the
    // ruler's length (325 mm, about the video's 1.05 mm a pixel) and OK.
    {
        Script script;
        script.Add(
            "the editor", [] { return FindShown<CDlgProtocol>() != nullptr; },
            [this]
            {
                m_editor = FindShown<CDlgProtocol>();
                m_editor->SetSize(0, 0, 1260, 900);
                m_editor->Raise();
                m_editor->GetParamsPage()->GetNameEdit()->SetValue("Open field");
                Click(m_editor->FindWindow(IDOK));
            });
        // OK moves the editor from one page to the next and, on the arenas page, finishes it. Each
        // step therefore waits for the page to have changed before it touches the controls there.
        script.Add(
            "the source page", [this] { return m_editor->GetCurrentPage() == CDlgProtocol::kPageSource; },
            [this, videoPath]
            {
                CViewSrc& source = *m_editor->GetSourcePage();
                source.GetFileRadio()->SetValue(true);
                // wxRadioButton sends no event when its value is set from code, so the handler is
                // called by hand to follow the choice.
                source.OnSourceKind(false);
                // The answer is queued before the click, because the file dialog asks for it
                // during that click.
                m_ui.QueueOpenPath(videoPath);
                Click(source.FindWindow(CViewSrc::IDC_SELECT));
            });
        script.Add(
            "the video open", [this] { return m_editor->GetEngine().IsOpened(); },
            [this]
            {
                SaveScreenshot(m_editor, "road-source");
                Click(m_editor->FindWindow(IDOK));
            });
        script.Add(
            "the arenas page", [this] { return m_editor->GetCurrentPage() == CDlgProtocol::kPageArenas; },
            [] {});
        // Gives the page time to settle at its size, since the pointer positions of the drawing
        // steps depend on the picture's zoom.
        script.Pause(300);
        for (const tDrawn& zone : kDrawn)
            DrawZone(script, zone);
        script.Add(
            "ruler and OK", [] { return true; },
            [this]
            {
                CViewZones& zones = *ArenaPage(*m_editor).GetZonesPage();
                zones.GetRulerUnitList()->SetSelection(1);
                zones.GetRulerEdit()->SetValue("325");
                SaveScreenshot(m_editor, "road-arenas-drawn");
                Click(m_editor->FindWindow(IDOK));
            });
        // The script is complete before the command is sent: if the editor runs modally, this call
        // does not return until the steps have closed it, and RunScript then finds little or
        // nothing left to wait for.
        wxCommandEvent command(wxEVT_MENU, ID_BT_RIBB_EXP_ADD_PROTOCOLE);
        m_frame->ProcessWindowEvent(command);
        RunScript(script);
    }
    // The streamed text is evaluated only when the expectation fails, that is when there is a box,
    // so front() is never called on an empty list.
    EXPECT_TRUE(m_ui.Boxes().empty()) << m_ui.Boxes().front().text;
    EXPECT_EQ((std::vector<bool>{true, false, false}), m_arenaTicked) << "the first zone is the arena";
    ASSERT_EQ(1u, m_app->Experiment().Protocols().size());
    const CProtocol& saved = *m_app->Experiment().Protocols()[0];
    EXPECT_EQ("Open field", saved.m_Name);
    // The scale is real length over pixels: 325 / 310, about 1.048 mm a pixel. The test types the
    // length but never draws the ruler, so the 310 pixels come from the editor.
    EXPECT_NEAR(325.0 / 310, saved.m_Zones.GetRulerScale(), 1e-9) << "the ruler is 310 pixels long";
    for (const tDrawn& zone : kDrawn)
    {
        SCOPED_TRACE(zone.name);
        const CDrawObj* found = nullptr;
        for (const auto& z : saved.m_Zones.GetZones())
            if (z->m_Name == zone.name)
                found = z.get();
        // Stops here if no zone has the name, since the pointer is followed just below.
        ASSERT_NE(nullptr, found);
        // The pointer lands on the picture's pixels, which the fitted zoom rounds.
        const CRect r = found->m_Position.Normalized();
        EXPECT_NEAR(zone.rect.left, r.left, 2);
        EXPECT_NEAR(zone.rect.top, r.top, 2);
        EXPECT_NEAR(zone.rect.right, r.right, 2);
        EXPECT_NEAR(zone.rect.bottom, r.bottom, 2);
        EXPECT_EQ(zone.tool == CViewZones::IDC_ELLIPSE, found->IsArena());
    }
    // Copied because saved refers to an object inside the application's experiment, which is
    // closed before the id is used for the test's row.
    const int idProtocol = saved.m_Id;

    // Edit protocol: the arenas page shows the same zones; Cancel leaves without a question.
    {
        Script script;
        std::vector<wxString> rows;
        script.Add(
            "the editor again", [] { return FindShown<CDlgProtocol>() != nullptr; },
            [this]
            {
                m_editor = FindShown<CDlgProtocol>();
                m_editor->SetSize(0, 0, 1260, 900);
                // Jumps straight to the page, with no need to pass through the name and the source
                // again.
                m_editor->GoToPage(CDlgProtocol::kPageArenas);
            });
        script.Pause(400);
        script.Add(
            "the zones listed", [] { return true; },
            [this, &rows]
            {
                rows = ZoneRows(*ArenaPage(*m_editor).GetZonesPage());
                SaveScreenshot(m_editor, "road-reopened");
                Click(m_editor->FindWindow(IDCANCEL));
            });
        m_ui.Clear();
        m_app->ProtocolCommands().Edit(idProtocol);
        RunScript(script);
        EXPECT_TRUE(m_ui.Boxes().empty());
        // The list is expected to hold the arena first, under its own row text, then the zones in
        // the order drawn, and the ruler as a last row of its own.
        EXPECT_EQ((std::vector<wxString>{CViewZones::ArenaRowText(saved.m_Zones.FindArenaObject()), "Centre",
                                         "East", LangString(IDS_RULER_LINE)}),
                  rows);
    }
    // Saved and closed before the statements below, which write to the same file directly and need
    // the new protocol to be in it.
    ASSERT_TRUE(m_app->Experiment().Save(false));
    m_app->Experiment().Close(true);

    // A test of the protocol on the video, a minute of it, against the video's empty arena.
    ASSERT_NO_FATAL_FAILURE(apptest::StoreVideoAndEmptyArena(m_file.Path(), video));
    const wxString testRow = wxString::Format("insert into Tests(Id, Title, IdProtocol, Source, "
                                              "ParamsDetection) values (1, 'Mouse 1', %d, 1, '%s')",
                                              idProtocol, apptest::kMouseLibraryDetection);
    const wxString minute =
        wxString::Format("update Protocols set MaxDuration=1, MaxTypeDuration=1 where Id=%d", idProtocol);
    wxString error;
    ASSERT_TRUE(testlib::ExecuteSql(
        m_file.Path(), {testRow.utf8_str(), minute.utf8_str(), "insert into TestsPoints(Id) values (1)"},
        &error))
        << error;

    // A separate experiment object reads everything back from the file, so the analysis uses the
    // zones as stored and not those left in the editor's memory.
    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(m_file.Path(), false));
    ASSERT_TRUE(experiment.FinishWorkingCopy());
    // An ASSERT that fails inside a helper returns from the helper only; this wrapper makes the
    // test stop as well.
    ASSERT_NO_FATAL_FAILURE(apptest::AnalyseToTheEnd(experiment, 1, m_ui));

    // The time in each zone, against the share of positions inside the zone as drawn.
    CTestRecord& test = experiment.m_CurrentTest;
    PrepareTestForResults(experiment, test);
    const tResultContext context = MakeResultContext(experiment, test);
    const int points = test.m_Track.GetPointCount();
    ASSERT_GT(points, 1700);
    // The time between the first and the last point, in seconds; it is the base for the expected
    // times and for the tolerance.
    const double seconds = (TrackMs(test.m_Track.GetPointAt(points - 1)->MilliSec) -
                            TrackMs(test.m_Track.GetPointAt(0)->MilliSec)) /
                           1000.0;
    double inZones = 0;
    for (const tDrawn& zone : kDrawn)
    {
        SCOPED_TRACE(zone.name);
        const CDrawObj* drawn = nullptr;
        for (const auto& z : test.m_Protocol.m_Zones.GetZones())
            if (z->m_Name == zone.name)
                drawn = z.get();
        ASSERT_NE(nullptr, drawn);
        CResultProperties definition;
        definition.m_Type = kResultTimeInZone;
        // The zone's id is written between commas: a zone with id 3 gives ",3,".
        definition.m_Selection = wxString::Format(",%d,", drawn->GetId());
        std::vector<double> values;
        wxString text;
        // Checked before values[0] is read further down.
        ASSERT_EQ(1, ComputeTestResult(test, definition, context, values, text));
        int inside = 0;
        for (int i = 0; i < points; ++i)
        {
            const tMyPoint& p = *test.m_Track.GetPointAt(i);
            if (zone.tool == CViewZones::IDC_ELLIPSE)
            {
                // Offsets are divided by the radius, so the wall is at distance 1. The point (523,
                // 235) gives dx = 1 and dy = 0 and still counts as inside, as do points on the
                // edges of the rectangles.
                const double dx = (p.ImgX - 308.0) / 215.0;
                const double dy = (p.ImgY - 235.0) / 215.0;
                inside += dx * dx + dy * dy <= 1.0;
            }
            else
                inside += p.ImgX >= zone.rect.left && p.ImgX <= zone.rect.right && p.ImgY >= zone.rect.top &&
                          p.ImgY <= zone.rect.bottom;
        }
        // Takes each position as an equal share of the time: with 60 seconds, 1800 points and 450
        // of them inside, 15 seconds are expected. The tolerance is then 0.03 * 60 = 1.8 seconds,
        // which leaves room for uneven spacing and for edges drawn a pixel or two off.
        const double expected = seconds * inside / points;
        EXPECT_NEAR(expected, values[0], 0.03 * seconds) << inside << " of " << points;
        if (zone.tool == CViewZones::IDC_RECTANGLE)
        {
            // Without this, a zone never entered would pass the comparison above with zero on both
            // sides.
            EXPECT_GT(values[0], 0.5) << "the mouse visits every zone within the minute";
            inZones += values[0];
        }
    }
    // The two rectangles do not overlap, as Centre ends at x = 378 and East begins at 400, so
    // their times must add up to less than the whole. The arena is left out of the sum because it
    // contains both.
    EXPECT_LT(inZones, seconds);
    experiment.CurrentTest().View() = {};
    // This experiment belongs to the test and not to the application that the fixture tears down,
    // so it is closed here.
    experiment.Document().SetModifiedFlag(false);
    experiment.Close(true);
}

} // namespace
