/*
 * Drives the dialog that creates tests in bulk: one for each combination of a checked animal and
 * the checked choices of the list fields. The tests set the controls, call the dialog's handlers
 * directly and compare the lists, the count text and the tests stored. Store() writes through the
 * experiment, so a later run finds what an earlier one created and skips it. Message boxes go to
 * m_ui and refresh requests to m_Refreshes, which lets a test check both what the user is told and
 * what the panes are told.
 */
#include "experiment/ui/DlgCreateTests.h"

#include "animals/Animal.h"
#include "controls/ReadOnlyCB.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "reports/ui/ColVisible.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>

#include <chrono>

using namespace std::chrono_literals;

namespace
{

// Protocols Maze (3) and Open field (4); Rex of Maze, Bob of Open field, Ada of none; test list
// fields Dose (A, B, C) and Phase (Day, Night), a list field Lane of Open field only, and an
// animal list field and a text test field, which the tree never shows.
class CreateTestsDialog : public testing::Test
{
protected:
    // Order matters: language and resources first, then the rows are written to the closed file,
    // and only then is the experiment opened on it.
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        wxString error;
        ASSERT_TRUE(testlib::ExecuteSql(
            m_file.Path(),
            {"insert into Protocols(Id, Name) values (3, 'Maze'), (4, 'Open field')",
             "insert into Animals(Id, Name) values (1, 'Rex'), (2, 'Bob'), (5, 'Ada')",
             "insert into Fields(Id, Name, Category, Type, IdProtocol) values (7, 'Dose', 1, 2, -1), "
             "(8, 'Phase', 1, 2, -1), (9, 'Lane', 1, 2, 4), (10, 'Coat', 0, 2, -1), (11, 'Note', 1, 0, -1)",
             "insert into Choices(Id, IdField, Name, Ordre) values (71, 7, 'A', 0), (72, 7, 'B', 1), "
             "(73, 7, 'C', 2), (81, 8, 'Day', 0), (82, 8, 'Night', 1), (91, 9, 'L1', 0), (101, 10, 'Grey', "
             "0)"},
            &error))
            << error;
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        // The default protocols are set on the loaded animals, not in the database. They decide
        // which animals a protocol lists first; Ada keeps none.
        m_experiment.FindAnimal(1)->m_IdDefaultProtocol = 3;
        m_experiment.FindAnimal(2)->m_IdDefaultProtocol = 4;
        // Takes the place of the real message posting. Only pane refreshes are kept, as "w,l"
        // text, so that a test can compare the whole list at once.
        m_experiment.m_Shell.m_PostMessage = [this](int message, std::intptr_t w, std::intptr_t l)
        {
            if (message == kMsgRefreshPanes)
                m_Refreshes.push_back(wxString::Format("%d,%d", int(w), int(l)));
        };
    }
    // Undoes what a test may have left behind, even one that stopped at a failed assertion: the
    // read-only flag and the French interface. The modified flag is cleared before Close(), so the
    // changes made in memory do not count as unsaved work.
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Document().SetReadOnlyFlag(false);
        m_experiment.Close(true);
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    // One string for each row in display order, such as "[x] Rex", so one comparison covers order,
    // names and check marks.
    static std::vector<wxString> Animals(const CDlgCreateTests& dialog)
    {
        std::vector<wxString> rows;
        wxListCtrl* list = dialog.GetAnimals();
        for (int row = 0; row < list->GetItemCount(); ++row)
            rows.push_back((list->IsItemChecked(row) ? "[x] " : "[ ] ") + list->GetItemText(row));
        return rows;
    }
    // The nodes in the dialog's order. A choice is indented by two more spaces than its field,
    // whose m_IdChoice is -1: "[x] Dose", then "[x]   A". Any state other than fully checked reads
    // as "[ ]".
    static std::vector<wxString> Tree(const CDlgCreateTests& dialog)
    {
        std::vector<wxString> nodes;
        for (const auto& node : dialog.GetNodes())
            nodes.push_back(
                wxString(dialog.GetFields()->GetCheckedState(node.m_Item) == wxCHK_CHECKED ? "[x] "
                                                                                           : "[ ] ") +
                (node.m_IdChoice == -1 ? "" : "  ") + dialog.GetFields()->GetItemText(node.m_Item));
        return nodes;
    }
    // Finds a node by its text; the first match wins, so the names in the data have to differ. A
    // missing text fails the test but does not stop it, and the caller goes on with an invalid
    // item.
    static wxTreeListItem Node(const CDlgCreateTests& dialog, const wxString& text)
    {
        for (const auto& node : dialog.GetNodes())
            if (dialog.GetFields()->GetItemText(node.m_Item) == text)
                return node.m_Item;
        ADD_FAILURE() << text;
        return wxTreeListItem();
    }

