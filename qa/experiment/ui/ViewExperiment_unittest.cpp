/*
 * Checks the experiment page: its header, the protocol, animal and test summaries, the notes and
 * the to-do list. A test passes SQL to Open, which fills the file, opens it and calls OnOpened to
 * bring the page up to date. Changes made after that reach the summary only through another
 * BuildSummaryHtml. Expected texts are looked up by number in the language tables, so the checks
 * follow the wording of the build.
 */
#include "experiment/ui/ViewExperiment.h"

#include "ExperimentFileTest.h"

#include "controls/PPHtmlStatic.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "db/SQLite.h"
#include "experiment/Experiment.h"
#include "experiment/ui/ViewTodo.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <chrono>

using namespace std::chrono_literals;

namespace
{

// Holds the page in a real frame around the experiment of the base class. The page exists before a
// file is opened and keeps using m_experiment, so it has to be gone before the base class closes
// that experiment.
class ExperimentPage : public ExperimentFileTest
{
protected:
    // The angle brackets in the name let a test see that the header escapes it.
    ExperimentPage() : ExperimentFileTest("summary <1>.mvdb") {}
    void SetUp() override
    {
        // Goes first because it sets the language and the resource folder that the page needs when
        // it is built.
        ExperimentFileTest::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, "experiment", wxDefaultPosition, wxSize(1000, 700));
        // The frame owns the page as its child, so destroying the frame is enough and the page
        // must not be deleted by itself.
        m_page = new CViewExperiment(m_frame, wxID_ANY, m_experiment);
        m_frame->Show();
    }
    void TearDown() override
    {
        testlib::DestroyNow(m_frame);
        // Lets events still waiting after the destruction run out before the experiment is closed.
        testlib::PumpUntil([] { return false; }, 10ms);
        ExperimentFileTest::TearDown();
    }
    // Called by Open as its last step, once the working copy is complete.
    void OnOpened() override
    {
        m_page->ShowNotes();
        m_page->BuildSummaryHtml();
    }
    wxString StoredNotes()
    {
        SQLite::Database db;
        if (db.OpenReadOnly(m_experiment.GetWorkingPath()) != SQLITE_OK)
            return "?";
        SQLite::TablePtr row = db.Query("select Value from Infos where Name='Notes'");
        return row.MoveFirst() ? row->GetString("Value") : wxString("<none>");
    }

    wxFrame* m_frame = nullptr;
    CViewExperiment* m_page = nullptr;
};

TEST_F(ExperimentPage, WithoutAnExperimentOnlyTheHeaderShows)
{
    m_page->BuildSummaryHtml();
    EXPECT_TRUE(m_page->GetHeaderText().Contains(LangString(257)));
    EXPECT_TRUE(m_page->GetHeaderText().Contains("<hr "));
    // The frame was shown in SetUp, so a false result comes from the page hiding its tabs, not
    // from a hidden window around them.
    EXPECT_FALSE(m_page->GetTabs()->IsShownOnScreen());
}

TEST_F(ExperimentPage, ProtocolsWithoutAnimalsAskForAnimalsAndDisableTheTests)
{
    Open({"insert into Protocols(Id, Name) values (3, 'Maze')"});
    // Either form of escaping passes: the HTML entities or a doubled opening bracket.
    EXPECT_TRUE(m_page->GetHeaderText().Contains("summary &lt;1&gt;") ||
                m_page->GetHeaderText().Contains("summary <<1>"))
        << "the name is escaped: " << m_page->GetHeaderText();
    EXPECT_EQ(m_page->GetProtocolsText(), LangString(327));
    EXPECT_TRUE(m_page->GetAnimalsText().StartsWith(LangString(238)));
    EXPECT_EQ(m_page->GetTestsText(), LangString(174));
    EXPECT_FALSE(m_page->GetButton(CViewExperiment::IDC_ADD_TEST)->IsEnabled());
}

