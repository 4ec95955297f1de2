/*
 * Drives the dialog that creates or edits a single test. Built without an id it prepares a new
 * test; with an id it edits a stored one. The tests change its controls, send a button click and
 * then look in three places: the dialog itself, the loaded experiment, and the working copy of the
 * database, which Stored() reads over its own connection. Refusals and failed writes have to leave
 * the dialog open with its edits, so that the user can try again.
 */
#include "experiment/ui/DlgTest.h"

#include "ExperimentFileTest.h"

#include "controls/MyPropertyGridProperty.h"
#include "controls/PPHtmlStatic.h"
#include "controls/ReadOnlyCB.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "db/SQLite.h"
#include "experiment/Experiment.h"
#include "experiment/VideoFile.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <chrono>

using namespace std::chrono_literals;

namespace
{

// Delivers the button's event at once, without the mouse or the event loop, so the handler has
// finished when this returns. It does not look at whether the control is enabled; a test that
// cares has to check that itself.
void Click(wxWindow* control)
{
    wxCommandEvent event(wxEVT_BUTTON, control->GetId());
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
}

// Protocols 3 (secondary arenas "Left" and "Right") and 4; animals Rex (own size 60..50 scaled
// bounds 12.7..48.9, default protocol 4) and Tom; a numeric test field 7 and a list field 8;
// test 10 of Rex analysed with detection mode 3; test 11 of Tom pending with an adjusted arena;
// a video 5 stored in the experiment.
class TestDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        // Ids 10 and 11 are the highest in Tests, so the next insert gets 12, a number that
        // several tests rely on. The ReportsData row stands for cached results of test 11.
        RunSql(
            m_file.Path(),
            {"insert into Protocols(Id, Name, SecArenas) values (3, 'Maze', ''), (4, 'Open field', '')",
             "insert into Animals(Id, Name, AnimalSize, DefaultArena) values (1, 'Rex', '', '4|-1'), "
             "(2, 'Tom', '', '')",
             "insert into Fields(Id, Name, Category, Type, Unit) values (7, 'Weight', 1, 1, 'g'), "
             "(8, 'Dose', 1, 2, '')",
             "insert into Choices(Id, IdField, Name, Ordre) values (81, 8, 'Low', 0), (82, 8, 'High', 1)",
             "insert into Tests(Id, Title, IdAnimal, IdProtocol, DateAnalyse, ParamsDetection) values "
             "(10, 'Rex day 1', 1, 3, 1700000000, '')",
             "insert into Tests(Id, Title, IdAnimal, IdProtocol, Fields) values (11, 'Tom day 1', 2, 3, '')",
             "insert into ReportsData(IdReport, IdTest) values (1, 11)"});
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_experiment.m_Shell.m_PostMessage = [this](int message, std::intptr_t w, std::intptr_t l) {
            m_posted.push_back({message, int(w), int(l)});
        };
        // Drops anything recorded while the experiment was opened, so a test counts only the boxes
        // it caused.
        m_ui.Clear();
    }
    // The modified flag is cleared first, so the edits made in memory do not count as unsaved work
    // when the experiment closes. The language goes back to English for the next test.
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
    // Reads what is really in the working copy, not what the experiment holds in memory. The query
    // has to name its column v; each row adds its value and a semicolon, so a count of two gives
    // "2;" and no rows give an empty string. "?" means that the file could not be opened.
    wxString Stored(const wxString& sql)
    {
        SQLite::Database db;
        if (db.OpenReadOnly(m_experiment.GetWorkingPath()) != SQLITE_OK)
            return "?";
        SQLite::TablePtr rows = db.Query(sql);
        wxString text;
        for (bool row = rows.MoveFirst(); row; row = rows->MoveNext())
            text << rows->GetString("v") << ";";
        return text;
    }
    // Looks for an exact match and returns -1 when there is none.
    static int IndexOf(CReadOnlyCB* combo, const wxString& text)
    {
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            if (combo->GetString(i) == text)
                return int(i);
        return -1;
    }

    struct tPosted
    {
        int message, w, l;
    };
    testlib::UiRecorder m_ui;
    // Declared before the experiment, so it is destroyed after it and the file outlives its user.
    testlib::TempExperiment m_file{"dialog.mvdb"};
    CExperiment m_experiment;
    std::vector<tPosted> m_posted;
};

