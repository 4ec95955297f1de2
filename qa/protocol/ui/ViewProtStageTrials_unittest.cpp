/*
 * Drives the page that edits a stage's factors as a row of panes, and the analysis page beside it,
 * through real wx windows and direct calls to their handlers. LoadStage fills the panes from the
 * stage; moves, new panes, renames and new trials then stay in the page until WriteBack, which the
 * editor reaches through ValidatePage. Panes tell the page of changes through the event loop, so a
 * test pumps it before reading what was told. Message boxes are recorded and answered through
 * m_ui. The last test saves screenshots of both pages.
 */
#include "protocol/ui/ViewProtStageTrials.h"

#include "PagesFixture.h"
#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Screenshot.h"
#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "protocol/ui/ProtocolPages.h"
#include "protocol/ui/ViewEvent.h"
#include "protocol/ui/ViewProtStages.h"
#include "testlib/GuiPump.h"
#include "testlib/UiRecorder.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <memory>

namespace
{

// The condition is never met, so the event loop runs for the full 50 ms and waiting messages are
// delivered. A count of messages, a zero above all, proves nothing before this.
void Pump()
{
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
}

// Keeps the trials in the order given. An empty name is accepted and makes a nameless trial, which
// the numbering test relies on. The caller owns the factor: it moves it into a stage or lends it
// to SetFactor for one statement.
std::unique_ptr<CFactor> TrialsFactor(const wxString& name, std::initializer_list<const char*> trials)
{
    auto factor = std::make_unique<CFactor>();
    factor->m_Name = name;
    for (const char* trialName : trials)
    {
        auto trial = std::make_unique<tTrial>();
        trial->m_Name = trialName;
        factor->m_Trials.push_back(std::move(trial));
    }
    return factor;
}

std::vector<wxString> TrialNames(const CFactor& factor)
{
    std::vector<wxString> names;
    for (const auto& trial : factor.m_Trials)
        names.push_back(trial->m_Name);
    return names;
}

std::vector<wxString> Rows(const wxListCtrl* list)
{
    std::vector<wxString> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
        rows.push_back(list->GetItemText(row));
    return rows;
}

std::vector<long> Selected(const wxListCtrl* list)
{
    std::vector<long> rows;
    // GetNextItem searches after the row it is given, so starting at -1 includes row 0, and the -1
    // it returns when no selected row is left ends the loop.
    for (long row = -1; (row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
        rows.push_back(row);
    return rows;
}

// A trial added as "+" adds it, its rename then left as it opened: whatever has the focus, the
// page is told twice.
void AddTrial(CViewTrials* pane)
{
    pane->OnAddTrial();
    // There may be no editor to end. True cancels the edit, so the trial keeps the name OnAddTrial
    // gave it; a cancelled edit is still told to the page, as the rename test shows.
    if (pane->GetList()->GetEditControl())
        pane->GetList()->EndEditLabel(true);
}

// Clears the old selection first, since the list can hold several selected rows and a leftover one
// would change what the buttons and moves apply to. No rows given leaves nothing selected.
void SelectOnly(wxListCtrl* list, std::initializer_list<long> rows)
{
    for (long row = 0; row < list->GetItemCount(); ++row)
        list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    for (long row : rows)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// A stage's trials page in a window of its own, counting the changes its panes tell.
class StageTrials : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "trials", wxDefaultPosition, wxSize(1260, 720));
        m_page = new CViewProtStageTrials(m_frame, m_protocol);
        // Bound on the page itself, so it runs ahead of the page's own handling. Without Skip the
        // message would stop here and the summary would keep its old count.
        m_page->Bind(platform::EVT_APP_MESSAGE,
                     [this](wxThreadEvent& event)
                     {
                         if (platform::GetAppMessage(event).message == kMsgStagesChanged)
                             ++m_told;
                         event.Skip();
                     });
        m_frame->Show();
        Pump();
    }
    void TearDown() override
    {
        // Destroying the frame takes the page with it, while m_protocol, which the page was given,
        // still exists.
        testlib::DestroyNow(m_frame);
        Pump();
    }
    // A stage of trials "Dose" (3), the animals, and "Time" (4), shown on the page.
    CStage& LoadTwoFactorStage()
    {
        // A default stage starts with the animals as its one factor, so front() is that factor
        // until Dose goes in ahead of it. The order becomes Dose, animals, Time, with 3 x 4 = 12
        // combinations.
        CStage& stage = m_protocol.AddDefaultStage();
        CFactor& animals = *stage.m_Factors.front();
        animals.m_ArenaAssignMode = 0;
        animals.m_AutoAssign = 0;
        stage.m_Factors.insert(stage.m_Factors.begin(), TrialsFactor("Dose", {"Dose 1", "Dose 2", "Dose 3"}));
        stage.m_Factors.push_back(TrialsFactor("Time", {"Time 1", "Time 2", "Time 3", "Time 4"}));
        m_page->SetStage(stage.m_Id);
        m_page->LoadStage();
        Pump();
        return stage;
    }
    // The panes' left edges, in the order they stand on the page.
    std::vector<int> OrderOnScreen() const
    {
        // Pairs sort by x first, so the result is pane numbers from left to right, with
        // kAnimalsPane, which is -1, for the animals. Hidden panes are left out; a page without a
        // stage gives an empty vector.
        std::vector<std::pair<int, int>> placed;
        if (m_page->GetAnimalsPane()->IsShown())
            placed.emplace_back(m_page->GetAnimalsPane()->GetPosition().x,
                                CViewProtStageTrials::kAnimalsPane);
        for (int i = 0; i < CViewProtStageTrials::kPaneCount; ++i)
            if (m_page->GetTrialsPane(i)->IsShown())
                placed.emplace_back(m_page->GetTrialsPane(i)->GetPosition().x, i);
        std::sort(placed.begin(), placed.end());
        std::vector<int> order;
        for (const auto& [x, pane] : placed)
            order.push_back(pane);
        return order;
    }

    testlib::UiRecorder m_ui;
    CProtocol m_protocol;
    wxFrame* m_frame = nullptr;
    CViewProtStageTrials* m_page = nullptr;
    int m_told = 0;
};

TEST_F(StageTrials, AStageShowsItsFactorsInOrderAndCountsTheirCombinations)
{
    LoadTwoFactorStage();
    // Trials factors take pane numbers in stage order: Dose gets 0 and Time 1, with the animals,
    // -1, between them. Of the three trials panes, 2 stays free.
    EXPECT_EQ((std::vector<int>{0, -1, 1}), m_page->GetPaneOrder());
    EXPECT_EQ((std::vector<int>{2}), m_page->GetFreePanes());
    EXPECT_EQ((std::vector<int>{0, -1, 1}), OrderOnScreen());
    EXPECT_EQ("Time", m_page->GetTrialsPane(1)->GetNameEdit()->GetValue());
    EXPECT_EQ((std::vector<wxString>{"Time 1", "Time 2", "Time 3", "Time 4"}),
              Rows(m_page->GetTrialsPane(1)->GetList()));
    EXPECT_FALSE(m_page->GetAnimalsPane()->GetAutoAssignCheck()->GetValue());
    EXPECT_EQ(0, m_page->GetAnimalsPane()->GetOrderCombo()->GetSelection());
    EXPECT_TRUE(m_page->GetSummaryText().StartsWith(wxString::Format(LangString(IDS_STAGE_TRIALS), 12)));

    // A trial added in a pane is counted once the pane has told the page.
    AddTrial(m_page->GetTrialsPane(0));
    Pump();
    // One message for the new trial and one for the end of its label edit. The summary then counts
    // 4 x 4 = 16.
    EXPECT_EQ(2, m_told);
    EXPECT_TRUE(m_page->GetSummaryText().StartsWith(wxString::Format(LangString(IDS_STAGE_TRIALS), 16)));

    // Another stage, then none: nothing of the first stays in the panes.
    CStage& single = m_protocol.AddDefaultStage();
    // The animals come first in this stage, so the order is -1, 0. Numbering starts over with
    // Light in pane 0, and pane 1, which held Time, has to be emptied.
    single.m_Factors.push_back(TrialsFactor("Light", {"Light 1"}));
    m_page->SetStage(single.m_Id);
    m_page->LoadStage();
    EXPECT_EQ((std::vector<int>{-1, 0}), m_page->GetPaneOrder());
    EXPECT_EQ((std::vector<int>{1, 2}), m_page->GetFreePanes());
    EXPECT_TRUE(m_page->GetTrialsPane(1)->GetFactor().m_Trials.empty());
    EXPECT_TRUE(m_page->GetSummaryText().StartsWith(LangString(IDS_STAGE_ONE_TRIAL)));
    m_page->SetStage(-1);
    m_page->LoadStage();
    EXPECT_TRUE(m_page->GetPaneOrder().empty());
    EXPECT_TRUE(OrderOnScreen().empty());
}

TEST_F(StageTrials, PanesMoveWithinTheOrderAndStayAtItsEnds)
{
    LoadTwoFactorStage();
    // The pane is given by number, not by place: moving -1 earlier in 0, -1, 1 swaps it with pane
    // 0 and gives -1, 0, 1. The first two cases push an end pane outward and expect no change.
    struct Case
    {
        int pane;
        bool earlier;
        std::vector<int> order;
    };
    // From 0, -1, 1 each time.
    for (const Case& c : {Case{0, true, {0, -1, 1}}, Case{1, false, {0, -1, 1}}, Case{-1, true, {-1, 0, 1}},
                          Case{-1, false, {0, 1, -1}}, Case{0, false, {-1, 0, 1}}})
    {
        // Moves are not stored in the stage, so reading it again undoes the previous case.
        m_page->LoadStage();
        m_page->MovePane(c.pane, c.earlier);
        Pump();
        EXPECT_EQ(c.order, m_page->GetPaneOrder()) << c.pane << " " << c.earlier;
        EXPECT_EQ(c.order, OrderOnScreen()) << c.pane << " " << c.earlier;
    }
    // Through the panes' own buttons.
    m_page->LoadStage();
    wxCommandEvent click(wxEVT_BUTTON, CViewTrials::IDC_EARLIER);
    // A command event that the button leaves unhandled climbs to its parents, as a real click
    // does. Pane 1 steps from the last place over the animals into the middle.
    m_page->GetTrialsPane(1)->GetButton(CViewTrials::IDC_EARLIER)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ((std::vector<int>{0, 1, -1}), m_page->GetPaneOrder());
}

TEST_F(StageTrials, PanesAreAddedWhileFreeAndTakenOffUnlessAlone)
{
    LoadTwoFactorStage();
    // Takes the free pane 2 and puts it at the right end. All three trials panes are then in use,
    // so the second call below adds nothing and the order keeps four entries.
    m_page->OnAddTrialsPane();
    EXPECT_EQ((std::vector<int>{0, -1, 1, 2}), m_page->GetPaneOrder());
    EXPECT_TRUE(m_page->GetFreePanes().empty());
    // A pane without trials makes no combination.
    EXPECT_TRUE(m_page->GetSummaryText().StartsWith(LangString(IDS_STAGE_NO_TRIAL)));
    m_page->OnAddTrialsPane();
    EXPECT_EQ(4u, m_page->GetPaneOrder().size());

    // The other panes keep their numbers when 0 goes, so the row reads -1, 1, 2. When 0 is added
    // again it joins at the right end, not at its former place.
    m_page->GetTrialsPane(0)->OnDeletePane();
    Pump();
    EXPECT_EQ((std::vector<int>{-1, 1, 2}), m_page->GetPaneOrder());
    EXPECT_EQ((std::vector<int>{0}), m_page->GetFreePanes());
    EXPECT_EQ((std::vector<int>{-1, 1, 2}), OrderOnScreen());
    EXPECT_TRUE(m_page->GetTrialsPane(0)->GetFactor().m_Trials.empty());
    EXPECT_TRUE(m_page->GetTrialsPane(0)->GetNameEdit()->GetValue().empty());
    // A pane taken off comes back empty.
    m_page->OnAddTrialsPane();
    EXPECT_EQ((std::vector<int>{-1, 1, 2, 0}), m_page->GetPaneOrder());
    EXPECT_EQ(0, m_page->GetTrialsPane(0)->GetList()->GetItemCount());

    // The only pane left stays.
    CStage& alone = m_protocol.AddDefaultStage();
    // Clearing the factors removes the default animals too, so this stage fills a single pane.
    alone.m_Factors.clear();
    alone.m_Factors.push_back(TrialsFactor("Light", {"Light 1", "Light 2"}));
    m_page->SetStage(alone.m_Id);
    m_page->LoadStage();
    m_page->GetTrialsPane(0)->OnDeletePane();
    EXPECT_EQ((std::vector<int>{0}), m_page->GetPaneOrder());
    EXPECT_EQ(2u, m_page->GetTrialsPane(0)->GetFactor().m_Trials.size());
}

TEST_F(StageTrials, WriteBackStoresThePanesInTheirOrderAndKeepsWhatTheyCannotShow)
{
    CStage& stage = LoadTwoFactorStage();
    // A fourth trials factor and a second animals factor cannot be shown: they stay after the others.
    stage.m_Factors.push_back(TrialsFactor("Light", {"Light 1"}));
    // Dose, Time and Light fill the three trials panes and the first animals factor fills the
    // animals pane. That leaves two of the six factors without a pane: Sound and the second
    // animals factor.
    stage.m_Factors.push_back(TrialsFactor("Sound", {"Sound 1"}));
    auto extraAnimals = std::make_unique<CFactor>(true);
    extraAnimals->m_ArenaAssignMode = 5;
    stage.m_Factors.push_back(std::move(extraAnimals));
    m_page->LoadStage();
    EXPECT_EQ((std::vector<int>{0, -1, 1, 2}), m_page->GetPaneOrder());

    // ChangeValue and SetValue send no event, so WriteBack has to read the name and the check box
    // from the controls themselves.
    m_page->GetTrialsPane(1)->GetNameEdit()->ChangeValue("Hour");
    m_page->GetAnimalsPane()->GetAutoAssignCheck()->SetValue(true);
    // Turns 0, -1, 1, 2 into -1, 0, 1, 2. The stage must come back as animals, Dose, Hour, Light,
    // followed by the two factors without a pane.
    m_page->MovePane(-1, true);
    m_page->WriteBack();
    ASSERT_EQ(6u, stage.m_Factors.size());
    EXPECT_FALSE(stage.m_Factors[0]->m_TrialFactor);
    EXPECT_EQ(1, stage.m_Factors[0]->m_AutoAssign);
    EXPECT_EQ(0, stage.m_Factors[0]->m_ArenaAssignMode);
    EXPECT_EQ("Dose", stage.m_Factors[1]->m_Name);
    EXPECT_EQ("Hour", stage.m_Factors[2]->m_Name);
    EXPECT_EQ((std::vector<wxString>{"Time 1", "Time 2", "Time 3", "Time 4"}),
              TrialNames(*stage.m_Factors[2]));
    EXPECT_EQ("Light", stage.m_Factors[3]->m_Name);
    EXPECT_EQ("Sound", stage.m_Factors[4]->m_Name);
    EXPECT_EQ(5, stage.m_Factors[5]->m_ArenaAssignMode);
    // The stage owns copies: the panes' own factors are no longer its.
    AddTrial(m_page->GetTrialsPane(0));
    // The pane now has four Dose trials; a factor shared with the stage would show 4 here as well.
    EXPECT_EQ(3u, stage.m_Factors[1]->m_Trials.size());
}

TEST_F(StageTrials, NewTrialsTakeTheFirstFreeNumberAndNeedAFactorName)
{
    LoadTwoFactorStage();
    CViewTrials* pane = m_page->GetTrialsPane(0);
    // The factor passed in is destroyed at the end of this statement, so the pane must hold its
    // own trials from here on.
    pane->SetFactor(*TrialsFactor("Dose", {"Dose 1", "", "Dose 3"}));
    // A trial without a name stays in the factor, unlisted.
    EXPECT_EQ((std::vector<wxString>{"Dose 1", "Dose 3"}), Rows(pane->GetList()));
    AddTrial(pane);
    AddTrial(pane);
    // The first add finds 2 free between 1 and 3; the second finds 1 to 3 taken and uses 4. New
    // trials go to the end whatever their number. The nameless trial makes rows and trial indexes
    // differ: row 1 is Dose 3, which is trial 2 counted from 0.
    EXPECT_EQ((std::vector<wxString>{"Dose 1", "", "Dose 3", "Dose 2", "Dose 4"}),
              TrialNames(pane->GetFactor()));
    EXPECT_EQ((std::vector<wxString>{"Dose 1", "Dose 3", "Dose 2", "Dose 4"}), Rows(pane->GetList()));
    EXPECT_TRUE(Selected(pane->GetList()).empty());
    Pump();
    EXPECT_EQ(4, m_told);
    // A renamed factor numbers after its own name.
    pane->GetNameEdit()->ChangeValue("Light");
    AddTrial(pane);
    EXPECT_EQ("Light 1", TrialNames(pane->GetFactor()).back());

    pane->GetNameEdit()->ChangeValue("  ");
    m_ui.Clear();
    // The add is refused, so there is no label edit to end and AddTrial is not needed. Blanks
    // count as no name. The six trials are the three given to SetFactor and the three added since.
    pane->OnAddTrial();
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_PLEASE_ENTER_A_NAME), m_ui.Boxes()[0].text);
    EXPECT_EQ(6u, pane->GetFactor().m_Trials.size());
}

