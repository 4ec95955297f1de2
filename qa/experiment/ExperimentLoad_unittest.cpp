/*
 * Checks how stored paths are converted and how an experiment's rows turn into objects and
 * settings when it is opened. Most tests write rows into the closed file with RunSql, call Open()
 * and compare the loaded members, some of them also after Close() has put the defaults back.
 * Display options have two sources, the file and a history reached through shell hooks, and the
 * last two tests fix which of them wins and when each is written.
 */
#include "experiment/Experiment.h"

#include "core/AppCore.h"
#include "db/StoredPath.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <map>

namespace
{

// A failed ASSERT returns from this helper alone; the calling test carries on with the rows that
// were written.
void RunSql(const wxString& path, std::initializer_list<const char*> statements)
{
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(path));
    for (const char* sql : statements)
        ASSERT_EQ(SQLITE_OK, db.Execute(sql)) << sql << ": " << db.GetErrorMessage();
}

// The folder is replaced by "..\" and slashes become backslashes, and letter case is ignored in
// the match: /DATA/Exp/v.avi in /data/exp/ gives ..\v.avi. Paths outside the folder, shorter than
// it, or without a folder to compare with come back unchanged.
TEST(StoredPath, InsideTheFolderBecomesRelativeWithBackslashes)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* stored;
    } cases[] = {
        {"/data/exp/mice_files/Test_3.mvf", "/data/exp/", "..\\mice_files\\Test_3.mvf"},
        {"/DATA/Exp/v.avi", "/data/exp/", "..\\v.avi"},
        {"/data/other/v.avi", "/data/exp/", "/data/other/v.avi"},
        {"/data/ex", "/data/exp/", "/data/ex"},
        {"/data/exp/v.avi", "", "/data/exp/v.avi"},
        {"", "/data/exp/", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.stored, MakeStoredPath(c.path, c.folder));
    }
}

// The reverse step takes only "..\" with a backslash as the marker, so "../v.avi" remains an
// ordinary relative path. Backslashes are converted only behind the marker: C:\videos\v.avi is
// returned as it stands.
TEST(StoredPath, MarkerResolvesAgainstTheFolderItself)
{
    struct Case
    {
        const char* stored;
        const char* folder;
        const char* path;
    } cases[] = {
        {"..\\mice_files\\Test_3.mvf", "/data/exp/", "/data/exp/mice_files/Test_3.mvf"},
        {"..\\v.avi", "", "v.avi"},
        {"../v.avi", "/data/exp/", "../v.avi"},
        {"C:\\videos\\v.avi", "/data/exp/", "C:\\videos\\v.avi"},
        {"[[2]]", "/data/exp/", "[[2]]"},
        {"", "/data/exp/", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(c.path, ResolveStoredPath(c.stored, c.folder));
    }
}

class ExperimentLoadTest : public testing::Test
{
protected:
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }

    void Open()
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        // The streamed text is evaluated only when the check fails, so front() is not reached on
        // an empty list.
        EXPECT_TRUE(m_ui.Boxes().empty()) << m_ui.Boxes().front().text;
    }

    // The trailing slash matters: GetFolder() returns the same form, and the tests append file
    // names directly.
    wxString Folder() const { return m_file.Dir().Path().string() + "/"; }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"mice.mvdb"};
    // Declared last, so the experiment is destroyed before its file and before the recorder of
    // message boxes.
    CExperiment m_experiment;
};

TEST_F(ExperimentLoadTest, PathsAreRelativeToTheOpenExperiment)
{
    EXPECT_EQ("/data/v.avi", m_experiment.GetRelativePath("/data/v.avi"));
    // No experiment: the marker stands for no folder at all.
    EXPECT_EQ("v.avi", m_experiment.GetAbsolutePath("..\\v.avi"));
    Open();
    EXPECT_EQ(Folder(), m_experiment.GetFolder());
    EXPECT_EQ("..\\mice_files\\a b.avi", m_experiment.GetRelativePath(Folder() + "mice_files/a b.avi"));
    EXPECT_EQ("/elsewhere/v.avi", m_experiment.GetRelativePath("/elsewhere/v.avi"));
    EXPECT_EQ(Folder() + "mice_files/a b.avi", m_experiment.GetAbsolutePath("..\\mice_files\\a b.avi"));
}

