/*
 * Checks the conversion of experiment files of versions 0 to 23 to version 24. Each test builds a
 * file at a temporary path and, in all but one of the fixture tests, opens it through a
 * CExperiment whose m_UpgradeDb callback runs UpgradeExperimentDb. The outcome is compared with
 * the columns of a newly created file and with cells worked out by hand. Bytes read before the
 * opening are held against those read later, to show when the original changes. Answers to
 * questions are queued before the call that asks them. The renumbering of diagram actions is also
 * tested on its own, without a file.
 */
#include "experiment/ExperimentUpgrade.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "detect/TrackBlob.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "testlib/OldExperiment.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/filename.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace
{

std::string ReadBytes(const wxString& path)
{
    // Binary mode keeps line ends from being translated, so the comparison is byte for byte.
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A failure here leaves only this helper; the calling test runs on, with the failing SQL in its
// output.
void Exec(SQLite::Database& db, const wxString& sql)
{
    ASSERT_EQ(SQLITE_OK, db.Execute(sql)) << sql << ": " << db.GetErrorMessage();
}

wxString Cell(SQLite::Database& db, const wxString& sql)
{
    SQLite::TablePtr t = db.Query(sql);
    return t.MoveFirst() && t->GetColCount() > 0 ? t->GetCell(0, 0) : wxString("<none>");
}

// Gives -100 for a file that cannot be opened and -1 for one without a version row, so neither can
// pass for a real version. The file is opened read-only, so asking does not alter it.
int VersionOf(const wxString& path)
{
    SQLite::Database db;
    if (db.OpenReadOnly(path) != SQLITE_OK)
        return -100;
    SQLite::TablePtr t = db.Query("select Value from Infos where name='VersionDB'");
    return t.MoveFirst() ? t->GetInt("Value") : -1;
}

// The tables whose columns are compared with those of a new file. A table added to the format is
// checked only once it is named here.
const char* const kTables[] = {"Choices", "Fields",       "Animals",     "Tests",  "TestsPoints", "Protocols",
                               "Zones",   "ImgRef",       "Results",     "Colors", "Filters",     "Favorites",
                               "Videos",  "MovableZones", "ReportsData", "Infos"};

// What an old file adds to the rows every version can hold: a protocol with a diagram of one
// event and two actions, a quoted experiment-wide test name, an animal, results of every
// ShowCurve, two tests whose sources name one video file.
void FillOldRows(SQLite::Database& db, int version, const wxString& videoPath)
{
    // The event has id 4 and both actions have -1, so the conversion has to give the actions ids
    // of their own.
    Exec(db, "insert into Protocols(Id, Name, Diagram) values (1, 'Open field', "
             "'uml_event,0|4|1|-1|0|0|0|-1|;uml_action,0|-1|0|;uml_link,x;uml_action,0|-1|1|0|;')");
    Exec(db, "insert into Animals(Id, Name, MinSize, MaxSize) values (1, 'Mouse', 20, 200)");
    // The doubled quote is SQL escaping, so the stored name is O'Brien [n]. A conversion step that
    // pasted it unquoted into a statement would fail.
    Exec(db, "insert into Infos(Name, Value) values ('NameTestAuto', 'O''Brien [n]')");
    if (version >= 3)
        for (int curve = 0; curve <= 4; ++curve)
            Exec(db,
                 wxString::Format("insert into Results(IdProtocol, Name, ShowCurve) values (1, 'r%d', %d)",
                                  curve, curve));
    // Below version 13 the source of a test is the path of its video file. Only test 4 gets a
    // recording date, so the date later found on the shared video must come from it.
    if (version < 13)
    {
        const wxString source = SQLite::Quote(videoPath);
        Exec(db,
             "insert into Tests(Id, Title, IdAnimal, IdProtocol, Source, DateAcq) values (4, 'It''s one', 1, "
             "1, " +
                 source + ", 1700000000)");
        Exec(db, "insert into Tests(Id, Title, IdAnimal, IdProtocol, Source) values (7, 'two', 1, 1, " +
                     source + ")");
        if (version >= 6)
            for (const int id : {4, 7})
                Exec(db, wxString::Format("insert into TestsPoints(Id) values (%d)", id));
    }
    // Version 0 keeps the points of each test in a table named after the test. The three rows here
    // must come out as three samples in the blob of TestsPoints.
    if (version < 1)
    {
        testlib::CreateOldPointTable(db, 4);
        for (int frame = 0; frame < 3; ++frame)
            Exec(db, wxString::Format(
                         "insert into Test_4 values (%d, %d, %d, 50, 5, 40, 25, 60, '5;40;25;40;25;60')",
                         frame, frame * 40, 10 + frame * 3));
    }
}

// A file of version 20 whose step to 22 fails: the column that step adds is already there.
void MakeFileWhoseUpgradeFails(const wxString& path)
{
    SQLite::Database db;
    testlib::MakeOldExperimentFile(db, path, 20);
    // SQLite refuses a second column of the same name, so the step ends with its "duplicate
    // column" error.
    Exec(db, "alter table Fields add column IdZone integer default -1");
}

// Runs each test once per old version, which is the parameter. SetUp writes the old file, connects
// the conversion to the experiment, and notes the columns of a newly created file as the target.
class UpgradeTable : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_path = m_dir.FileW("mice.mvdb");
        m_video = m_dir.FileW("video.avi");
        SQLite::Database db;
        testlib::MakeOldExperimentFile(db, m_path, GetParam());
        FillOldRows(db, GetParam(), m_video);
        // The file is closed before the experiment opens it, so this connection cannot get in the
        // way.
        db.Close();
        m_experiment.m_Shell.m_UpgradeDb = [this](SQLite::Database& file)
        { return UpgradeExperimentDb(file, m_experiment, nullptr); };
        SQLite::Database fresh;
        const wxString freshPath = m_dir.FileW("fresh.mvdb");
        // Taking the expected columns from a new file keeps the test in step with the current
        // format, without a list of columns here.
        ASSERT_TRUE(OpenExperimentDb(fresh, &freshPath, false, false, true));
        for (const char* table : kTables)
            m_fresh[table] = testlib::ColumnsOf(fresh, table);
    }
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }

    testlib::UiRecorder m_ui;
    testlib::TempDir m_dir;
    wxString m_path;
    wxString m_video;
    std::map<wxString, std::set<wxString>> m_fresh;
    CExperiment m_experiment;
};