TEST_F(StageTrials, RenamesAreKeptUnlessCancelledAndAlwaysTold)
{
    LoadTwoFactorStage();
    CViewTrials* pane = m_page->GetTrialsPane(0);
    // The order of the passes matters: the first stores "High dose", and the cancelled one must
    // leave that name in place instead of taking "Ignored".
    for (const bool cancelled : {false, true})
    {
        // Built by hand with no editor open, so the handler itself has to set both the trial's
        // name and the row's text.
        wxListEvent end(wxEVT_LIST_END_LABEL_EDIT, CViewTrials::IDC_LIST);
        end.SetIndex(1);
        end.SetEditCanceled(cancelled);
        wxListItem item;
        item.SetText(cancelled ? "Ignored" : "High dose");
        end.m_item = item;
        m_told = 0;
        pane->OnEndLabelEdit(end);
        Pump();
        EXPECT_EQ(1, m_told);
        EXPECT_EQ("High dose", pane->GetFactor().m_Trials[1]->m_Name) << cancelled;
        EXPECT_EQ("High dose", pane->GetList()->GetItemText(1)) << cancelled;
    }
}

TEST_F(StageTrials, SelectedTrialsAreDeletedOnYesOnly)
{
    LoadTwoFactorStage();
    CViewTrials* pane = m_page->GetTrialsPane(1);
    SelectOnly(pane->GetList(), {});
    pane->OnRemoveTrials();
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_PLEASE_SELECT_AN_ITEM_FIRST), m_ui.Boxes()[0].text);

    SelectOnly(pane->GetList(), {0, 2});
    m_ui.QueueAnswer(IDNO);
    pane->OnRemoveTrials();
    EXPECT_EQ(LangString(IDS_DELETE_ALL_SELECTED_ITEMS), m_ui.Boxes().back().text);
    EXPECT_EQ(4u, pane->GetFactor().m_Trials.size());
    // Without this pump a message could still be waiting, and the zero below would pass for the
    // wrong reason.
    Pump();
    EXPECT_EQ(0, m_told);

    m_ui.QueueAnswer(IDYES);
    pane->OnRemoveTrials();
    // Both rows are meant as they stood before the deletion. Once row 0 is gone, Time 3 moves from
    // 2 to 1, and deleting at 2 would take Time 4 instead.
    EXPECT_EQ((std::vector<wxString>{"Time 2", "Time 4"}), TrialNames(pane->GetFactor()));
    EXPECT_EQ((std::vector<wxString>{"Time 2", "Time 4"}), Rows(pane->GetList()));
    Pump();
    // Two trials go, but the page is told once. The summary is left with 3 x 2 = 6 combinations.
    EXPECT_EQ(1, m_told);
    EXPECT_TRUE(m_page->GetSummaryText().StartsWith(wxString::Format(LangString(IDS_STAGE_TRIALS), 6)));
}

