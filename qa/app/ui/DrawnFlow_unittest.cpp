// Flows drawn with the display's pointer on the protocol editor's tracking page, saved, opened
// again, and run: a start of tracking 30 s into the real video, and a chain of two events through
// an action.
#include "RealVideoRun.h"

#include "controls/MyEdit.h"
#include "controls/Screenshot.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLLineSegment.h"
#include "diagram/ui/UMLEditor.h"
#include "experiment/Experiment.h"
#include "experiment/RecordRows.h"
#include "protocol/ProtocolFlowRunner.h"
#include "protocol/ui/DlgEvent.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/ViewEvent.h"
#include "testlib/EngineRun.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "video/VideoEngine.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace
{

// The start node alone, where a new flow is drawn from.
const char* const kStartOnly = "uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0,1;";

// The pointer on the flow editor of an open protocol editor, in the editor's own units (zoom 1,
// not scrolled: a client pixel is a unit).
class FlowPointer
{
public:
    explicit FlowPointer(CDlgProtocol& editor)
    {
        // As a click on the page list goes there; an editor opened again opens on it.
        if (editor.GetCurrentPage() != CDlgProtocol::kPageFlow)
        {
            EXPECT_TRUE(editor.GoToPage(CDlgProtocol::kPageFlow));
        }
        m_pPage = dynamic_cast<CViewEvent*>(editor.GetPage(CDlgProtocol::kPageFlow));
        editor.Raise();
        Settle();
    }
    CViewEvent& Page() const { return *m_pPage; }
    CUMLEntityContainer& Nodes() const { return *m_pPage->GetContainer(); }

    void Settle(int rounds = 8)
    {
        for (int i = 0; i < rounds; ++i)
        {
            wxYield();
            wxMilliSleep(10);
        }
    }
    void MoveTo(int x, int y)
    {
        m_sim.MouseMove(m_pPage->GetEditor()->ClientToScreen(wxPoint(x, y)));
        Settle();
    }
    void Drag(wxPoint from, wxPoint to)
    {
        // A press soon after another near it would be a double click.
        wxMilliSleep(600);
        MoveTo(from.x, from.y);
        m_sim.MouseDown();
        Settle();
        MoveTo((from.x + to.x) / 2, (from.y + to.y) / 2);
        MoveTo(to.x, to.y);
        m_sim.MouseUp();
        Settle();
    }
    void DoubleClick(int x, int y)
    {
        wxMilliSleep(600);
        MoveTo(x, y);
        m_sim.MouseDblClick();
        Settle();
    }
    void ClickWindow(wxWindow* window)
    {
        ASSERT_NE(nullptr, window);
        m_sim.MouseMove(
            window->ClientToScreen(wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2)));
        Settle();
        m_sim.MouseClick();
        Settle();
    }
    void Tool(int id) { ClickWindow(m_pPage->FindWindow(id)); }

    // A node drawn out with its tool: the object the drag made.
    CDiagramEntity* DrawNode(int tool, wxPoint from, wxPoint to)
    {
        const int before = Nodes().GetSize();
        Tool(tool);
        Drag(from, to);
        return Nodes().GetSize() == before + 1 ? Nodes().GetAt(before) : nullptr;
    }
    // A link dragged from one node's side to another's.
    void DrawLink(wxPoint from, wxPoint to)
    {
        Tool(CViewEvent::IDC_ADD_LINK);
        Drag(from, to);
        Tool(CViewEvent::IDC_SELECT);
    }

    // The event dialog of the node there, as a double click opens it.
    CDlgEvent* OpenEvent(int x, int y)
    {
        Tool(CViewEvent::IDC_SELECT);
        DoubleClick(x, y);
        CDlgEvent* found = nullptr;
        testlib::PumpUntil(
            [&]
            {
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* dialog = dynamic_cast<CDlgEvent*>(window); dialog && dialog->IsShown())
                        found = dialog;
                return found != nullptr;
            });
        return found;
    }

private:
    CViewEvent* m_pPage = nullptr;
    wxUIActionSimulator m_sim;
};