TEST_F(ExperimentLoadTest, FavoritesLoadInIdOrderWithTheirColumnMap)
{
    // The rows are inserted as 9, 4, 6, 2, 3, so the ascending order found after loading cannot be
    // the order of insertion.
    RunSql(
        m_file.Path(),
        {
            "insert into Favorites(Id, Name, IdProtocol, IdReport, IdFilter, GroupBy, OrderTests, Collapsed, "
            "Checked, Columns, SldCurve, TypeView, Chart, File, bUpdateFile) values (9, 'all', 5, 6, 2, "
            "'v;1|p;5', -2, 'c', 'k', 'cols', 30, 3, '0|1', '..\\out.xlsx', 1)",
            "insert into Favorites(Id, Name, TypeView, bUpdateFile) values (4, 'seven', 7, 'yes')",
            "insert into Favorites(Id, Name, TypeView, bUpdateFile) values (6, 'minus two', -2, '0')",
            "insert into Favorites(Id, Name, IdProtocol, IdReport, IdFilter, OrderTests, SldCurve, TypeView, "
            "bUpdateFile) values (2, 'nulls', NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
            "insert into Favorites(Id, Name, TypeView, bUpdateFile) values (3, 'empty', 2, '')",
        });
    Open();
    struct Case
    {
        int id;
        int typeView;
        // NULL, an empty text and '0' read as false, while 1 and 'yes' read as true. For the view
        // type, NULL gives 0, the values 2 and 3 are kept, and 7 and -2 both become 1.
        bool updateFile;
    } cases[] = {{2, 0, false}, {3, 2, false}, {4, 1, true}, {6, 1, false}, {9, 3, true}};
    // Stops the test here if the count differs, since the loop and the indexes below rely on five
    // entries.
    ASSERT_EQ(std::size(cases), m_experiment.m_Favorites.size());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].id);
        const CFavoris& f = *m_experiment.m_Favorites[i];
        EXPECT_EQ(cases[i].id, f.m_Id);
        EXPECT_EQ(cases[i].typeView, f.m_TypeView);
        EXPECT_EQ(cases[i].updateFile, f.m_bUpdateFile);
    }
    const CFavoris& nulls = *m_experiment.m_Favorites[0];
    EXPECT_EQ(0, nulls.m_IdProtocol);
    EXPECT_EQ(0, nulls.m_IdReport);
    EXPECT_EQ(0, nulls.m_IdFilter);
    EXPECT_EQ(0, nulls.m_OrderTests);
    EXPECT_EQ(0, nulls.m_SldCurve);
    const CFavoris& all = *m_experiment.m_Favorites[4];
    EXPECT_EQ("all", all.m_Name);
    EXPECT_EQ(5, all.m_IdProtocol);
    EXPECT_EQ(6, all.m_IdReport);
    EXPECT_EQ(2, all.m_IdFilter);
    EXPECT_EQ("v;1|p;5", all.m_GroupBy);
    EXPECT_EQ(-2, all.m_OrderTests);
    EXPECT_EQ("c", all.m_Collapsed);
    EXPECT_EQ("k", all.m_Checked);
    EXPECT_EQ("cols", all.m_Columns);
    EXPECT_EQ(30, all.m_SldCurve);
    EXPECT_EQ("0|1", all.m_Chart);
    // The path keeps its stored form with the marker; loading does not resolve it as it does for
    // videos.
    EXPECT_EQ("..\\out.xlsx", all.m_File);

    // Favourites whose protocol or report is gone; protocol 5 does not exist.
    m_experiment.PurgeOrphanFavorites();
    // The row whose ids were NULL goes too: its protocol 0 names no protocol either.
    EXPECT_TRUE(m_experiment.m_Favorites.empty());
    ASSERT_TRUE(m_experiment.Close(true));
    EXPECT_TRUE(m_experiment.m_Favorites.empty());
}