// Opens an old file, examines the converted working copy while the original is still unchanged,
// then saves and finds the original converted. The checks are chosen by version, since each step
// applies only to files older than itself.
TEST_P(UpgradeTable, OpensConvertedOnTheCopyAndSavesAsCurrent)
{
    const int version = GetParam();
    const std::string before = ReadBytes(m_path);
    // The question comes up inside Open, so the answer has to be waiting.
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_experiment.Open(m_path, false))
        << (m_ui.Boxes().empty() ? wxString() : m_ui.Boxes().back().text);
    ASSERT_TRUE(m_experiment.FinishWorkingCopy());
    // Only the message about an older file may have appeared; any error box fails here.
    for (const auto& box : m_ui.Boxes())
        EXPECT_TRUE(box.text.Contains("older")) << box.text;
    EXPECT_EQ(before, ReadBytes(m_path)) << "the original is untouched until Save";
    EXPECT_EQ(version, m_experiment.Document().GetVersionBeforeUpgrade());

    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.OpenReadOnly(m_experiment.GetWorkingPath()));
    EXPECT_EQ("24", Cell(db, "select Value from Infos where Name='VersionDB'"));
    // Exactly one row: the steps have to replace the version and not add another.
    EXPECT_EQ("1", Cell(db, "select count(*) from Infos where Name='VersionDB'"));
    EXPECT_EQ("1", Cell(db, "select count(*) from Infos where Name='FileType'"));
    for (const char* table : kTables)
    {
        std::set<wxString> expected = m_fresh[table];
        // Files rebuilt before 13 keep what the old Tests and TestsPoints had.
        if (version < 13 && wxString(table) == "Tests")
            expected.insert({"ImgWidth", "ImgHeight", "VideoFileVersion"});
        if (version < 13 && wxString(table) == "TestsPoints")
            expected.insert("ListePoints");
        EXPECT_EQ(expected, testlib::ColumnsOf(db, table)) << table;
    }
    // Every protocol takes the experiment's automatic name, quote and all.
    EXPECT_EQ(version < 22 ? "O'Brien [n]" : "", Cell(db, "select NameTestAuto from Protocols where Id=1"));
    // Event 4 has the largest event id, so the actions become 5 and 6 in text order. Their third
    // field, 0 and 1, is kept, and the link passes unchanged.
    if (version < 6)
    {
        EXPECT_EQ("uml_event,0|4|1|-1|0|0|0|-1|;uml_action,0|5|0|0|877677894|-1|-1|1|;uml_link,x;"
                  "uml_action,0|6|1|0|877677894|-1|-1|1|;",
                  Cell(db, "select Diagram from Protocols where Id=1"));
    }
    // The old ShowCurve values 0 to 4 become 0, 1, 1, 2, 2. The second field of Chart tells the
    // pairs apart: it is 0 for the old 1 and 3, and 1 for the old 2 and 4.
    if (version >= 3 && version < 7)
    {
        SQLite::TablePtr t =
            db.Query("select Chart, ShowCurve from Results where Name like 'r%' order by Name");
        const std::vector<std::pair<wxString, int>> expected = {{"0|0|1|0|1|0", 0},
                                                                {"0|0|1|0|1|0", 1},
                                                                {"0|1|1|0|1|0", 1},
                                                                {"0|0|1|0|1|0", 2},
                                                                {"0|1|1|0|1|0", 2}};
        ASSERT_EQ(5, t->GetRowCount());
        for (int row = 0; row < 5; ++row)
        {
            EXPECT_EQ(expected[row].first, t->GetCell(row, 0)) << row;
            EXPECT_EQ(wxString::Format("%d", expected[row].second), t->GetCell(row, 1)) << row;
        }
    }
    // FillOldRows adds no results below version 3, so the row found here was made by the
    // conversion.
    if (version < 3)
    {
        EXPECT_EQ(LangString(IDS_SPEED_BY_TIME_PERIOD),
                  Cell(db, "select Name from Results where IdProtocol=1 and Name not like 'r_'"));
    }
    if (version < 13)
    {
        // Both tests name one file: one video row, the lower test's id, and both point at it.
        EXPECT_EQ("1", Cell(db, "select count(*) from Videos"));
        EXPECT_EQ("4", Cell(db, "select Id from Videos"));
        // The name is that of video.avi without folder and extension.
        EXPECT_EQ("video", Cell(db, "select Name from Videos"));
        EXPECT_EQ("4", Cell(db, "select Source from Tests where Id=4"));
        EXPECT_EQ("4", Cell(db, "select Source from Tests where Id=7"));
        EXPECT_EQ("It's one", Cell(db, "select Title from Tests where Id=4"));
        EXPECT_EQ("1700000000", Cell(db, "select DateAcq from Videos where Id=4"));
    }
    if (version < 1)
    {
        // The table of the single test must be gone once its points are in the blob.
        EXPECT_EQ("0", Cell(db, "select count(*) from sqlite_master where name='Test_4'"));
        std::vector<std::uint8_t> blob;
        ASSERT_EQ(SQLITE_OK, db.ReadBlob("select PointsAnalyse from TestsPoints where Id=4", blob));
        // Three fixed samples of 24 bytes, each followed by its outline.
        EXPECT_GE(blob.size(), 72u);
    }
    if (version < 10)
    {
        EXPECT_FALSE(Cell(db, "select Value from Infos where Name='Animals'").StartsWith("<none>"));
    }
    // The reading connection is closed before Save copies the working copy back.
    db.Close();

    ASSERT_TRUE(m_experiment.Save(false));
    // Only after Save does the original carry the new version.
    EXPECT_EQ(24, VersionOf(m_path));
}

