// The current-test pane's arena and movable-zone modes: what each switch turns on and off, the
// moves kept by OK, dropped by No, kept on screen when the file cannot be written, and a zone's
// position saved under the name typed in the naming dialog.
#include "app/ui/PaneTest.h"

#include "DialogDriver.h"
#include "LangIds.h"
#include "Screenshot.h"
#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "detect/ui/DetectionDialogs.h"
#include "experiment/Experiment.h"
#include "protocol/ui/ExperimentHost.h"
#include "protocol/ui/ViewAdjustArena.h"
#include "protocol/ui/ViewAdjustZones.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "zones/AdjustArena.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace
{

// A test of a 640 x 480 video whose protocol has the arena (20, 40)-(620, 460) and a movable zone
// "Object" (id 3) at (100, 100): the pane beside the picture that shows it.
class PaneAdjust : public testing::Test
{
protected:
    // Writes the rows first, opens the experiment on them, then sets the host before the pane and
    // the picture are made. The pane and the picture are siblings in one frame and meet through
    // the hooks and the host.
    void SetUp() override
    {
        wxString language;
        AppCore().m_Language.SetInterfaceLanguage(
            wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036" ? 1036 : 1033);
        wxString error;
        // Points of a rectangle are left;top;right;bottom. Zone 3 alone is given bMovable, and the
        // video's path is one the fixture does not create, so the tests work without decoded
        // frames.
        ASSERT_TRUE(testlib::ExecuteSql(
            m_file.Path(),
            {"insert into Protocols(Id, Name, Width, Height, RulerLength, RulerUnit) "
             "values (1, 'Open field', 640, 480, 100, 1)",
             "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
             "(1, 1, 'arena', 1, 2, '20;40;620;460'), (2, 1, 'ruler', 0, 4, '100;300;300;300')",
             "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points, bMovable) values "
             "(3, 1, 'Object', 0, 2, '100;100;140;140', 1)",
             "insert into Videos(Id, Name, File, DateAcq, NbFrames, Width, Height) values "
             "(1, 'v', '/nowhere/v.mp4', 1700000000, 50, 640, 480)",
             "insert into Tests(Id, Title, IdProtocol, Source) values (1, 'Mouse 1', 1, 1)"},
            &error))
            << error;
        OpenAt(1);
        m_host.m_pExperiment = &m_experiment;
        SetPictHost(&m_host);

        m_hooks.m_setEditState = [this](int state) { m_states.push_back(state); };
        // The hooks read the members when they are called, not now. The pane can therefore be
        // built before the picture exists, and a test can put an engine in m_pEngine later.
        m_hooks.m_picture = [this] { return m_pict; };
        m_hooks.m_engine = [this] { return m_pEngine; };
        m_frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(1060, 720));
        m_pane = new CPaneTest(m_frame, &m_experiment, m_hooks);
        m_pict = new CMyPict(m_frame, wxID_ANY);
        // A blank image of the protocol's 640 x 480 stands in for the video frame.
        m_pict->SetBlankImage(wxString(), 1, 640, 480);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(m_pane, 0, wxEXPAND);
        row->Add(m_pict, 1, wxEXPAND);
        m_pane->SetMinSize(wxSize(400, -1));
        m_frame->SetSizer(row);
        m_frame->Show();
        m_frame->Layout();
        // A window may need several turns of the event loop to appear, so events are pumped until
        // it is on screen, and the pane is filled after that.
        testlib::PumpUntil([this] { return m_frame->IsShownOnScreen(); });
        m_pane->Rebuild();
    }
    void TearDown() override
    {
        // Back to plain display first, as a test may end with an adjusting mode still on. The host
        // is cleared after the frame is gone, because the picture uses it as long as it lives.
        m_pict->SetMode(kPictDisplay, nullptr, true);
        testlib::DestroyNow(m_frame);
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        SetPictHost(nullptr);
        // The flag is cleared so that the document no longer counts as modified when it is closed.
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
    void OpenAt(int test)
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_experiment.SetCurrentTest(test);
    }
    // Saved, closed and opened again on the same test.
    void Reopen()
    {
        // The save has to come before the flag is cleared and the document closed. What a test
        // reads after this comes from the file, not from zones still moved in memory.
        ASSERT_TRUE(m_experiment.Save(false));
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
        OpenAt(1);
    }
    // Where the test puts a zone of its protocol in its video, after its stored adjustment.
    CRect StoredPlace(int idZone)
    {
        // The adjustment is applied to a copy of the protocol's zones, so asking for a place does
        // not move the test's own zones. The tests call this after Reopen(), when the zones are as
        // the file gives them: a protocol left of 20 with a stored move of 10 gives 30.
        CTestRecord& test = m_experiment.m_CurrentTest;
        CLstZones layer;
        layer.CopyFrom(test.m_Protocol.m_Zones);
        test.UpdateArenaAdjustment(m_experiment);
        test.m_EffectiveAdjust.ApplyToZones(layer, true);
        // The id has to be that of a zone in the protocol, here 1 or 3, as the pointer is used
        // directly.
        return layer.FindObjectById(idZone)->m_Position.Normalized();
    }
    CRect ShownPlace(int idZone) const
    {
        // Reads the live zones, which the pages move at once. While a move is not yet accepted
        // this differs from what the file holds.
        return m_experiment.m_CurrentTest.m_Protocol.m_Zones.FindObjectById(idZone)->m_Position.Normalized();
    }
    // The analysis group's caption: the pane's second caption.
    wxString Caption() const
    {
        // Found by position among the pane's static texts, classes derived from wxStaticText
        // included. A caption added before this one in the pane would shift the index; fewer than
        // two captions give an empty string.
        std::vector<wxString> captions;
        for (wxWindow* child : m_pane->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                captions.push_back(text->GetLabel());
        return captions.size() >= 2 ? captions[1] : wxString();
    }
    wxString Suffix() const { return AppCore().m_Language.GetInterfaceLanguage() == 1036 ? "fr" : "en"; }

    testlib::UiRecorder m_ui;
    // Members are destroyed in reverse order, so the experiment goes before the temporary file it
    // was opened from.
    testlib::TempExperiment m_file{"adjust.mvdb"};
    CExperiment m_experiment;
    ExperimentHost m_host;
    tTestPaneHooks m_hooks;
    wxFrame* m_frame = nullptr;
    CPaneTest* m_pane = nullptr;
    CMyPict* m_pict = nullptr;
    // Null unless a test sets it, so the engine hook normally reports that there is no engine.
    CVideoEngine* m_pEngine = nullptr;
    // What the pane passed to m_setEditState, in order: 1 on entering a mode, 0 on leaving it.
    std::vector<int> m_states;
};

// Goes through one whole stay in the arena mode: enter, move by key and by spin button, try the
// other mode, refuse to leave, then leave without keeping the moves. Each step starts from the
// position the former one left.
TEST_F(PaneAdjust, TheArenaModeShowsItsPageAndNoDropsTheMoves)
{
    m_pane->ShowArenaAdjust(true);
    CViewAdjustArena* page = m_pane->GetArenaView();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(std::vector<int>{1}, m_states);
    EXPECT_TRUE(page->IsShown());
    EXPECT_FALSE(m_pane->GetAnalyse()->IsShown());
    EXPECT_TRUE(Caption().EndsWith(LangString(IDS_ADJUST_ARENA)));
    EXPECT_EQ(kPictArenaAdjust, m_pict->GetMode());
    ASSERT_EQ(1u, m_pict->GetSelection().size());
    EXPECT_TRUE(m_pict->GetSelection()[0]->IsArena());
    // The width counts both edge columns: 620 - 20 + 1 = 601.
    EXPECT_EQ("601", page->GetEdit(CViewAdjustArena::IDC_WIDTH)->GetValue());
    SaveScreenshot(m_frame, "pane-arena-" + Suffix());

    // An arrow typed in the page moves the arena in the picture, and the edits follow.
    PressKey(page->GetEdit(CViewAdjustArena::IDC_LEFT), WXK_RIGHT);
    EXPECT_EQ(21, ShownPlace(1).left);
    EXPECT_EQ("21", page->GetEdit(CViewAdjustArena::IDC_LEFT)->GetValue());
    // Four more steps after the key's one: 21 + 4 = 25. The other zones go with the arena, so zone
    // 3 has moved by the same 5, from 100 to 105.
    for (int i = 0; i < 4; ++i)
        page->Spin(CViewAdjustArena::IDC_SPIN_LEFT, 1);
    EXPECT_EQ(25, ShownPlace(1).left);
    EXPECT_EQ(105, ShownPlace(3).left);

    // A second switch while one is on changes nothing.
    m_pane->ShowZonesAdjust(true);
    EXPECT_FALSE(m_pane->IsZonesAdjustShown());

    // Leaving the window: Cancel stays in the mode with its moves.
    m_ui.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(m_pane->EndEditing(true));
    EXPECT_TRUE(m_pane->IsArenaAdjustShown());
    EXPECT_EQ(25, ShownPlace(1).left);

    m_ui.QueueAnswer(IDNO);
    // IDCANCEL is here the id of the page's own button. The question it raises gets the IDNO
    // queued above, which drops the moves.
    Click(page->FindWindow(IDCANCEL));
    EXPECT_FALSE(m_pane->IsArenaAdjustShown());
    // Just one 0 after the 1: the refused switch and the cancelled leave reported no change of
    // state.
    EXPECT_EQ((std::vector<int>{1, 0}), m_states);
    EXPECT_EQ(kPictDisplay, m_pict->GetMode());
    EXPECT_TRUE(m_pict->GetSelection().empty());
    EXPECT_TRUE(m_pane->GetAnalyse()->IsShown());
    EXPECT_FALSE(page->IsShown());
    EXPECT_TRUE(Caption().EndsWith(LangString(IDS_ANALYSIS)));
    EXPECT_EQ((CRect{20, 40, 620, 460}), ShownPlace(1));
    EXPECT_EQ(100, ShownPlace(3).left);
    // The zones in memory are back already; reopening shows that the moves did not reach the file
    // either.
    Reopen();
    EXPECT_EQ((CRect{20, 40, 620, 460}), StoredPlace(1));
}

// The arena is sent to the engine on a move in both cases, while the detection settings go with it
// just for a test without an analysis date. Dropping the moves follows the same rule.
TEST_F(PaneAdjust, AMovedArenaGivesTheEngineTheDetectionOfATestNotYetAnalysed)
{
    CVideoEngine engine;
    m_pEngine = &engine;
    CTestRecord& test = m_experiment.m_CurrentTest;
    // The mode and the value 77 together are what the check called reloaded looks for in the
    // engine.
    test.m_ParamsDetection.m_nMode = DetectionMode::Grey;
    test.m_ParamsDetection.m_nGrayMax = 77;
    struct Case
    {
        const char* what;
        std::int64_t analysed;
        bool reloaded;
    };
    // An analysed test shows its stored track: the engine keeps what it has.
    for (const Case& c : {Case{"acquired", 0, true}, Case{"analysed", 1700000500, false}})
    {
        SCOPED_TRACE(c.what);
        test.m_DateAnalyse = c.analysed;
        m_pane->ShowArenaAdjust(true);
        CViewAdjustArena* page = m_pane->GetArenaView();
        // Settings left by something else, a preview of other settings say.
        const auto reloaded = [&engine]
        { return engine.Detection().m_nMode == DetectionMode::Grey && engine.Detection().m_nGrayMax == 77; };
        // Replaces the engine's settings before the move, so that finding the test's own
        // afterwards proves the move loaded them.
        engine.SetDetectionParams(nullptr, tAnimalArea());
        page->Spin(CViewAdjustArena::IDC_SPIN_LEFT, 1);
        EXPECT_EQ(c.reloaded, reloaded());
        // Holds for the analysed test too: its settings stay out of the engine but the arena does
        // not.
        EXPECT_EQ(ShownPlace(1).left, engine.Detection().m_rcArena.left);

        // The moves dropped: the stored arena, and the test's settings again.
        engine.SetDetectionParams(nullptr, tAnimalArea());
        m_ui.QueueAnswer(IDNO);
        Click(page->FindWindow(IDCANCEL));
        EXPECT_FALSE(m_pane->IsArenaAdjustShown());
        EXPECT_EQ(c.reloaded, reloaded());
        EXPECT_EQ(20, engine.Detection().m_rcArena.left);
    }
    // The engine is a local of this test, so the hook must stop handing out its address before
    // TearDown runs.
    m_pEngine = nullptr;
}

TEST_F(PaneAdjust, AnArenaThatCannotBeWrittenStaysMovedUntilTheFileIsFree)
{
    m_pane->ShowArenaAdjust(true);
    CViewAdjustArena* page = m_pane->GetArenaView();
    for (int i = 0; i < 10; ++i)
        page->Spin(CViewAdjustArena::IDC_SPIN_LEFT, 1);
    // Kept as text to compare after the failed write, which must leave the stored adjustment as it
    // was.
    const wxString before = m_experiment.m_CurrentTest.m_StoredAdjust.ToText();
    {
        SQLite::Database other;
        ASSERT_EQ(SQLITE_OK, other.Open(m_experiment.GetWorkingPath()));
        // An exclusive transaction on a second connection to the working copy keeps the
        // experiment's own connection from writing until the ROLLBACK.
        ASSERT_EQ(SQLITE_OK, other.Execute("BEGIN EXCLUSIVE"));
        // Cleared here so that the count below covers just the box raised by this click.
        m_ui.Clear();
        Click(page->FindWindow(IDOK));
        // Said, and nothing lost: the mode, the edits and the arena on screen stay.
        EXPECT_EQ(1u, m_ui.Boxes().size());
        EXPECT_TRUE(m_pane->IsArenaAdjustShown());
        EXPECT_EQ("30", page->GetEdit(CViewAdjustArena::IDC_LEFT)->GetValue());
        EXPECT_EQ(30, ShownPlace(1).left);
        EXPECT_EQ(before, m_experiment.m_CurrentTest.m_StoredAdjust.ToText());
        other.Execute("ROLLBACK");
    }
    // The same button on the same page, without any new move: the ten steps were kept, so they can
    // be written now.
    Click(page->FindWindow(IDOK));
    EXPECT_FALSE(m_pane->IsArenaAdjustShown());
    EXPECT_EQ((std::vector<int>{1, 0}), m_states);
    Reopen();
    // Both sides moved by 10, to 30 and 630, so the size is unchanged; zone 3 followed from 100 to
    // 110.
    EXPECT_EQ((CRect{30, 40, 630, 460}), StoredPlace(1));
    EXPECT_EQ(110, StoredPlace(3).left);
}

// Moves the zone by key and by spin button, saves its position under a name, then accepts the
// move. The named position and the accepted move are separate results: the first is listed while
// the mode is still on, the second is checked in the reopened file.
TEST_F(PaneAdjust, AMovableZoneKeepsItsMoveAndANamedPosition)
{
    m_pane->ShowZonesAdjust(true);
    CViewAdjustZones* page = m_pane->GetZonesView();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(std::vector<int>{1}, m_states);
    EXPECT_TRUE(page->IsShown());
    EXPECT_TRUE(Caption().EndsWith(LangString(IDS_MOVABLE_ZONES)));
    EXPECT_EQ(kPictMovableZones, m_pict->GetMode());
    EXPECT_EQ("Object", page->GetZoneList()->GetString(unsigned(page->GetZoneList()->GetSelection())));

    PressKey(page->GetZoneList(), WXK_DOWN);
    EXPECT_EQ(101, ShownPlace(3).top);
    // The key has moved the top from 100 to 101; six more steps make 107.
    for (int i = 0; i < 6; ++i)
        page->Spin(CViewAdjustZones::IDC_SPIN_Y, 1);
    EXPECT_EQ(107, ShownPlace(3).top);

    // The first function tells when the dialog is there, the second fills it in and presses Yes.
    // The driver has to exist before the click that opens the dialog; Ran() afterwards shows that
    // the dialog did come.
    DialogDriver name(
        [] { return FindShown<CDlgSaveImg>() != nullptr; },
        []
        {
            CDlgSaveImg* dialog = FindShown<CDlgSaveImg>();
            dialog->GetNameEdit()->SetValue("Near the door");
            SaveScreenshot(dialog,
                           "pane-zone-name-" +
                               wxString(AppCore().m_Language.GetInterfaceLanguage() == 1036 ? "fr" : "en"));
            Click(dialog->FindWindow(CDlgSaveImg::IDC_YES));
        });
    Click(page->FindWindow(CViewAdjustZones::IDC_SAVE_POSITION));
    EXPECT_TRUE(name.Ran());
    ASSERT_EQ(1u, page->GetSavedPositions().size());
    EXPECT_EQ("Near the door", page->GetSavedPositions()[0].m_Name);
    // The saved value is the zone's place, 107, not the distance of 7 it was moved.
    EXPECT_EQ(107, page->GetSavedPositions()[0].m_AdjustedY);
    SaveScreenshot(m_frame, "pane-zones-" + Suffix());

    Click(page->FindWindow(IDOK));
    EXPECT_FALSE(m_pane->IsZonesAdjustShown());
    EXPECT_EQ((std::vector<int>{1, 0}), m_states);
    EXPECT_EQ(kPictDisplay, m_pict->GetMode());
    EXPECT_TRUE(m_pane->GetAnalyse()->IsShown());
    Reopen();
    // The top and bottom both moved by 7, to 107 and 147. The arena is checked as well, since
    // moving a zone must leave it in place.
    EXPECT_EQ((CRect{100, 107, 140, 147}), StoredPlace(3));
    EXPECT_EQ((CRect{20, 40, 620, 460}), StoredPlace(1));
}

TEST_F(PaneAdjust, TheInformationLinksOpenEachMode)
{
    struct Case
    {
        int link;
        bool arena;
    };
    // The second link is followed in a pane that has just left the first mode, so the round also
    // checks that leaving cleared the way for the other mode.
    for (const Case& c : {Case{kTestLinkAdjustArena, true}, Case{kTestLinkAdjustZones, false}})
    {
        SCOPED_TRACE(c.link);
        m_pane->GetInfos()->OnLink(c.link);
        EXPECT_EQ(c.arena, m_pane->IsArenaAdjustShown());
        EXPECT_EQ(!c.arena, m_pane->IsZonesAdjustShown());
        // Nothing moved: leaving asks nothing.
        m_ui.Clear();
        EXPECT_TRUE(m_pane->EndEditing(true));
        EXPECT_TRUE(m_ui.Boxes().empty());
        EXPECT_FALSE(m_pane->IsArenaAdjustShown() || m_pane->IsZonesAdjustShown());
    }
    // One 1 and one 0 for each of the two rounds.
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0}), m_states);
}

} // namespace