TEST_F(ExperimentLoadTest, SettingsRowsReachTheirBlocks)
{
    RunSql(m_file.Path(),
           {
               "insert into Fields(Id, Name, Category, Type, Ordre) values (3, 'Strain', 0, 2, 0)",
               "insert into Protocols(Id, Name) values (5, 'Maze')",
               "insert into Protocols(Id, Name) values (6, 'Box')",
               "insert into Infos(Name, Value) values ('Units', '1;2;0;0;5;2;0;0;1;1')",
               "insert into Videos(Id, Name, File) values (1, 'inside', '..\\mice_files\\Video_1.mvf')",
               "insert into Videos(Id, Name, File) values (2, 'part', '[[2]]')",
               "insert into Videos(Id, Name, File) values (3, 'outside', '/data/v.avi')",
           });
    Open();
    // The first four numbers are taken over. From the fifth, a 5, everything stays at -1,
    // including the 2, 0, 0, 1 and 1 that follow it.
    EXPECT_EQ((tUnitSettings{1, 2, 0, 0, -1, -1, -1, -1, -1, -1}), m_experiment.m_Units);
    // The settings point at the experiment's own member, so closing has to clear the pointer, as
    // checked further down, or it could outlive the experiment.
    EXPECT_EQ(&m_experiment.m_Units, AppCore().m_Settings.m_pExperimentUnits);
    EXPECT_EQ(1, AppCore().m_Settings.GetSpeedUnit());
    // Without a grouping row every protocol is grouped by animal.
    EXPECT_EQ("-1;1", m_experiment.m_strGroupBy);
    // One list for each of the two protocols, made from the default "-1;1".
    ASSERT_EQ(2u, m_experiment.m_GroupByLists.size());
    EXPECT_EQ(-1, GetProtocolIntListItem(m_experiment.m_GroupByLists, 6, 0));
    // Reading past the end of a list gives INT_MAX, because -1 is itself a valid entry.
    EXPECT_EQ(INT_MAX, GetProtocolIntListItem(m_experiment.m_GroupByLists, 6, 1));
    ASSERT_NE(nullptr, m_experiment.FindVideo(1));
    EXPECT_EQ(Folder() + "mice_files/Video_1.mvf", m_experiment.FindVideo(1)->m_File);
    // A File of the form [[2]] is not a path and loads as an empty one.
    EXPECT_EQ("", m_experiment.FindVideo(2)->m_File);
    EXPECT_EQ("/data/v.avi", m_experiment.FindVideo(3)->m_File);
    ASSERT_TRUE(m_experiment.Close(true));
    EXPECT_EQ(nullptr, AppCore().m_Settings.m_pExperimentUnits);
    EXPECT_EQ(tUnitSettings{}, m_experiment.m_Units);
    EXPECT_TRUE(m_experiment.m_GroupByLists.empty());

    RunSql(m_file.Path(),
           {"insert into Infos(Name, Value) values ('GroupByGeneral', 'v;1|p;5|-2;1|3;1|-1;1')"});
    Open();
    ASSERT_EQ(1u, m_experiment.m_GroupByLists.size());
    // The row gives -2, 3 and -1 for protocol 5. The count is 2 and the first item is 3, so the
    // leading -2 is not held as an item.
    EXPECT_EQ(2, GetProtocolIntListCount(m_experiment.m_GroupByLists, 5, m_experiment.Fields()));
    EXPECT_EQ(3, GetProtocolIntListItem(m_experiment.m_GroupByLists, 5, 0));
    // With a grouping row present, a protocol it does not name gets no list; the default applies
    // only when the row is missing.
    EXPECT_EQ(0, GetProtocolIntListCount(m_experiment.m_GroupByLists, 6, m_experiment.Fields()));
}