TEST_P(UpgradeTable, ClosingWithoutSavingLeavesTheFileOld)
{
    const std::string before = ReadBytes(m_path);
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_experiment.Open(m_path, false));
    ASSERT_TRUE(m_experiment.FinishWorkingCopy());
    // The conversion itself is an unsaved change, so closing asks a second question, and No drops
    // the converted copy.
    m_ui.QueueAnswer(IDNO);
    ASSERT_TRUE(m_experiment.Close(true));
    EXPECT_EQ(before, ReadBytes(m_path));
    EXPECT_FALSE(wxFileName::FileExists(LocalWorkingCopyPath(m_path)));
}

// Range leaves out its end, so this covers 0 to 23. When the current version goes up, the end has
// to go up with it, or the newest old version stays untested.
INSTANTIATE_TEST_SUITE_P(EveryOldVersion, UpgradeTable, ::testing::Range(0, 24));

// The fixture for openings that are refused or fail. It only fixes the path and connects the
// conversion; each test writes its own file there.
class UpgradeRefusal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.FileW("mice.mvdb");
        m_experiment.m_Shell.m_UpgradeDb = [this](SQLite::Database& file)
        { return UpgradeExperimentDb(file, m_experiment, nullptr); };
    }
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }
    // Worked out from the path and not asked of the experiment, because after a refused opening no
    // experiment is open to tell.
    wxString Working() const { return LocalWorkingCopyPath(m_path); }

    testlib::UiRecorder m_ui;
    testlib::TempDir m_dir;
    wxString m_path;
    CExperiment m_experiment;
};