TEST_F(ExperimentPage, TestsWithoutAnyAnimalAreCountedAndListedButNoneCanBeAdded)
{
    // A test whose animal was never set, as the tree shows it under "Undefined".
    Open({"insert into Protocols(Id, Name) values (3, 'Maze')",
          "insert into Tests(Id, Title, IdProtocol) values (12, 'Mouse 1', 3)"});
    // With all three hooks set, the add buttons that stay disabled below are disabled for want of
    // an animal, not for want of a hook.
    CViewExperiment::tHooks hooks;
    hooks.m_ShowTestsList = [] {};
    hooks.m_NewTest = [] { return -1; };
    hooks.m_CreateMultipleTests = [] {};
    m_page->SetHooks(hooks);
    // Open has already built the summary without the hooks, so it is built again.
    m_page->BuildSummaryHtml();
    const wxString tests = m_page->GetTestsText();
    EXPECT_TRUE(tests.StartsWith(LangString(283))) << tests;
    EXPECT_TRUE(tests.Contains(FormatLang(285, 1))) << tests;
    EXPECT_TRUE(m_page->GetButton(CViewExperiment::IDC_TESTS_LIST)->IsEnabled());
    EXPECT_FALSE(m_page->GetButton(CViewExperiment::IDC_ADD_TEST)->IsEnabled());
    EXPECT_FALSE(m_page->GetButton(CViewExperiment::IDC_ADD_TESTS)->IsEnabled());
}

TEST_F(ExperimentPage, TestsAreCountedOnceExcludedFirstAndFieldNamesAreEscaped)
{
    // Test 10 is analysed but excluded by its Status of 1, test 11 is analysed, and test 12 has no
    // analysis date. Each belongs to one count, so 1 + 1 + 1 makes the total of 3.
    Open({"insert into Protocols(Id, Name) values (3, 'Maze')",
          "insert into Animals(Id, Name) values (1, 'Rex')",
          "insert into Fields(Id, Name, Category, Type) values (7, 'a<b', 1, 0)",
          "insert into Tests(Id, Title, IdAnimal, IdProtocol, DateAnalyse, Status) values (10, 't', 1, 3, 5, "
          "1)",
          "insert into Tests(Id, Title, IdAnimal, IdProtocol, DateAnalyse) values (11, 't', 1, 3, 5)",
          "insert into Tests(Id, Title, IdAnimal, IdProtocol) values (12, 't', 1, 3)"});
    const wxString tests = m_page->GetTestsText();
    EXPECT_TRUE(tests.StartsWith(FormatLang(284, 3))) << tests;
    EXPECT_TRUE(tests.Contains(FormatLang(285, 1)));
    EXPECT_TRUE(tests.Contains(FormatLang(287, 1))) << "the excluded analysed test is not analysed";
    EXPECT_TRUE(tests.Contains(FormatLang(579, 1)));
    EXPECT_FALSE(tests.Contains("a<b")) << tests;

    // The SQL changes only the file. The tests already loaded keep their flag, so it is cleared in
    // memory as well.
    RunSql(m_experiment.GetWorkingPath(), {"update Tests set Status=0"});
    for (auto& [id, test] : m_experiment.Tests())
        test->m_bExcluded = false;
    m_page->BuildSummaryHtml();
    EXPECT_FALSE(m_page->GetTestsText().Contains("index=9")) << "no excluded cell without excluded tests";
}

TEST_F(ExperimentPage, NotesAreWrittenOnlyWhenChanged)
{
    Open({"insert into Protocols(Id, Name) values (3, 'Maze')"});
    EXPECT_EQ(StoredNotes(), "");
    // ChangeValue sends no text event, so SaveNotes has to notice the change from the text itself.
    // The quotes check that the value survives being written by SQL.
    m_page->GetNotesEdit()->ChangeValue("Bring 'cheese'");
    EXPECT_EQ(StoredNotes(), "") << "nothing before the save";
    m_page->SaveNotes();
    EXPECT_EQ(StoredNotes(), "Bring 'cheese'");
    // The row is made to differ from the page, so a needless second write would put the cheese
    // back.
    RunSql(m_experiment.GetWorkingPath(), {"update Infos set Value='other' where Name='Notes'"});
    m_page->SaveNotes();
    EXPECT_EQ(StoredNotes(), "other") << "unchanged notes write nothing";
}