TEST_F(StageTrials, TrialsAreOrderedByTheSelectedRowAndTheButtonsFollowIt)
{
    LoadTwoFactorStage();
    CViewTrials* pane = m_page->GetTrialsPane(1);
    // The row is selected before the move, and the selection must follow the trial to its new
    // place. Moving row 1 last lifts Time 2 out and closes the gap, giving 1, 3, 4, 2 with row 3
    // selected. The last two cases start at an end and change nothing.
    struct Case
    {
        long row;
        CViewTrials::EMove move;
        std::vector<wxString> order;
        long selected;
    };
    const std::vector<wxString> start{"Time 1", "Time 2", "Time 3", "Time 4"};
    for (const Case& c : {
             Case{2, CViewTrials::kMoveFirst, {"Time 3", "Time 1", "Time 2", "Time 4"}, 0},
             Case{2, CViewTrials::kMoveUp, {"Time 1", "Time 3", "Time 2", "Time 4"}, 1},
             Case{1, CViewTrials::kMoveDown, {"Time 1", "Time 3", "Time 2", "Time 4"}, 2},
             Case{1, CViewTrials::kMoveLast, {"Time 1", "Time 3", "Time 4", "Time 2"}, 3},
             Case{0, CViewTrials::kMoveUp, start, 0},
             Case{3, CViewTrials::kMoveLast, start, 3},
         })
    {
        pane->SetFactor(*TrialsFactor("Time", {"Time 1", "Time 2", "Time 3", "Time 4"}));
        SelectOnly(pane->GetList(), {c.row});
        pane->MoveTrial(c.move);
        EXPECT_EQ(c.order, TrialNames(pane->GetFactor())) << c.row << " " << c.move;
        EXPECT_EQ(c.order, Rows(pane->GetList()));
        EXPECT_EQ((std::vector<long>{c.selected}), Selected(pane->GetList()));
    }
    Pump();
    // A new order leaves the number of combinations as it was, and the page is not told of it.
    EXPECT_EQ(0, m_told);

    // Moves need exactly one selected row with room to go: row 0 cannot go up, row 3 of four
    // cannot go down, and rows 1 and 2 together can be removed but not moved.
    struct Buttons
    {
        std::initializer_list<long> rows;
        bool remove, first, up, down, last;
    };
    for (const Buttons& b :
         {Buttons{{}, false, false, false, false, false}, Buttons{{0}, true, false, false, true, true},
          Buttons{{1}, true, true, true, true, true}, Buttons{{3}, true, true, true, false, false},
          Buttons{{1, 2}, true, false, false, false, false}})
    {
        SelectOnly(pane->GetList(), b.rows);
        pane->UpdateButtons();
        const std::vector<bool> enabled{pane->GetButton(CViewTrials::IDC_REMOVE)->IsEnabled(),
                                        pane->GetButton(CViewTrials::IDC_FIRST)->IsEnabled(),
                                        pane->GetButton(CViewTrials::IDC_UP)->IsEnabled(),
                                        pane->GetButton(CViewTrials::IDC_DOWN)->IsEnabled(),
                                        pane->GetButton(CViewTrials::IDC_LAST)->IsEnabled()};
        EXPECT_EQ((std::vector<bool>{b.remove, b.first, b.up, b.down, b.last}), enabled)
            << b.rows.size() << " rows from " << (b.rows.size() ? *b.rows.begin() : -1);
    }
}