TEST_F(UpgradeRefusal, NoToTheQuestionChangesNothing)
{
    SQLite::Database db;
    testlib::MakeOldExperimentFile(db, m_path, 12);
    db.Close();
    const std::string before = ReadBytes(m_path);
    m_ui.QueueAnswer(IDNO);
    EXPECT_FALSE(m_experiment.Open(m_path, false));
    EXPECT_EQ(before, ReadBytes(m_path));
    EXPECT_FALSE(wxFileName::FileExists(Working()));
}

TEST_F(UpgradeRefusal, NewerFileIsRefusedAndLeavesNoCopy)
{
    {
        // The inner block destroys this connection before the bytes are read and the experiment
        // opens the file.
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, &m_path, false, false, true));
        // One above the current 24. No answer is queued in this test, since such a file is refused
        // outright.
        Exec(db, "update Infos set Value='25' where Name='VersionDB'");
    }
    const std::string before = ReadBytes(m_path);
    EXPECT_FALSE(m_experiment.Open(m_path, false));
    ASSERT_FALSE(m_ui.Boxes().empty());
    EXPECT_EQ(LangString(IDS_MSG_EXPERIENCE_WAS_CREATED_NEWER), m_ui.Boxes().back().text);
    EXPECT_EQ(before, ReadBytes(m_path));
    EXPECT_FALSE(wxFileName::FileExists(Working()));
}

TEST_F(UpgradeRefusal, FailingStepIsReportedAndNothingIsLoaded)
{
    MakeFileWhoseUpgradeFails(m_path);
    const std::string before = ReadBytes(m_path);
    m_ui.QueueAnswer(IDYES);
    EXPECT_FALSE(m_experiment.Open(m_path, false));
    ASSERT_FALSE(m_ui.Boxes().empty());
    // The text comes from SQLite, so the user is shown the reason for the failure and not just
    // that there was one.
    EXPECT_TRUE(m_ui.Boxes().back().text.Contains("duplicate column")) << m_ui.Boxes().back().text;
    EXPECT_FALSE(m_experiment.IsOpen());
    EXPECT_EQ(before, ReadBytes(m_path));
    EXPECT_FALSE(wxFileName::FileExists(Working()));
}