// The links' start and end nodes as the flow ids of the nodes, one pair per link.
std::vector<std::pair<int, int>> Links(CUMLEntityContainer& nodes)
{
    std::vector<std::pair<int, int>> links;
    for (int i = 0; i < nodes.GetSize(); ++i)
        if (auto* segment = dynamic_cast<CUMLLineSegment*>(nodes.GetAt(i)))
            if (nodes.GetFirstSegment(segment) == segment)
            {
                const CUMLEntity* start = nodes.GetStartNode(segment);
                const CUMLEntity* end = nodes.GetEndNode(nodes.GetLastSegment(segment));
                links.emplace_back(start ? start->GetFlowId() : 0, end ? end->GetFlowId() : 0);
            }
    std::sort(links.begin(), links.end());
    return links;
}

wxString StoredDiagram(const wxString& path)
{
    SQLite::Database db;
    EXPECT_EQ(SQLITE_OK, db.Open(path));
    const SQLite::TablePtr rows = db.Query("select Diagram from Protocols where Id=1");
    return rows.MoveFirst() ? rows->GetString("Diagram") : wxString();
}

class DrawnFlow : public testing::Test
{
protected:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        long language = 1033;
        if (wxString wanted; wxGetEnv("MORVENA_SHOT_LANGUAGE", &wanted))
            wanted.ToLong(&language);
        AppCore().m_Language.SetInterfaceLanguage(static_cast<int>(language));
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    }
    // Protocol 1 on the real video's picture, its arena the open field's wall, its flow kStartOnly.
    void StoreProtocol()
    {
        const wxString protocol =
            wxString::Format("insert into Protocols(Id, Name, Width, Height, Diagram, MaxDuration, "
                             "MaxTypeDuration, RulerLength, "
                             "RulerUnit) values (1, 'Delayed start', 640, 480, '%s', -1, 1, 420, 1)",
                             kStartOnly);
        wxString error;
        ASSERT_TRUE(testlib::ExecuteSql(
            m_file.Path(),
            {protocol.utf8_str(),
             "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
             "(1, 1, 'arena', 1, 2, '93;20;523;450'), (2, 1, 'ruler', 0, 4, '108;235;508;235')"},
            &error))
            << error;
    }
    void OpenExperiment()
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
    }
    std::unique_ptr<CDlgProtocol> OpenEditor()
    {
        auto editor = std::make_unique<CDlgProtocol>(nullptr, m_experiment, 1);
        editor->SetSize(0, 0, 1200, 860);
        editor->Show();
        return editor;
    }
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"drawn flow.mvdb"};
    CExperiment m_experiment;
};

