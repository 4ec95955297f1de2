// Driven through the display's pointer: run alone (the program is serial).
#include "protocol/Protocol.h"
#include "protocol/ui/ViewProtStageTrials.h"
#include "testlib/GuiPump.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

namespace
{

// The clicks go through the real pointer, so the frame must be visible and in front. The first one
// hits the empty part of the list and must add a trial; the second hits a row and must select it
// without adding another.
TEST(TrialsPointer, AClickBelowTheRowsAddsATrialAndAClickOnARowDoesNot)
{
    testlib::UiRecorder ui;
    CProtocol protocol;
    // The stage belongs to the protocol and the page is given its id, so the factor has to be in
    // place before LoadStage.
    CStage& stage = protocol.AddDefaultStage();
    auto factor = std::make_unique<CFactor>();
    factor->m_Name = "Time";
    for (const char* name : {"Time 1", "Time 2"})
    {
        factor->m_Trials.push_back(std::make_unique<tTrial>());
        factor->m_Trials.back()->m_Name = name;
    }
    stage.m_Factors.push_back(std::move(factor));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "trials", wxDefaultPosition, wxSize(900, 500));
    auto* page = new CViewProtStageTrials(frame, protocol);
    page->SetStage(stage.m_Id);
    page->LoadStage();
    frame->Show();
    frame->Raise();
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    CViewTrials* pane = page->GetTrialsPane(0);
    wxListCtrl* list = pane->GetList();
    // Counts afresh at each call, so the wait below sees the trial as soon as it is added.
    const auto trials = [pane] { return pane->GetFactor().m_Trials.size(); };

    wxUIActionSimulator sim;
    const wxRect rect = list->GetScreenRect();
    // Ten pixels above the list's lower edge, well below its two rows.
    sim.MouseMove(rect.GetLeft() + 40, rect.GetBottom() - 10);
    sim.MouseClick();
    ASSERT_TRUE(testlib::PumpUntil([&] { return trials() == 3; }));
    EXPECT_EQ("Time 3", pane->GetFactor().m_Trials.back()->m_Name);
    // Cancels the label edit that adding a trial may have opened, so the next click reaches the
    // row and does not merely end the edit.
    list->EndEditLabel(true);

    wxRect row;
    ASSERT_TRUE(list->GetItemRect(0, row));
    sim.MouseMove(list->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2)));
    sim.MouseClick();
    // The expected result is that nothing is added, which can't be waited for; a fixed time gives
    // a wrong addition the chance to show.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(3u, trials());
    EXPECT_EQ(0, list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    // The page holds a reference to the local protocol, so the frame goes before the test returns.
    testlib::DestroyNow(frame);
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
}

} // namespace