TEST_F(TestDialog, ANewTestShowsTheIdOfTheNextInsertAndCancelWritesNothing)
{
    {
        CDlgTest dialog(nullptr, m_experiment);
        dialog.Show();
        // The dialog finds the id by a trial insert that it rolls back: rows 10 and 11 exist, so
        // it shows 12.
        EXPECT_EQ(dialog.GetIdText()->GetValue(), "12");
        dialog.GetAutoTitle()->SetValue(false);
        // SetValue() sends no event, so the switch that a click on the box would make is called by
        // hand.
        dialog.SetAutomaticTitle(false);
        dialog.GetTitleText()->ChangeValue("Never stored");
        Click(dialog.GetButton(IDCANCEL));
    }
    EXPECT_EQ(Stored("select count(*) as v from Tests"), "2;") << "the probe was rolled back";
    // A second dialog gets 12 again, which shows that neither the trial nor the cancelled dialog
    // left a trace in the numbering.
    CDlgTest dialog(nullptr, m_experiment);
    dialog.Show();
    EXPECT_EQ(dialog.GetIdText()->GetValue(), "12") << "the probe does not use up the id";
}

TEST_F(TestDialog, AnEmptyTitleWithoutTheAutomaticNameIsRefused)
{
    CDlgTest dialog(nullptr, m_experiment);
    dialog.Show();
    EXPECT_TRUE(dialog.GetAutoTitle()->GetValue()) << "a new test starts with the automatic name";
    EXPECT_FALSE(dialog.GetTitleText()->IsEditable());
    EXPECT_FALSE(dialog.GetTitleText()->GetValue().empty()) << "the name built from the template";
    dialog.GetAutoTitle()->SetValue(false);
    dialog.SetAutomaticTitle(false);
    EXPECT_TRUE(dialog.GetTitleText()->IsEditable());
    // Turning the automatic name off clears the generated text instead of leaving it as a title to
    // edit.
    EXPECT_TRUE(dialog.GetTitleText()->GetValue().empty());
    Click(dialog.GetButton(IDOK));
    EXPECT_TRUE(dialog.IsShown());
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(1110));
    EXPECT_EQ(Stored("select count(*) as v from Tests"), "2;");

    // The same dialog is used again after its refusal, and this time OK stores the test and closes
    // it.
    dialog.GetTitleText()->ChangeValue("Tom day 2");
    Click(dialog.GetButton(IDOK));
    EXPECT_FALSE(dialog.IsShown());
    // The id foretold at the start is the one really given, and it agrees in the dialog, the table
    // and the experiment's list.
    EXPECT_EQ(dialog.GetTest().m_Id, 12);
    EXPECT_EQ(Stored("select Title as v from Tests where Id=12"), "Tom day 2;");
    EXPECT_EQ(m_experiment.Tests().count(12), 1u);
}

TEST_F(TestDialog, AnAnimalLendsItsLastAnalysedTestsDetectionOrElseItsSizeBounds)
{
    CDlgTest dialog(nullptr, m_experiment);
    dialog.Show();
    CAnimal* tom = m_experiment.FindAnimal(2);
    ASSERT_NE(tom, nullptr);
    // Tom's one test, 11, has no analysis to borrow detection settings from, so his own size
    // bounds apply. They are changed after the dialog is open and take effect because they are
    // read when the animal is selected.
    tom->m_bUseExpSize = false;
    tom->m_Size.m_ScaledMin = 12.7;
    tom->m_Size.m_ScaledMax = 48.9;
    dialog.SelectAnimal(IndexOf(dialog.GetAnimals(), "Tom"));
    // The bounds are cut to whole numbers, not rounded: 12.7 becomes 12 and 48.9 becomes 48, where
    // rounding would give 13 and 49.
    EXPECT_EQ(dialog.GetTest().m_ParamsDetection.m_nSizeMin, 12);
    EXPECT_EQ(dialog.GetTest().m_ParamsDetection.m_nSizeMax, 48);
}

TEST_F(TestDialog, AnAnalysedTestKeepsItsAnimalProtocolAndArena)
{
    // Test 10 has an analysis date, which locks the choices its results depend on. Test 11 has
    // none and stays open to change.
    CDlgTest analysed(nullptr, m_experiment, 10);
    analysed.Show();
    EXPECT_FALSE(analysed.GetAnimals()->IsEnabled());
    EXPECT_FALSE(analysed.GetProtocols()->IsEnabled());
    EXPECT_FALSE(analysed.GetArenas()->IsEnabled());
    EXPECT_EQ(analysed.GetStatusText()->GetValue(), LangString(235));

    CDlgTest pending(nullptr, m_experiment, 11);
    pending.Show();
    EXPECT_TRUE(pending.GetAnimals()->IsEnabled());
    EXPECT_TRUE(pending.GetProtocols()->IsEnabled());
    EXPECT_EQ(pending.GetStatusText()->GetValue(), LangString(233));
    // The status text follows at once, without a store, and exclusion takes precedence over the
    // pending state.
    pending.SetExcluded(true);
    EXPECT_EQ(pending.GetStatusText()->GetValue(), LangString(576));
}