    testlib::UiRecorder m_ui;
    // Declared before the experiment and so destroyed after it: the file outlives the object that
    // has it open.
    testlib::TempExperiment m_file{"bulk.mvdb"};
    CExperiment m_experiment;
    std::vector<wxString> m_Refreshes;
};

TEST_F(CreateTestsDialog, OpensOnTheFirstProtocolWithItsAnimalsAndListFields)
{
    CDlgCreateTests dialog(nullptr, m_experiment);
    EXPECT_EQ(dialog.GetProtocols()->GetSelection(), 0);
    EXPECT_TRUE(dialog.GetProtocolAnimals()->IsShown());
    EXPECT_EQ(Animals(dialog), std::vector<wxString>{"[x] Rex"});
    EXPECT_EQ(Tree(dialog), (std::vector<wxString>{"[x] Dose", "[x]   A", "[x]   B", "[x]   C", "[x] Phase",
                                                   "[x]   Day", "[x]   Night"}));
    // One animal, three doses and two phases: 1 x 3 x 2 = 6. Skipping existing tests is on at the
    // start and wraps the count in a text of its own.
    EXPECT_EQ(dialog.GetCountText(), FormatLang(1158, FormatLang(1114, 6)));
    dialog.GetSkipExisting()->SetValue(false);
    // SetValue() on the box sends no event, so the recount is asked for here.
    dialog.CountTests(false);
    EXPECT_EQ(dialog.GetCountText(), FormatLang(1114, 6));

    // Every animal, by name; the checked one stays checked.
    dialog.GetProtocolAnimals()->SetValue(false);
    dialog.FillAnimals(false);
    EXPECT_EQ(Animals(dialog), (std::vector<wxString>{"[ ] Ada", "[ ] Bob", "[x] Rex"}));

    // Another protocol: its own field joins, and the list starts again from its animals.
    dialog.GetProtocolAnimals()->SetValue(true);
    dialog.SelectProtocol(1);
    EXPECT_EQ(Animals(dialog), std::vector<wxString>{"[x] Bob"});
    // The seven nodes from before plus Lane and its one choice L1, which follow them at indexes 7
    // and 8.
    EXPECT_EQ(Tree(dialog).size(), 9u);
    EXPECT_EQ(Tree(dialog)[7], "[x] Lane");
}

TEST_F(CreateTestsDialog, AFieldNodeFollowsItsChoicesAndTheCountFollowsBoth)
{
    CDlgCreateTests dialog(nullptr, m_experiment);
    dialog.GetSkipExisting()->SetValue(false);
    dialog.GetProtocolAnimals()->SetValue(false);
    // Passing true checks every animal listed, whereas false, as in the test above, keeps the
    // marks as they were.
    dialog.FillAnimals(true);
    // Three animals x three doses x two phases = 18.
    ASSERT_EQ(dialog.CountTests(false), 18);
    dialog.ClickNode(Node(dialog, "A"));
    dialog.ClickNode(Node(dialog, "C"));
    // One checked choice is enough to keep the field checked. With B alone the count is 3 x 1 x 2
    // = 6.
    EXPECT_EQ(Tree(dialog)[0], "[x] Dose");
    EXPECT_EQ(dialog.GetCountText(), FormatLang(1114, 6));
    dialog.ClickNode(Node(dialog, "B"));
    EXPECT_EQ(Tree(dialog)[0], "[ ] Dose");
    // A field without a checked choice does not empty the product.
    EXPECT_EQ(dialog.CountTests(false), 6);
    // A click on an unchecked field checks the field and all its choices; the click on Phase below
    // does the reverse.
    dialog.ClickNode(Node(dialog, "Dose"));
    EXPECT_EQ(Tree(dialog), (std::vector<wxString>{"[x] Dose", "[x]   A", "[x]   B", "[x]   C", "[x] Phase",
                                                   "[x]   Day", "[x]   Night"}));
    dialog.ClickNode(Node(dialog, "Phase"));
    EXPECT_EQ(Tree(dialog)[5], "[ ]   Day");
    // Phase has dropped out, so 3 animals x 3 doses = 9.
    EXPECT_EQ(dialog.CountTests(false), 9);
    dialog.CheckAllAnimals(false);
    // No animal means no test at all, so OK is disabled; no field still leaves one plain test for
    // the animal, so OK stays enabled below.
    EXPECT_EQ(dialog.GetCountText(), LangString(1116));
    EXPECT_FALSE(dialog.GetButton(IDOK)->IsEnabled());
    dialog.GetAnimals()->CheckItem(0, true);
    dialog.CheckAllNodes(false);
    EXPECT_EQ(dialog.GetCountText(), LangString(1115));
    EXPECT_TRUE(dialog.GetButton(IDOK)->IsEnabled());
}