TEST_F(StageTrials, TheAnimalsPaneShowsItsTwoValuesAndGivesBackTheChosenOnes)
{
    CViewTrialAnimals* animals = m_page->GetAnimalsPane();
    animals->m_nOrderOfPassage = 7;
    animals->m_nAutoAssign = 1;
    animals->UpdateControls();
    // An order the list does not offer leaves its first choice.
    EXPECT_EQ(0, animals->GetOrderCombo()->GetSelection());
    EXPECT_EQ(LangString(IDS_ALPHABETICAL_ORDER), animals->GetOrderCombo()->GetString(0));
    EXPECT_TRUE(animals->IsAutoAssignChecked());
    // While the list has a selection the order is read from it, so the result is 0 although
    // m_nOrderOfPassage still holds 7. With no selection the stored 7 comes back.
    EXPECT_EQ(0, animals->GetChosenOrder());
    animals->GetOrderCombo()->SetSelection(wxNOT_FOUND);
    EXPECT_EQ(7, animals->GetChosenOrder());
}

using StagesInTheEditor = EditorPages;

TEST_F(StagesInTheEditor, LeavingTheTrialsPageWritesItsPanesBack)
{
    auto editor = OpenEditor(StoreProtocol("Stages"));
    CStage& stage = editor->GetProtocol().AddDefaultStage();
    CViewProtStageTrials* trials = editor->GetStagePages().m_pTrials;
    trials->SetStage(stage.m_Id);
    trials->LoadStage();
    // The default stage has the animals alone, so pane 0 stands second in the row and its factor
    // lands at index 1.
    trials->OnAddTrialsPane();
    trials->GetTrialsPane(0)->GetNameEdit()->ChangeValue("Dose");
    AddTrial(trials->GetTrialsPane(0));
    // The pane's edits are still outside the stage here; validating the trials page is what adds
    // the second factor.
    ASSERT_EQ(1u, stage.m_Factors.size());
    EXPECT_TRUE(editor->ValidatePage(CDlgProtocol::kPageStageTrials));
    ASSERT_EQ(2u, stage.m_Factors.size());
    EXPECT_EQ("Dose", stage.m_Factors[1]->m_Name);
    ASSERT_EQ(1u, stage.m_Factors[1]->m_Trials.size());
    EXPECT_EQ("Dose 1", stage.m_Factors[1]->m_Trials[0]->m_Name);
    // No other page writes them.
    AddTrial(trials->GetTrialsPane(0));
    EXPECT_TRUE(editor->ValidatePage(CDlgProtocol::kPageFlow));
    EXPECT_EQ(1u, stage.m_Factors[1]->m_Trials.size());
}

