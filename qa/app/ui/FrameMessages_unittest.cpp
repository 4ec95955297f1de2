/*
 * Tests two pieces of the main frame's logic without a frame: which pane blocks a refresh mask
 * selects, and what happens to a test once its analysis ends. The analysis tests work on a real
 * experiment file whose test 10 exists three times: as the current record, as the entry in the
 * list and as a row in the working copy. StoreEndedAnalysis has to bring these into agreement or
 * leave them apart, depending on its arguments and on the answers of the callbacks in
 * tAnalysisEndUi.
 */
#include "app/ui/AnalysisEnd.h"
#include "app/ui/PaneRefresh.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "experiment/Experiment.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace
{

// The enumerator's value is the index, so kNames must keep the order of ePaneRefresh. Each name is
// followed by a space, which is why the expected strings end in one.
std::string Names(const std::vector<ePaneRefresh>& blocks)
{
    static const char* const kNames[] = {"regroup", "trees",        "protocols", "fields",  "animals",
                                         "tests",   "tests+videos", "video",     "grouping"};
    std::string out;
    for (ePaneRefresh block : blocks)
        out += std::string(kNames[static_cast<int>(block)]) + " ";
    return out;
}

// A block wanted by several bits runs once: animals alone gives trees and animals, tests alone
// gives trees and tests, and both together give trees, animals, tests.
TEST(PaneRefresh, BlocksRunByMaskInTheirOrder)
{
    struct Case
    {
        std::intptr_t mask;
        const char* blocks;
    } cases[] = {
        // Everything but the deleted-test and grouping blocks.
        {0, "regroup trees protocols fields animals tests video "},
        {kRefreshProtocols, "regroup trees protocols "},
        {kRefreshAnimals, "trees animals "},
        {kRefreshTests, "trees tests "},
        {kRefreshTestsAndVideos, "tests+videos "},
        {kRefreshVideo, "video "},
        {kRefreshFields, "regroup fields "},
        {kRefreshGrouping, "grouping "},
        {kRefreshFields | kRefreshTestsAndVideos | kRefreshGrouping, "regroup fields tests+videos grouping "},
        {kRefreshAnimals | kRefreshTests, "trees animals tests "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(c.blocks, Names(PaneRefreshBlocks(c.mask)));
    }
}

// Returns void so that ASSERT_TRUE can be used in it.
void RunSql(const wxString& path, std::initializer_list<const char*> statements)
{
    wxString error;
    ASSERT_TRUE(testlib::ExecuteSql(path, statements, &error)) << error;
}

// An experiment whose test 10 has just been analysed in memory: its current test with a track
// of three samples.
class AnalysisEndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        AppCore().m_Language.SetInterfaceLanguage(1033);
        RunSql(m_file.Path(),
               {"insert into Protocols(Id, Name) values (3, 'Maze')",
                "insert into Animals(Id, Name) values (1, 'Rat <1>')",
                "insert into Tests(Id, Title, IdAnimal, IdProtocol) values (10, 't10', 1, 3)"});
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        CTestRecord& test = m_experiment.m_CurrentTest;
        // Copies only the CInfosTest part of the listed entry into the current record. The two
        // stay separate objects, so a test can see one change without the other.
        static_cast<CInfosTest&>(test) = *m_experiment.Tests().at(10);
        test.m_InfosAnalyse.m_first = {0, 0, 0, -1};
        test.m_InfosAnalyse.m_last = {89, 3000, 0, -1};
        m_ui.Clear();
    }

    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }

    // Reads through a connection of its own, so it sees only what has been committed to the
    // working copy. It gives -1 when the file cannot be opened or the row is missing, which keeps
    // a failed read apart from 0, the value expected before a date is written.
    std::int64_t StoredDateAnalyse()
    {
        SQLite::Database db;
        if (db.OpenReadOnly(m_experiment.GetWorkingPath()) != SQLITE_OK)
            return -1;
        SQLite::TablePtr row = db.Query("select DateAnalyse from Tests where Id=10");
        return row.MoveFirst() ? row->GetInt64("DateAnalyse") : -1;
    }

    // Asks the entry in the list, not the current record.
    bool ListedAsAnalysed() const { return m_experiment.Tests().at(10)->IsAnalysed(); }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"rats.mvdb"};
    CExperiment m_experiment;
};

TEST_F(AnalysisEndTest, StoredTestIsListedAsAnalysedOnlyOnceWritten)
{
    tAnalysisEndUi ui;
    int asked = 0;
    // The comma operator counts the call and then answers yes; the count must stay 0, as this path
    // stores without asking.
    ui.m_AskKeep = [&](const wxString&) { return ++asked, true; };
    EXPECT_EQ(eAnalysisEnd::Stored, StoreEndedAnalysis(m_experiment, nullptr, false, ui));
    EXPECT_EQ(0, asked);
    EXPECT_NE(0, m_experiment.m_CurrentTest.m_DateAnalyse);
    // The date in memory and the date in the file must be the same value, not merely both set.
    EXPECT_EQ(m_experiment.m_CurrentTest.m_DateAnalyse, StoredDateAnalyse());
    EXPECT_TRUE(ListedAsAnalysed());
    EXPECT_TRUE(m_experiment.IsModified());
}