TEST_F(DrawnFlow, TrackingStartedAfterThirtySecondsIsSavedOpenedAgainAndStartsAtThirtyOnTheRealVideo)
{
    const std::filesystem::path video = testlib::SharedDataFile("open-field-mouse.mp4");
    if (!std::filesystem::exists(video))
        GTEST_SKIP() << "open-field-mouse.mp4 is not here";
    const wxString testRow = wxString::Format(
        "insert into Tests(Id, Title, IdProtocol, Source, ParamsDetection) values (1, 'Mouse 1', 1, 1, '%s')",
        apptest::kMouseLibraryDetection);
    ASSERT_NO_FATAL_FAILURE(StoreProtocol());
    // The video before the test: storing a video releases the tests its record does not link.
    ASSERT_NO_FATAL_FAILURE(apptest::StoreVideoAndEmptyArena(m_file.Path(), video));
    ASSERT_TRUE(
        testlib::ExecuteSql(m_file.Path(), {testRow.utf8_str(), "insert into TestsPoints(Id) values (1)"}));
    ASSERT_NO_FATAL_FAILURE(OpenExperiment());

    platform::PixelRect eventRect;
    platform::PixelRect actionRect;
    {
        auto editor = OpenEditor();
        FlowPointer pointer(*editor);
        // The event right of the start node, the action below it; each on the grid.
        CDiagramEntity* event = pointer.DrawNode(CViewEvent::IDC_ADD_EVENT, {192, 96}, {352, 192});
        ASSERT_NE(nullptr, dynamic_cast<CUMLEntityEvent*>(event));
        CDiagramEntity* action = pointer.DrawNode(CViewEvent::IDC_ADD_ACTION, {192, 280}, {352, 360});
        ASSERT_NE(nullptr, dynamic_cast<CUMLEntityAction*>(action));
        eventRect = event->GetRect();
        actionRect = action->GetRect();
        EXPECT_EQ((platform::PixelRect{192, 96, 352, 192}), eventRect);
        // Start's right side to the event's left, the event's bottom to the action's top.
        pointer.DrawLink({82, 136}, {192, 136});
        pointer.DrawLink({272, 192}, {272, 280});
        // The start node has no flow id.
        const int start = -1;
        const int eventId = dynamic_cast<CUMLEntity*>(event)->GetFlowId();
        const int actionId = dynamic_cast<CUMLEntity*>(action)->GetFlowId();
        ASSERT_EQ((std::vector<std::pair<int, int>>{{start, eventId}, {eventId, actionId}}),
                  Links(pointer.Nodes()));

        CDlgEvent* dialog = pointer.OpenEvent(272, 144);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(event, dialog->GetEntity());
        dialog->GetTrigger()->SetSelection(1);
        dialog->ShowControlsOfType();
        dialog->GetUnit()->SetSelection(2);
        dialog->OnUnitChanged();
        dialog->GetDuration()->SetValue("30");
        pointer.Settle();
        SaveScreenScreenshot("drawn-flow-event");
        pointer.ClickWindow(dialog->FindWindow(IDOK));
        ASSERT_TRUE(testlib::PumpUntil([dialog] { return !dialog->IsShown(); }));
        pointer.Settle();
        SaveScreenshot(editor.get(), "drawn-flow");
        ASSERT_TRUE(editor->TransferDataFromWindow());
        editor->Destroy();
    }

    // The experiment's copy and the file: one event 30 s after the start, whose action starts tracking.
    const CProtocol& saved = *m_experiment.FindProtocol(1);
    ASSERT_EQ(1u, saved.m_Events.size());
    const CMyEvent& delay = *saved.m_Events[0];
    EXPECT_EQ(EventTrigger::AfterDuration, delay.m_Type);
    EXPECT_EQ(30, delay.m_Duration);
    EXPECT_EQ(2, delay.m_DurationUnit);
    EXPECT_EQ(-1, delay.m_IdPrevious);
    ASSERT_EQ(1u, saved.m_Actions.size());
    EXPECT_EQ(0, saved.m_Actions[0]->m_Kind);
    EXPECT_EQ(delay.m_Id, saved.m_Actions[0]->m_IdEvent);
    const wxString diagram = StoredDiagram(m_experiment.GetWorkingPath());
    EXPECT_EQ(saved.m_Diagram, diagram);

    // Opened again, the page draws the stored flow, its nodes where they were drawn.
    {
        auto editor = OpenEditor();
        FlowPointer pointer(*editor);
        EXPECT_EQ(diagram, pointer.Nodes().GetDiagramText());
        std::vector<platform::PixelRect> rects;
        for (int i = 0; i < pointer.Nodes().GetSize(); ++i)
            if (dynamic_cast<CUMLEntityEvent*>(pointer.Nodes().GetAt(i)) ||
                dynamic_cast<CUMLEntityAction*>(pointer.Nodes().GetAt(i)))
                rects.push_back(pointer.Nodes().GetAt(i)->GetRect());
        EXPECT_EQ((std::vector<platform::PixelRect>{eventRect, actionRect}), rects);
        EXPECT_EQ(2u, Links(pointer.Nodes()).size());
        editor->Destroy();
    }

    // A synchronous run of a synthetic video at 25 images a second: frame 750 is the first tracked.
    {
        const testlib::SyntheticVideoSpec spec = testlib::WideCircleSpec(775);
        const testlib::SyntheticVideo synthetic(spec);
        testlib::TempDir dir;
        const auto path = dir.File("delay.avi");
        synthetic.Write(path, testlib::VideoFormat::MjpgAvi);
        CVideoEngine engine;
        ASSERT_TRUE(testlib::OpenInEngine(engine, path));
        CLstZones layer;
        testlib::AddArenaZone(layer, spec.width, spec.height, {60, 20, 260, 220}, false);
        testlib::SetEngineDetection(engine, layer, testlib::DarkAnimalParams());
        CProtocolFlowRunner flow(saved);
        testlib::AnalyseFromStart(engine, flow, {"delay", false});
        const std::vector<tMyPoint> track = testlib::RunSamples(engine);
        ASSERT_EQ(25u, track.size());
        EXPECT_EQ(30000, track[0].MilliSec);
        EXPECT_EQ(750, track[0].NumFrame);
    }

    // The real video at 30 images a second: frame 900 is the first tracked, at 30,000 ms.
    ASSERT_NO_FATAL_FAILURE(apptest::AnalyseToTheEnd(m_experiment, 1, m_ui));
    const CTestRecord& test = m_experiment.m_CurrentTest;
    ASSERT_GT(test.m_Track.GetPointCount(), 0);
    EXPECT_EQ(30000, test.m_Track.GetPointAt(0)->MilliSec);
    EXPECT_EQ(900, test.m_Track.GetPointAt(0)->NumFrame);
    const int frames = test.CountAnalysedFrames(false);
    EXPECT_NEAR(10000 - 900, frames, 2);
    EXPECT_GE(test.m_Track.GetPointCount() * 100, frames * 99);
}

