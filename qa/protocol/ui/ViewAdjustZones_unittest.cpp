/*
 * Tests the page that moves a protocol's movable zones for one test. The fixture stores a
 * protocol, copies it into the current test and lets the page move the copy, while the stored
 * protocol's zones remain the reference. A move shows in three places that the tests compare: the
 * entry in the adjustment's text, the zone's name in the list and the position fields. The tests
 * also cover saved positions and the lock on zones that an analysed test's flow depends on.
 */
#include "protocol/ui/ViewAdjustZones.h"

#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/ProtocolRows.h"
#include "protocol/MyEvent.h"
#include "protocol/ZoneChoices.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/ui/MyPict.h"
#include "zones/AdjustArena.h"
#include "zones/DrawRect.h"

#include "ExperimentHost.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace
{

// The current test of a protocol with an arena and a movable zone "Object" (id 3), shown in the
// movable-zone mode.
class AdjustZonesPage : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_host.m_pExperiment = &m_experiment;
        SetPictHost(&m_host);
        CProtocol protocol;
        protocol.m_Name = "Maze";
        protocol.m_Zones.m_Width = 640;
        protocol.m_Zones.m_Height = 480;
        auto arena = std::make_unique<CDrawRect>(CRect{20, 20, 620, 460});
        arena->SetArena(true);
        arena->SetId(1);
        protocol.m_Zones.AddZone(std::move(arena));
        auto object = std::make_unique<CDrawRect>(CRect{100, 100, 140, 140});
        object->SetId(3);
        object->SetName("Object");
        object->SetMovable(true);
        protocol.m_Zones.AddZone(std::move(object));
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        // Written to the database first and then put in the experiment's list; from there the
        // experiment's own object is used, not the local one, which ends with this function.
        ASSERT_TRUE(WriteProtocol(db, protocol, false));
        m_experiment.Protocols().Put(protocol);
        const CProtocol& stored = *m_experiment.Protocols()[0];

        CTestRecord& test = m_experiment.m_CurrentTest;
        test.m_Id = 1;
        test.m_IdProtocol = stored.m_Id;
        test.m_Protocol.CopyFrom(stored);
        // Set after CopyFrom, so the copy can't undo it, and on the test's zones alone.
        test.m_Protocol.m_Zones.m_bAdjustable = true;
        // The adjustment refers to the stored protocol's zones, which therefore have to stay where
        // they are while the page is in use. The scale is computed from the same rectangle as the
        // stored arena, so a zone drawn at 100 is shown at 100.
        m_adjust.SetZoneLayer(&stored.m_Zones);
        m_adjust.ComputeAdjustScale(CRect{20, 20, 620, 460});

        m_frame = new wxFrame(nullptr, wxID_ANY, "zones", wxDefaultPosition, wxSize(900, 600));
        m_pict = new CMyPict(m_frame, wxID_ANY, wxPoint(410, 0), wxSize(480, 360));
        // Zones are kept inside the picture's image.
        m_pict->SetBlankImage(wxString(), 1, 640, 480);
        m_pict->m_pZones = &test.m_Protocol.m_Zones;
        m_pict->m_pAdjustArena = &m_adjust;
        m_page = new CViewAdjustZones(m_frame);
        m_page->SetSize(0, 0, 400, 500);
        m_frame->Show();
        // Comes last: the page reads the zones, the adjustment and the picture, so all of them
        // have to be ready.
        m_page->Enter(nullptr, m_pict, &m_adjust, &test.m_Protocol.m_Zones);
    }
    void TearDown() override
    {
        // The picture drops its pointers and leaves the movable-zone mode before the frame is
        // destroyed, and the host goes after the queued events have run.
        m_pict->m_pZones = nullptr;
        m_pict->m_pAdjustArena = nullptr;
        m_pict->SetMode(kPictDisplay, nullptr, true);
        testlib::DestroyNow(m_frame);
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        SetPictHost(nullptr);
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }
    // Reads the selected entry's text, so a zone must be selected.
    wxString ChosenZoneText() const
    {
        return m_page->GetZoneList()->GetString(unsigned(m_page->GetZoneList()->GetSelection()));
    }

    testlib::UiRecorder m_ui;
    // Destroyed after the experiment, as it is declared before it, so the file outlives its user.
    testlib::TempExperiment m_file{"zones.mvdb"};
    CExperiment m_experiment;
    ExperimentHost m_host;
    CAdjustArena m_adjust;
    wxFrame* m_frame = nullptr;
    CMyPict* m_pict = nullptr;
    CViewAdjustZones* m_page = nullptr;
};