TEST_F(AnalysisEndTest, LockedFileIsToldAndRetriedOrLeftUnstored)
{
    // Refused first: the retry then stores into the same file.
    for (const bool retry : {false, true})
    {
        SCOPED_TRACE(retry);
        // The list entry is reset for each round, so that being listed as analysed can only come
        // from this round's call.
        m_experiment.Tests().at(10)->m_DateAnalyse = 0;
        SQLite::Database holder;
        ASSERT_EQ(SQLITE_OK, holder.Open(m_experiment.GetWorkingPath()));
        // The open transaction of this second connection keeps the working copy locked against the
        // store. SQLite then reports error 5, SQLITE_BUSY, which the message must show.
        ASSERT_TRUE(holder.BeginTransaction());
        std::vector<wxString> messages;
        // Starts as true so that the check below also fails if the callback is never called.
        bool listedMeanwhile = true;
        tAnalysisEndUi ui;
        ui.m_AskRetry = [&](const wxString& message)
        {
            messages.push_back(message);
            listedMeanwhile = ListedAsAnalysed();
            // The lock is released inside the callback, before it answers yes, so the second
            // attempt succeeds and exactly one message is seen.
            if (retry)
                holder.CommitTransaction();
            return retry;
        };
        const eAnalysisEnd result = StoreEndedAnalysis(m_experiment, nullptr, false, ui);
        // After a refusal the lock is still held; it is let go before the stored date is read
        // back.
        if (!retry)
            holder.RollbackTransaction();
        ASSERT_EQ(1u, messages.size());
        EXPECT_TRUE(messages[0].Contains("Error : 5 (")) << messages[0];
        EXPECT_FALSE(listedMeanwhile);
        EXPECT_EQ(retry ? eAnalysisEnd::Stored : eAnalysisEnd::NotStored, result);
        EXPECT_EQ(retry, ListedAsAnalysed());
        EXPECT_EQ(retry ? m_experiment.m_CurrentTest.m_DateAnalyse : 0, StoredDateAnalyse());
    }
}

TEST_F(AnalysisEndTest, FromTheDetectionSettingsTheUserKeepsOrRefusesAndNothingIsWritten)
{
    CTestRecord& test = m_experiment.m_CurrentTest;
    struct Case
    {
        // Says whether the test had an analysis before this run: its date is then 1600000000,
        // otherwise 0.
        bool previous;
        bool keep;
    } cases[] = {{false, true}, {true, true}, {true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.previous << c.keep);
        test.m_DateAnalyse = c.previous ? 1600000000 : 0;
        test.m_ParamsDetection.m_nThreshold = 40;
        m_experiment.Tests().at(10)->m_DateAnalyse = test.m_DateAnalyse;
        // The backup is taken while the threshold is 40 and the old date is set. The later change
        // to 70 is therefore what a refusal has to undo.
        test.BackupAnalysis(true);
        // The run was made with other settings.
        test.m_ParamsDetection.m_nThreshold = 70;
        wxString question;
        tAnalysisEndUi ui;
        ui.m_AskKeep = [&](const wxString& message)
        {
            question = message;
            return c.keep;
        };
        const eAnalysisEnd result = StoreEndedAnalysis(m_experiment, nullptr, true, ui);
        // One summary, or the new and the previous one; the title as text, never markup.
        EXPECT_TRUE(question.StartsWith("The analysis has ended.")) << question;
        EXPECT_EQ(c.previous, question.Contains("Previous analysis")) << question;
        // Each summary holds one opening bracket, so the count is 1 for the new analysis alone and
        // 2 with the previous one.
        EXPECT_EQ(c.previous ? 2u : 1u, question.Freq('[')) << question;
        EXPECT_TRUE(question.Contains(EscapeHtmlText("t10 ( Rat <1> )"))) << question;
        // The file keeps 0 even when the user keeps the result: on this path the new date reaches
        // only the current record and the list.
        EXPECT_EQ(0, StoredDateAnalyse());
        if (c.keep)
        {
            EXPECT_EQ(eAnalysisEnd::Kept, result);
            EXPECT_NE(1600000000, test.m_DateAnalyse);
            EXPECT_EQ(test.m_DateAnalyse, m_experiment.Tests().at(10)->m_DateAnalyse);
            EXPECT_EQ(70, test.m_ParamsDetection.m_nThreshold);
        }
        else
        {
            // A refusal puts back both the date and the threshold, in the list as well as in the
            // record, and uses up the backup.
            EXPECT_EQ(eAnalysisEnd::Restored, result);
            EXPECT_EQ(1600000000, test.m_DateAnalyse);
            EXPECT_EQ(1600000000, m_experiment.Tests().at(10)->m_DateAnalyse);
            EXPECT_EQ(40, test.m_ParamsDetection.m_nThreshold);
            EXPECT_FALSE(test.GetBackup(false).m_bPresent);
        }
    }
}

// The same record is passed twice, first with a run stopped by the user and then with one that was
// not, so an answer stuck at true would show. The callbacks are left empty.
TEST_F(AnalysisEndTest, PassStoppedByTheUserKeepsItsSource)
{
    tVideoRunSummary run;
    run.m_bStoppedByUser = true;
    StoreEndedAnalysis(m_experiment, &run, false, {});
    EXPECT_TRUE(IsAnalysisStoppedByUser(m_experiment));
    m_experiment.m_CurrentTest.m_InfosAnalyse.m_last[2] = 2;
    run.m_bStoppedByUser = false;
    StoreEndedAnalysis(m_experiment, &run, false, {});
    EXPECT_FALSE(IsAnalysisStoppedByUser(m_experiment));
}

} // namespace