TEST_F(CreateTestsDialog, TheNamingTemplateShowsNamesAndMarksWhatItCannotName)
{
    // Set before the dialog is built, which reads the first protocol's template. The prefix
    // decides where a number is looked up: 8 after vuf is the field Phase, but 7 after vt is not
    // the field Dose and becomes question marks, as does the unknown field 99. The last tag has no
    // closing bracket and is copied as it stands.
    m_experiment.FindProtocol(3)->m_NameTestAuto = "[vt:4] - [vt:7] - [vuf:8] [vuf:99] [vt:4";
    CDlgCreateTests dialog(nullptr, m_experiment);
    EXPECT_EQ(dialog.GetNameText(), "[" + GetTestColumnName(4, true, false, &m_experiment.Fields().All()) +
                                        "] - [???????] - [Phase] [???????] [vt:4");
    // An empty template shows the default one, which names the animal and the list fields.
    dialog.SelectProtocol(1);
    EXPECT_TRUE(dialog.GetNameText().Contains("[Dose]")) << dialog.GetNameText();
    EXPECT_FALSE(dialog.GetNameText().Contains("???"));
}

TEST_F(CreateTestsDialog, OkWritesTheTestsReportsThemAndASecondRunSkipsThem)
{
    {
        CDlgCreateTests dialog(nullptr, m_experiment);
        dialog.Show();
        // Unchecks B, which leaves 1 animal x 2 doses x 2 phases = 4 tests.
        dialog.ClickNode(Node(dialog, "B"));
        ASSERT_TRUE(dialog.Store());
        ASSERT_EQ(m_ui.Boxes().size(), 1u);
        EXPECT_EQ(m_ui.Boxes()[0].text, LangString(1121) + "\n\n" + FormatLang(1120, 4));
    }
    EXPECT_EQ(m_experiment.Tests().size(), 4u);
    for (const auto& [id, test] : m_experiment.Tests())
    {
        EXPECT_EQ(test->m_IdAnimal, 1);
        EXPECT_EQ(test->m_IdProtocol, 3);
        // The title is stored empty; the dialog does not write the generated name into it.
        EXPECT_TRUE(test->m_Title.empty());
    }
    // One refresh for the whole batch, not one for each test.
    EXPECT_EQ(m_Refreshes, std::vector<wxString>{"0,0"});
    m_ui.Clear();
    // A new dialog starts with everything checked again: 6 combinations, of which 4 exist, so 2
    // are created.
    CDlgCreateTests again(nullptr, m_experiment);
    again.Show();
    ASSERT_TRUE(again.Store());
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    // Only B was missing.
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(1121) + "\n\n" + FormatLang(1120, 2));
    EXPECT_EQ(m_experiment.Tests().size(), 6u);
    m_ui.Clear();
    // With all 6 in place Store() still succeeds; it reports that there was nothing to create.
    ASSERT_TRUE(again.Store());
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(1121) + "\n\n" + LangString(1118));
}

TEST_F(CreateTestsDialog, RefusalsLeaveTheDialogOpenAndWriteNothing)
{
    CDlgCreateTests dialog(nullptr, m_experiment);
    dialog.Show();
    m_experiment.Document().SetReadOnlyFlag(true);
    EXPECT_FALSE(dialog.Store());
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(947));
    m_experiment.Document().SetReadOnlyFlag(false);

    // Bob's arena 0 of Open field has no namesake in Maze: asked, and No stays.
    m_experiment.FindProtocol(4)->m_Zones.m_SecondaryArenas.assign(1, {});
    m_experiment.FindProtocol(4)->m_Zones.m_SecondaryArenas[0].m_Name = "North";
    m_experiment.FindAnimal(2)->m_IdDefaultArena = 0;
    dialog.GetProtocolAnimals()->SetValue(false);
    // Bob belongs to the other protocol, so he is a candidate only once all animals are listed and
    // checked.
    dialog.FillAnimals(true);
    m_ui.Clear();
    // The answer has to be queued before Store(), which asks its question and waits for the reply
    // within the call.
    m_ui.QueueAnswer(IDNO);
    EXPECT_FALSE(dialog.Store());
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, FormatLang(1383, "Maze"));
    EXPECT_TRUE(m_experiment.Tests().empty());
    EXPECT_TRUE(m_Refreshes.empty());
}

TEST_F(CreateTestsDialog, ScreenshotsInBothLanguages)
{
    for (const int language : {1036, 1033})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        CDlgCreateTests dialog(nullptr, m_experiment);
        dialog.GetProtocolAnimals()->SetValue(false);
        dialog.FillAnimals(true);
        // Leaves C unchecked, so the picture shows a field whose choices are only partly checked.
        dialog.ClickNode(Node(dialog, "C"));
        dialog.Show();
        testlib::PumpUntil([] { return false; }, 100ms);
        SaveScreenshot(&dialog, language == 1036 ? "create-tests-fr" : "create-tests-en");
    }
}

} // namespace