TEST(StageAnalysis, TheMaximumDurationShowsOnlyWhileTicked)
{
    CProtocol protocol;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "analysis", wxDefaultPosition, wxSize(1000, 700));
    // The page is given pointers to locals through this context, so the frame is destroyed by hand
    // at the end, before they go out of scope.
    tProtocolPageContext context;
    context.m_pParent = frame;
    context.m_pProtocol = &protocol;
    auto* page = new CViewProtStageAnalyse(context);
    frame->Show();
    Pump();
    EXPECT_FALSE(page->GetMaxCheck()->GetValue());
    EXPECT_FALSE(page->GetMax()->IsShown());
    EXPECT_FALSE(page->GetMaxUnit()->IsShown());
    EXPECT_EQ(1, page->GetMaxUnit()->GetSelection());
    EXPECT_EQ("0", page->GetMax()->GetValue());
    EXPECT_EQ("0", page->GetRecordDelay()->GetValue());
    const std::vector<wxString> units{LangString(IDS_UNIT_HOURS), LangString(IDS_UNIT_MINUTES),
                                      LangString(IDS_UNIT_SECONDS)};
    for (wxChoice* choice : {page->GetMaxUnit(), page->GetRecordUnit()})
    {
        // Kept in a variable because begin and end must come from the same array, and GetStrings
        // returns a new one on each call.
        const wxArrayString strings = choice->GetStrings();
        EXPECT_EQ(units, std::vector<wxString>(strings.begin(), strings.end()));
    }
    // SetValue changes the tick without sending an event, so the click is sent by hand to make the
    // page show the fields.
    page->GetMaxCheck()->SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX, CViewProtStageAnalyse::IDC_MAX_CHECK);
    click.SetEventObject(page->GetMaxCheck());
    page->GetMaxCheck()->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(page->GetMax()->IsShown());
    EXPECT_TRUE(page->GetMaxUnit()->IsShown());
    // The flow fills the analysis group below its check box.
    const wxRect flow = page->GetFlow()->GetScreenRect();
    EXPECT_GT(flow.height, 300);
    EXPECT_GT(flow.width, 800);
    testlib::DestroyNow(frame);
    Pump();
}

} // namespace