TEST_F(UpgradeRefusal, CurrentFileIsLeftAloneWithNoTransactionOpen)
{
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, &m_path, false, false, true));
    const std::string before = ReadBytes(m_path);
    // Called directly, without Open. Having nothing to convert counts as success, and the version
    // before the upgrade stays at -1.
    EXPECT_TRUE(UpgradeExperimentDb(db, m_experiment, nullptr));
    EXPECT_EQ(-1, m_experiment.Document().GetVersionBeforeUpgrade());
    // A transaction left open would make this begin fail.
    EXPECT_TRUE(db.BeginTransaction());
    // Undoes the test's own transaction, so that it cannot account for a change in the bytes
    // compared below.
    db.RollbackTransaction();
    db.Close();
    EXPECT_EQ(before, ReadBytes(m_path));
}

TEST_F(UpgradeRefusal, FileBelowSixWithoutTestsGetsItsPointTable)
{
    SQLite::Database db;
    // No rows are added, so there is no test whose points could be moved, and the TestsPoints
    // table has to be created all the same.
    testlib::MakeOldExperimentFile(db, m_path, 4);
    db.Close();
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_experiment.Open(m_path, false))
        << (m_ui.Boxes().empty() ? wxString() : m_ui.Boxes().back().text);
    ASSERT_TRUE(m_experiment.FinishWorkingCopy());
    SQLite::Database copy;
    ASSERT_EQ(SQLITE_OK, copy.OpenReadOnly(m_experiment.GetWorkingPath()));
    EXPECT_TRUE(testlib::ColumnsOf(copy, "TestsPoints").count("Behaviors"));
}

// Without the working-copy setting the conversion runs on a copy that replaces the file whole.
class UpgradeWithoutWorkingCopy : public UpgradeRefusal
{
protected:
    void SetUp() override
    {
        UpgradeRefusal::SetUp();
        // The setting belongs to the application-wide core, which the other tests share, so
        // TearDown has to set it back.
        AppCore().m_Settings.UseTempFile = false;
    }
    void TearDown() override
    {
        // The experiment is closed while the setting is still the one it was opened under.
        UpgradeRefusal::TearDown();
        AppCore().m_Settings.UseTempFile = true;
    }
};

TEST_F(UpgradeWithoutWorkingCopy, ConvertedFileReplacesTheOriginal)
{
    SQLite::Database db;
    testlib::MakeOldExperimentFile(db, m_path, 10);
    db.Close();
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_experiment.Open(m_path, false));
    // The experiment works on the file itself here, which is why the version below is already 24
    // without a Save.
    EXPECT_EQ(m_path, m_experiment.GetWorkingPath());
    EXPECT_EQ(24, VersionOf(m_path));
    EXPECT_FALSE(wxFileName::FileExists(Working()));
}

TEST_F(UpgradeWithoutWorkingCopy, FailedConversionLeavesTheOriginalWhole)
{
    MakeFileWhoseUpgradeFails(m_path);
    const std::string before = ReadBytes(m_path);
    m_ui.QueueAnswer(IDYES);
    EXPECT_FALSE(m_experiment.Open(m_path, false));
    // The failing step ran on the copy, which is discarded and never takes the place of the
    // original.
    EXPECT_EQ(before, ReadBytes(m_path));
    EXPECT_FALSE(wxFileName::FileExists(Working()));
}

// Only event ids count towards the largest: action b carries 40, yet the numbering goes on from
// event 9. Action b keeps its third field, 2, while action d, which has no fields at all, is
// filled in with 0.
TEST(DiagramRenumbering, ActionsCountOnFromTheLargestEventId)
{
    // Events 3 and 9; the actions become 10 and 11 in text order, the link is kept, empty items go.
    EXPECT_EQ("uml_event,a,0|3|0|-1|0|0|0|-1|;uml_action,b,0|10|2|0|877677894|-1|-1|1|;x;"
              "uml_event,c,0|9|0|-1|0|0|0|-1|;uml_action,d,0|11|0|0|877677894|-1|-1|1|;",
              RenumberDiagramActions("uml_event,a,0|3|0|-1|0|0|0|-1|;uml_action,b,0|40|2|;;x;"
                                     "uml_event,c,0|9|0|-1|0|0|0|-1|;uml_action,d,;"));
    EXPECT_EQ("", RenumberDiagramActions(""));
}

} // namespace