TEST_F(TestDialog, ExcludingOrChangingAListValueClearsTheCachedResultsButNotesDoNot)
{
    // One edit and the number of cached rows expected after OK, written the way Stored() returns
    // it: "1;" is kept, "0;" is cleared.
    struct Case
    {
        const char* what;
        std::function<void(CDlgTest&)> edit;
        const char* reports;
    };
    const Case cases[] = {
        {"notes", [](CDlgTest& d) { d.GetNotes()->ChangeValue("calm"); }, "1;"},
        {"number typed with a comma",
         [](CDlgTest& d)
         {
             d.GetGrid()->SetPropertyValue("f7", "1,5");
             // Setting a property from code sends no change event, so the dialog has to be told
             // that field 7 changed.
             d.FieldChanged(7);
         },
         "1;"},
        {"list value",
         [](CDlgTest& d)
         {
             auto* list = dynamic_cast<CMyPropertyGridProperty*>(d.GetGrid()->GetPropertyByName("f8"));
             // A failed ASSERT here leaves only this lambda, not the test: the loop would go on to
             // click OK with nothing changed.
             ASSERT_NE(list, nullptr);
             list->SetCurOption(1);
             d.FieldChanged(8);
         },
         "0;"},
    };
    for (const Case& c : cases)
    {
        // Puts back exactly one cached row, so a case does not depend on what the one before it
        // cleared.
        RunSql(m_experiment.GetWorkingPath(),
               {"delete from ReportsData", "insert into ReportsData(IdReport, IdTest) values (1, 11)"});
        CDlgTest dialog(nullptr, m_experiment, 11);
        dialog.Show();
        c.edit(dialog);
        Click(dialog.GetButton(IDOK));
        EXPECT_FALSE(dialog.IsShown()) << c.what;
        EXPECT_EQ(Stored("select count(*) as v from ReportsData where IdTest=11"), wxString(c.reports))
            << c.what;
    }
    // The note comes from the first case and is still there after two more dialogs have stored the
    // same test, so a store keeps what it did not change.
    EXPECT_EQ(Stored("select Comment as v from Tests where Id=11"), "calm;");
    // The decimal comma is understood: "1,5" is held as 1.5.
    EXPECT_DOUBLE_EQ(m_experiment.Tests().at(11)->FindFieldContent(m_experiment, 7)->m_dValue, 1.5);

    // The list case ended with the cache empty, so a row is needed again before exclusion can be
    // seen to clear it.
    RunSql(m_experiment.GetWorkingPath(), {"insert into ReportsData(IdReport, IdTest) values (1, 11)"});
    CDlgTest dialog(nullptr, m_experiment, 11);
    dialog.Show();
    dialog.SetExcluded(true);
    Click(dialog.GetButton(IDOK));
    EXPECT_EQ(Stored("select Status as v from Tests where Id=11"), "1;");
    EXPECT_EQ(Stored("select count(*) as v from ReportsData where IdTest=11"), "0;");
}

TEST_F(TestDialog, AFailedWriteKeepsTheDialogAndItsEdits)
{
    CDlgTest dialog(nullptr, m_experiment, 11);
    dialog.Show();
    dialog.GetNotes()->ChangeValue("kept");
    {
        SQLite::Database holder;
        ASSERT_EQ(SQLITE_OK, holder.Open(m_experiment.GetWorkingPath()));
        // The open transaction on a second connection keeps the database locked, so the dialog's
        // own write fails.
        ASSERT_TRUE(holder.BeginTransaction());
        Click(dialog.GetButton(IDOK));
        // Ends the lock, and the scope closes the connection, before OK is clicked again below.
        holder.RollbackTransaction();
    }
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.GetNotes()->GetValue(), "kept");
    EXPECT_EQ(dialog.GetTest().m_Id, 11);
    // The same click now succeeds with the note typed before the failure; nothing had to be
    // entered again.
    Click(dialog.GetButton(IDOK));
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(Stored("select Comment as v from Tests where Id=11"), "kept;");
}

TEST_F(TestDialog, AReadOnlyExperimentRefusesTheStoreAndKeepsTheDialog)
{
    CDlgTest dialog(nullptr, m_experiment, 11);
    dialog.Show();
    // Set once the dialog is already open, so the refusal has to come from the store itself.
    m_experiment.Document().SetReadOnlyFlag(true);
    Click(dialog.GetButton(IDOK));
    // TearDown() does not reset this flag, so it is taken back here, before the checks that could
    // end the test early.
    m_experiment.Document().SetReadOnlyFlag(false);
    EXPECT_TRUE(dialog.IsShown());
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(947));
}

TEST_F(TestDialog, ScreenshotsInBothLanguages)
{
    for (const int language : {1036, 1033})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        CDlgTest dialog(nullptr, m_experiment, 11);
        dialog.Show();
        // A condition that never holds makes this a fixed 100 ms of event handling, in which the
        // dialog can finish painting.
        testlib::PumpUntil([] { return false; }, 100ms);
        SaveScreenshot(&dialog, language == 1036 ? "test-dialog-fr" : "test-dialog-en");
    }
}

} // namespace