namespace
{

// The two pages for looking at, in the language MORVENA_SHOT_LANGUAGE names.
TEST(StageShots, TrialsAndAnalysisPages)
{
    wxString language;
    // Any value but 1036, or no variable at all, gives 1033. The language is set before the pages
    // are built, so that their texts are made in it.
    AppCore().m_Language.SetInterfaceLanguage(
        wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036" ? 1036 : 1033);
    {
        CProtocol protocol;
        protocol.m_Diagram = "uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0,1;";
        CStage& stage = protocol.AddDefaultStage();
        stage.m_Factors.insert(stage.m_Factors.begin(), TrialsFactor("Dose", {"Dose 1", "Dose 2", "Dose 3"}));
        stage.m_Factors.push_back(TrialsFactor("Time", {"Time 1", "Time 2"}));
        auto* frame = new wxFrame(nullptr, wxID_ANY, "stage", wxDefaultPosition, wxSize(1270, 640));
        auto* page = new CViewProtStageTrials(frame, protocol);
        page->SetStage(stage.m_Id);
        page->LoadStage();
        frame->Show();
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        SaveScreenshot(frame, "stage-trials");
        testlib::DestroyNow(frame);

        frame = new wxFrame(nullptr, wxID_ANY, "stage", wxDefaultPosition, wxSize(1000, 640));
        tProtocolPageContext context;
        context.m_pParent = frame;
        context.m_pProtocol = &protocol;
        auto* analysis = new CViewProtStageAnalyse(context);
        analysis->GetMaxCheck()->SetValue(true);
        // Called directly because SetValue alone would leave the duration fields hidden in the
        // picture.
        analysis->OnMaxDurationClicked();
        frame->Show();
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        SaveScreenshot(frame, "stage-analysis");
        testlib::DestroyNow(frame);
        Pump();
    }
    // The language belongs to the shared AppCore object, so it is set to 1033 again for tests that
    // run later in the same process.
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

} // namespace