TEST_F(ExperimentLoadTest, HistoryRecordsWinOverTheFileUnlessNeverWritten)
{
    RunSql(m_file.Path(), {
                              "insert into Infos(Name, Value) values ('DisplayOptions-2', '0|0|0')",
                              "insert into Infos(Name, Value) values ('DisplayOptions-3', '0|0')",
                          });
    struct Case
    {
        const char* name;
        // The hook answers "_" for a name absent from this map, which means never written, and the
        // file's record then applies. An empty text is a written value: it hides the file's zeros
        // and leaves the defaults, 1 and 1. In the last case "0|1" sets the labels to 1, while
        // tracking still comes from the file's '0|0|0'.
        std::map<wxString, wxString> history;
        int behaviorsTracking;
        int labels;
    } cases[] = {
        {"nothing in the history", {}, 0, 0},
        {"an empty value replaces the record", {{"DisplayOptions-2", ""}, {"DisplayOptions-3", ""}}, 1, 1},
        {"a value replaces the record", {{"DisplayOptions-3", "0|1"}}, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before Open(), because the history is read during opening. It refers to the current
        // case and is replaced on each pass.
        m_experiment.m_Shell.m_ReadHistoryString = [&c](const wxString& name)
        {
            auto it = c.history.find(name);
            return it == c.history.end() ? wxString("_") : it->second;
        };
        Open();
        EXPECT_EQ(c.behaviorsTracking, m_experiment.m_DisplayOptions.m_bShowBehaviorsTracking);
        EXPECT_EQ(c.labels, m_experiment.m_DisplayOptions.m_bShowLabels);
        ASSERT_TRUE(m_experiment.Close(true));
        // Closing puts the defaults back.
        EXPECT_EQ(1, m_experiment.m_DisplayOptions.m_bShowLabels);
    }
}

TEST_F(ExperimentLoadTest, SavedDisplayOptionsReadBackAtTheNextOpening)
{
    std::map<wxString, wxString> history;
    // A plain map stands for the history, so what one session writes can be handed to the next.
    m_experiment.m_Shell.m_WriteHistoryString = [&](const wxString& name, const wxString& value)
    { history[name] = value; };
    Open();
    m_experiment.m_DisplayOptions.m_bShowBlobs = 0;
    m_experiment.m_DisplayOptions.m_bShowLabels = 0;
    m_experiment.m_DisplayOptions.m_bShowBehaviorsTracking = 0;
    m_experiment.SaveDisplayOptions();
    // Counted before the lookup below, as operator[] would add a missing name itself.
    ASSERT_EQ(3u, history.size());
    EXPECT_EQ("0|0", history["DisplayOptions-3"]);
    // Unmodified: the working copy is left alone and only the history holds the records.
    EXPECT_FALSE(m_experiment.IsModified());
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
        SQLite::TablePtr t = db.Query("select Value from Infos where Name='DisplayOptions'");
        // No row at all: saving display options does not by itself write to an unmodified
        // experiment.
        EXPECT_FALSE(t.MoveFirst());
    }
    ASSERT_TRUE(m_experiment.Close(true));

    // Installed after the first session, so the zeros read at the second opening can come only
    // from what that session wrote.
    m_experiment.m_Shell.m_ReadHistoryString = [&](const wxString& name)
    {
        auto it = history.find(name);
        return it == history.end() ? wxString("_") : it->second;
    };
    Open();
    EXPECT_EQ(0, m_experiment.m_DisplayOptions.m_bShowBlobs);
    EXPECT_EQ(0, m_experiment.m_DisplayOptions.m_bShowLabels);
    EXPECT_EQ(0, m_experiment.m_DisplayOptions.m_bShowBehaviorsTracking);

    // Once the experiment holds changes the records go into the file too.
    m_experiment.SetModified();
    m_experiment.SaveDisplayOptions();
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
    SQLite::TablePtr t = db.Query("select Value from Infos where Name='DisplayOptions-3'");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ("0|0", t->GetString("Value"));
}

} // namespace