TEST_F(DrawnFlow, AnEventAfterAnActionFollowsTheEventBeforeTheAction)
{
    ASSERT_NO_FATAL_FAILURE(StoreProtocol());
    ASSERT_NO_FATAL_FAILURE(OpenExperiment());
    auto editor = OpenEditor();
    FlowPointer pointer(*editor);
    // start -> A -> X -> B, left to right.
    CDiagramEntity* a = pointer.DrawNode(CViewEvent::IDC_ADD_EVENT, {192, 96}, {352, 192});
    CDiagramEntity* x = pointer.DrawNode(CViewEvent::IDC_ADD_ACTION, {192, 280}, {352, 360});
    CDiagramEntity* b = pointer.DrawNode(CViewEvent::IDC_ADD_EVENT, {480, 280}, {640, 376});
    ASSERT_TRUE(a && x && b);
    pointer.DrawLink({82, 136}, {192, 136});
    pointer.DrawLink({272, 192}, {272, 280});
    pointer.DrawLink({352, 320}, {480, 320});
    const int idA = dynamic_cast<CUMLEntity*>(a)->GetFlowId();
    const int idX = dynamic_cast<CUMLEntity*>(x)->GetFlowId();
    const int idB = dynamic_cast<CUMLEntity*>(b)->GetFlowId();
    ASSERT_EQ((std::vector<std::pair<int, int>>{{-1, idA}, {idA, idX}, {idX, idB}}), Links(pointer.Nodes()));
    SaveScreenshot(editor.get(), "drawn-flow-chain");
    ASSERT_TRUE(editor->TransferDataFromWindow());
    editor->Destroy();

    // Read back from the file.
    ASSERT_TRUE(m_experiment.Save(false));
    m_experiment.Close(true);
    ASSERT_NO_FATAL_FAILURE(OpenExperiment());
    const CProtocol& saved = *m_experiment.FindProtocol(1);
    ASSERT_EQ(2u, saved.m_Events.size());
    std::map<int, int> previous;
    for (const auto& event : saved.m_Events)
        previous[event->m_Id] = event->m_IdPrevious;
    EXPECT_EQ((std::map<int, int>{{idA, -1}, {idB, idA}}), previous);
    ASSERT_EQ(1u, saved.m_Actions.size());
    EXPECT_EQ(idA, saved.m_Actions[0]->m_IdEvent);
}

} // namespace