// The zone's id is 3, so its entry in the adjustment's text contains "|3;". One spin takes x from
// 100 to 101, adds that entry and changes the name in the list; putting the zone back must undo
// all three.
TEST_F(AdjustZonesPage, AZonePutBackLosesItsEntryAndItsMark)
{
    EXPECT_EQ("Object", ChosenZoneText());
    EXPECT_EQ(kPictMovableZones, m_pict->GetMode());
    m_page->Spin(CViewAdjustZones::IDC_SPIN_X, 1);
    EXPECT_TRUE(m_adjust.ToText().Contains("|3;"));
    EXPECT_EQ(FormatMovedZoneName("Object"), ChosenZoneText());
    EXPECT_EQ("101", m_page->GetX()->GetValue());
    m_page->OnResetZonePosition();
    EXPECT_FALSE(m_adjust.ToText().Contains("|3;"));
    EXPECT_EQ("Object", ChosenZoneText());
    EXPECT_EQ("100", m_page->GetX()->GetValue());
}

TEST_F(AdjustZonesPage, SavedPositionNamesTravelAsTheyAreTyped)
{
    // Stands in for the dialog that asks for a name; returning true means that the user confirmed
    // it. The quotes and the semicolons would break or change an SQL statement that the name was
    // pasted into, so getting it back unaltered shows that it is handled as plain text.
    m_page->m_askName = [](wxString& name)
    {
        name = "Cage 'B'; drop table Tests;--";
        return true;
    };
    m_page->OnSavePosition();
    ASSERT_EQ(1u, m_page->GetSavedPositions().size());
    EXPECT_EQ("Cage 'B'; drop table Tests;--", m_page->GetSavedPositions()[0].m_Name);
    EXPECT_EQ(100, m_page->GetSavedPositions()[0].m_X);
    // The saved position and one more entry at index 0, which is selected when no saved position
    // applies.
    EXPECT_EQ(2u, m_page->GetPositions()->GetCount());

    // Applying it, then one pixel more, lets go of the saved position.
    m_page->Spin(CViewAdjustZones::IDC_SPIN_X, 5);
    m_page->GetPositions()->SetSelection(1);
    // Called by hand because SetSelection sends no event.
    m_page->OnSelectSavedPosition();
    EXPECT_EQ("100", m_page->GetX()->GetValue());
    EXPECT_EQ(1, m_page->GetPositions()->GetSelection());
    // At 101 the zone is no longer where the saved position puts it, so the list returns to index
    // 0 and the position can be saved anew.
    m_page->Spin(CViewAdjustZones::IDC_SPIN_X, 1);
    EXPECT_EQ(0, m_page->GetPositions()->GetSelection());
    EXPECT_TRUE(m_page->FindWindow(CViewAdjustZones::IDC_SAVE_POSITION)->IsEnabled());

    // Queued ahead of the call, since the question is asked and answered inside OnDeletePosition.
    m_ui.QueueAnswer(IDYES);
    m_page->GetPositions()->SetSelection(1);
    m_page->OnDeletePosition();
    EXPECT_TRUE(m_page->GetSavedPositions().empty());
}

// The lock needs both conditions: an analysed test and an event whose type makes use of the zone.
// The second case keeps the analysis and the third keeps the event, so each condition is shown not
// to be enough alone.
TEST_F(AdjustZonesPage, AZoneTheFlowWatchesInAnAnalysedTestOnlyShows)
{
    struct Case
    {
        const char* what;
        bool analysed;
        int eventType;
        bool locked;
    };
    const Case cases[] = {
        {"analysed, entries into it", true, 6, true},
        {"analysed, an event of time only", true, 2, false},
        {"not analysed, entries into it", false, 6, false},
    };
    CTestRecord& test = m_experiment.m_CurrentTest;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Zero means not analysed; for this test the other value matters just in being different
        // from zero.
        test.m_DateAnalyse = c.analysed ? 1700000000 : 0;
        test.m_Protocol.m_Events.clear();
        auto event = std::make_unique<CMyEvent>();
        event->m_Type = static_cast<EventTrigger>(c.eventType);
        // The same zone id in all the cases, even for the event of time, so it is the type that
        // decides whether the zone counts as watched.
        event->m_IdZone = 3;
        test.m_Protocol.m_Events.push_back(std::move(event));
        // Entered again in each round, so that the page judges the lock by the date and the events
        // just set.
        m_page->Enter(nullptr, m_pict, &m_adjust, &test.m_Protocol.m_Zones);
        EXPECT_EQ(c.locked, m_page->IsLocked());
        EXPECT_EQ(c.locked ? kPictMovableDisplay : kPictMovableZones, m_pict->GetMode());
        for (int id : {CViewAdjustZones::IDC_X, CViewAdjustZones::IDC_SPIN_X, CViewAdjustZones::IDC_BACK,
                       CViewAdjustZones::IDC_POSITIONS, CViewAdjustZones::IDC_SAVE_POSITION})
            EXPECT_EQ(!c.locked, m_page->FindWindow(id)->IsEnabled()) << id;
        // A spin on a locked zone moves nothing.
        m_page->Spin(CViewAdjustZones::IDC_SPIN_X, 1);
        EXPECT_EQ(c.locked ? "100" : "101", m_page->GetX()->GetValue());
        // Puts the zone back at 100 for the next case; without it a second unlocked case would end
        // at 102 instead of 101.
        m_page->OnResetZonePosition();
    }
}

} // namespace