TEST_F(ExperimentPage, TheTodoListSortsPlannedTestsByDay)
{
    Open({"insert into Protocols(Id, Name) values (3, 'Maze')",
          "insert into Animals(Id, Name) values (1, 'Rex')"});
    // A fixed moment in local time, handed to BuildHtml below, keeps the result independent of the
    // clock.
    wxDateTime now(27, wxDateTime::Dec, 2026, 12, 0, 0);
    const std::int64_t today = wxDateTime(27, wxDateTime::Dec, 2026, 23, 59, 59).GetTicks();
    // One second after the value above, so the two tests sit on either side of midnight.
    const std::int64_t tomorrow = wxDateTime(28, wxDateTime::Dec, 2026, 0, 0, 0).GetTicks();
    const std::int64_t yesterday = wxDateTime(26, wxDateTime::Dec, 2026, 9, 0, 0).GetTicks();
    // Puts the test into the experiment in memory only, with no row in the file; the list is built
    // from there.
    auto add = [this](int id, const wxString& title, std::int64_t date)
    {
        auto test = std::make_unique<CInfosTest>();
        test->m_Id = id;
        test->m_Title = title;
        test->m_IdAnimal = 1;
        test->m_IdProtocol = 3;
        test->m_ForecastDateAcq = date;
        m_experiment.Tests().Put(id, std::move(test));
    };
    add(1, "Rex late", yesterday);
    add(2, "day <2>", today);
    add(3, "tomorrow", tomorrow);
    CViewTodo* todo = m_page->GetTodo();
    const wxString html = todo->BuildHtml(now.GetTicks());
    // Find gives a position, or -1 when the heading is missing. The order of the three positions
    // is the order of the sections, and a test's place between them tells its section.
    const int overdue = html.Find(LangString(582));
    const int inToday = html.Find(LangString(581));
    const int later = html.Find(LangString(583));
    ASSERT_GE(overdue, 0);
    ASSERT_GT(inToday, overdue);
    ASSERT_GT(later, inToday);
    EXPECT_GT(html.Find("msg=\"2\""), inToday) << "23:59:59 is today";
    EXPECT_LT(html.Find("msg=\"2\""), later);
    EXPECT_GT(html.Find("msg=\"3\""), later) << "00:00:00 tomorrow is a next day";
    // Otherwise the animal's name goes in front, as in "Rex - day <2>" in the next check.
    EXPECT_TRUE(html.Contains(">Rex late</a>")) << "a title with the animal's name is shown alone";
    EXPECT_TRUE(html.Contains("Rex - day &lt;2&gt;</a>") || html.Contains("Rex - day <<2>")) << html;

    // Twelve more tests for today, each dated its id in seconds before 23:59:59: 21 is the
    // earliest, 10 the latest of them. With test 2 that makes thirteen, so ids 21 down to 12 are
    // shown and 11, 10 and 2 are cut.
    for (int id = 10; id < 22; ++id)
        add(id, wxString::Format("today %d", id), today - id);
    const wxString many = todo->BuildHtml(now.GetTicks());
    EXPECT_TRUE(many.Contains("<tr><td>...</td></tr>"));
    int links = 0;
    // Counts the lines by their common beginning. Test 2 is titled "day", not "today", so it would
    // not be counted here.
    for (std::size_t at = many.find("Rex - today "); at != wxString::npos;
         at = many.find("Rex - today ", at + 1))
        ++links;
    EXPECT_EQ(links, 10) << "ten lines for today, the earliest first";
    EXPECT_FALSE(many.Contains("msg=\"2\"")) << "the latest of today's thirteen is cut";
    EXPECT_TRUE(many.Contains("msg=\"1\"")) << "overdue tests are never cut";
}

TEST_F(ExperimentPage, ScreenshotsInBothLanguages)
{
    Open({"insert into Protocols(Id, Name) values (3, 'Maze')",
          "insert into Animals(Id, Name) values (1, 'Rex')",
          "insert into Tests(Id, Title, IdAnimal, IdProtocol) values (12, 'Rex day 1', 1, 3)"});
    for (const int language : {1036, 1033})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        // The page was built in the previous language, so its texts are set anew, and the layout
        // follows because their lengths change.
        m_page->TranslateTexts();
        m_frame->Layout();
        testlib::PumpUntil([] { return false; }, 100ms);
        SaveScreenshot(m_frame, language == 1036 ? "experiment-page-fr" : "experiment-page-en");
    }
}

} // namespace
