/*
 * Follows an experiment file through its whole life: opening loads the model and makes a working
 * copy beside it, edits go to that copy, saving writes it back, and closing removes it. The
 * fixture joins one experiment object with a temporary file and a recorder of message boxes, so an
 * answer has to be queued before the call that asks the question. Most checks take the bytes of a
 * file first, run the step, and compare afterwards. The last tests call the free functions for
 * copying databases, describing copy errors and classing drives, with no experiment object.
 */
#include "experiment/Experiment.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "experiment/SettingsRows.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <wx/filename.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// A file that cannot be opened reads as an empty string, not as a failure, so a path that is
// missing before and after a step still compares equal.
std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ASSERT macros return from this helper only: after a failed statement the rest of the list is
// skipped, but the calling test goes on. The statements run in list order, with no transaction
// opened around them.
void RunSql(const wxString& path, std::initializer_list<const char*> statements)
{
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(path));
    for (const char* sql : statements)
        ASSERT_EQ(SQLITE_OK, db.Execute(sql)) << sql << ": " << db.GetErrorMessage();
}

// Opens read-only so that looking at a file does not change the bytes that the tests compare. The
// special text keeps a failed open apart from a title that is empty, which is what a fresh
// experiment has.
wxString ReadTitle(const wxString& path)
{
    SQLite::Database db;
    if (db.OpenReadOnly(path) != SQLITE_OK)
        return "<unreadable>";
    return GetInfoString(db, "Title");
}

// "mice.mvdb" gives "mice.mvdb~" in the same folder. This holds for local files only; a copy made
// for a network drive lies elsewhere, and its test asks GetWorkingPath() instead.
wxString WorkingCopyOf(const wxString& path)
{
    return path + "~";
}

// The files of the folder other than those named: temporary copies left behind.
std::vector<std::string> StrayFiles(const testlib::TempDir& dir, std::initializer_list<wxString> keep)
{
    std::vector<std::string> stray;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    {
        bool kept = false;
        // Only the last part of each path is compared, and a name to keep that is not there is no
        // error. Callers can therefore list the working copy whether or not it still exists.
        for (const wxString& path : keep)
            kept = kept || entry.path().filename().string() == wxFileName(path).GetFullName().utf8_string();
        // Folders are passed over, so neither a side folder nor a folder standing in the working
        // copy's place counts as a stray.
        if (entry.is_regular_file() && !kept)
            stray.push_back(entry.path().filename().string());
    }
    return stray;
}

// An experiment file with a little of everything, and a fresh experiment object for it.
class ExperimentTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Whatever a test left open is closed without a question.
        m_experiment.Document().SetModifiedFlag(false);
        // Runs while the temporary file and the recorder still exist. The cleared flag above
        // matters because closing a modified experiment asks a question, for which no answer may
        // be queued.
        m_experiment.Close(true);
    }

    // Writes straight into the experiment file, so it must run before Open(); after that, changes
    // belong in the working copy.
    void Fill()
    {
        // Several rows are placed out of order on purpose. Choice 8 comes before choice 7 although
        // their Ordre values are 1 and 0, and test 12 comes before test 10, so a loader that kept
        // the row order would be noticed. Test 11 has no animal and a NULL source.
        RunSql(m_file.Path(),
               {
                   "insert into Fields(Id, Name, Category, Type, Ordre) values (3, 'Strain', 0, 2, 0)",
                   "insert into Choices(Id, Name, IdField, Ordre) values (8, 'B6', 3, 1)",
                   "insert into Choices(Id, Name, IdField, Ordre) values (7, 'C3H', 3, 0)",
                   "insert into Fields(Id, Name, Category, Type, Ordre) values (4, 'Weight', 0, 1, 1)",
                   // A stray choice of a number field is never read.
                   "insert into Choices(Id, Name, IdField) values (9, 'stray', 4)",
                   "insert into Animals(Id, Name, AnimalSize, Fields) values (1, 'A1', '  Exp ', '3;2;7|')",
                   "insert into Animals(Id, Name, AnimalSize) values (2, 'A2', '')",
                   "insert into Protocols(Id, Name, HeadDetection) values (5, 'Maze', 1)",
                   "insert into Videos(Id, Name, File) values (1, 'v1', '/data/v1.avi')",
                   "insert into Videos(Id, Name, File) values (2, 'v2', '/data/v2.avi')",
                   "insert into Tests(Id, Title, IdAnimal, IdProtocol, Source, Status, IdArena) "
                   "values (12, 't12', 1, 5, 1, 2, -1)",
                   "insert into Tests(Id, Title, IdAnimal, IdProtocol, Source, Status, IdArena) "
                   "values (10, 't10', 2, 5, 1, 1, 0)",
                   "insert into Tests(Id, Title, IdProtocol, Source) values (11, 't11', 5, NULL)",
                   "insert into Infos(Name, Value) values ('RefreshResultAuto', '0')",
                   "update Infos set Value='Mice' where Name='Title'",
               });
    }

    // Members are destroyed in reverse order: the experiment goes first, then its file, then the
    // recorder, so the experiment never outlives what it works on.
    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"mice.mvdb"};
    CExperiment m_experiment;
};

// Checks the normal path from opening to closing, with the rows from Fill() as the expected model.
// The final comparison of bytes shows that neither loading nor closing without changes writes to
// the experiment file.
TEST_F(ExperimentTest, OpensThroughWorkingCopyAndLoadsModel)
{
    Fill();
    const wxString working = WorkingCopyOf(m_file.Path());
    const std::string before = ReadBytes(m_file.Path());

    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_ui.Boxes().empty()) << m_ui.Boxes().front().text;
    // The copy is made while the model is read from the experiment file.
    EXPECT_TRUE(m_experiment.FinishWorkingCopy());
    // FinishWorkingCopy() has waited for the copy, so nothing may be pending now and the file must
    // stand under its final name.
    EXPECT_FALSE(m_experiment.Document().IsWorkingCopyPending());
    EXPECT_TRUE(wxFileName::FileExists(working));
    EXPECT_EQ(working, m_experiment.GetWorkingPath());
    // An open experiment is registered as the host that GetExperimentFileHost() returns; the end
    // of this test checks that closing takes it out again.
    EXPECT_EQ(&m_experiment, GetExperimentFileHost());
    EXPECT_FALSE(m_experiment.IsModified());
    EXPECT_FALSE(m_experiment.IsReadOnly());
    EXPECT_FALSE(m_experiment.IsLoading());
    // Made by the first file put in it, not by the opening.
    EXPECT_FALSE(wxFileName::DirExists(m_experiment.GetFilesFolder()));

    EXPECT_EQ("Mice", m_experiment.GetTitle());
    EXPECT_FALSE(m_experiment.m_bRefreshResultAuto);
    ASSERT_EQ(2u, m_experiment.Fields().size());
    const CField& strain = *m_experiment.Fields()[0];
    ASSERT_EQ(2u, strain.m_Choices.size());
    // Choice 7, "C3H", was inserted second but has Ordre 0, so it comes first.
    EXPECT_EQ("C3H", strain.m_Choices[0]->m_Name);
    EXPECT_TRUE(m_experiment.Fields()[1]->m_Choices.empty());

    ASSERT_EQ(2u, m_experiment.Animals().size());
    // The stored text is "  Exp " with spaces around it and still switches the flag on; the empty
    // text of animal 2 leaves it off.
    EXPECT_TRUE(m_experiment.FindAnimal(1)->m_bUseExpSize);
    EXPECT_FALSE(m_experiment.FindAnimal(2)->m_bUseExpSize);
    // Animal 1 stores '3;2;7|'. Looking up field 3 must find that entry and give choice 7.
    const tFieldContent* value = m_experiment.FindAnimalFieldContent(1, 3);
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(7, value->m_IdChoice);

    ASSERT_EQ(1u, m_experiment.Protocols().size());
    EXPECT_EQ("Maze", m_experiment.Protocols()[0]->m_Name);

    ASSERT_EQ(3u, m_experiment.Tests().size());
    // Test 10 has Status 1 and counts as excluded; test 12 has Status 2 and does not.
    EXPECT_TRUE(m_experiment.FindTest(10)->IsExcluded());
    EXPECT_FALSE(m_experiment.FindTest(12)->IsExcluded());
    // The NULL source is read as 0, so test 11 belongs to no video and is absent from the use
    // lists below.
    EXPECT_EQ(0, m_experiment.FindTest(11)->m_Source);
    ASSERT_EQ(2u, m_experiment.Videos().size());
    // In test id order, whatever the order of the rows.
    const std::vector<tSourceArenaTest> uses = {{5, 0, 10}, {5, -1, 12}};
    EXPECT_EQ(uses, m_experiment.FindVideo(1)->m_Uses);
    EXPECT_TRUE(m_experiment.FindVideo(2)->m_Uses.empty());

    // The answer follows the protocol of the current test: protocol 5 was stored with
    // HeadDetection 1, while no protocol 6 exists, which must read as off.
    m_experiment.m_CurrentTest.m_Id = 12;
    m_experiment.m_CurrentTest.m_IdProtocol = 5;
    EXPECT_TRUE(m_experiment.IsHeadDetectionEnabled());
    m_experiment.m_CurrentTest.m_IdProtocol = 6;
    EXPECT_FALSE(m_experiment.IsHeadDetectionEnabled());

    // With nothing modified, closing has no question to ask, and the model is emptied along with
    // the removal of the copy.
    ASSERT_TRUE(m_experiment.Close(false));
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_FALSE(wxFileName::FileExists(working));
    EXPECT_FALSE(m_experiment.IsOpen());
    EXPECT_EQ(nullptr, GetExperimentFileHost());
    EXPECT_TRUE(m_experiment.Tests().empty());
    EXPECT_EQ(before, ReadBytes(m_file.Path()));
}

// Covers three moments at which the copy may still be under way: a write straight after opening, a
// close straight after opening, and a copy that cannot take its final name.
TEST_F(ExperimentTest, WorkingCopyMadeWhileLoadingIsWaitedForAndNeverLeftHalfMade)
{
    Fill();
    const wxString working = WorkingCopyOf(m_file.Path());
    const std::string before = ReadBytes(m_file.Path());

    // A write right after opening waits for the copy and reaches the copy only.
    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    {
        SQLite::Database db;
        // With a null path the connection goes to the working copy of the open experiment. The
        // title checks below prove it: "Rats" is in the copy, while the experiment file keeps its
        // bytes.
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        EXPECT_EQ(SQLITE_OK, db.Execute("update Infos set Value='Rats' where Name='Title'"));
    }
    EXPECT_EQ("Rats", ReadTitle(working));
    EXPECT_EQ(before, ReadBytes(m_file.Path()));
    // Clears the flag so that the next Close(true) does not ask about saving.
    m_experiment.Document().SetModifiedFlag(false);
    ASSERT_TRUE(m_experiment.Close(true));

    // Closing at once, whether or not the copy had finished, leaves only the experiment file.
    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    // FinishWorkingCopy() is left out here so that closing can meet a copy still being written.
    ASSERT_TRUE(m_experiment.Close(true));
    EXPECT_EQ(before, ReadBytes(m_file.Path()));
    EXPECT_TRUE(StrayFiles(m_file.Dir(), {m_file.Path()}).empty());

    // A copy that cannot be put in place closes the experiment with a message.
    ASSERT_TRUE(wxFileName::Mkdir(working));
    m_ui.Clear();
    // The failure may show up in Open() or only when the copy is waited for, depending on how far
    // the copy has come. Both are accepted, but the end state must be the same: closed, with
    // exactly one message.
    if (m_experiment.Open(m_file.Path(), false))
    {
        EXPECT_FALSE(m_experiment.FinishWorkingCopy());
    }
    EXPECT_FALSE(m_experiment.IsOpen());
    ASSERT_EQ(1u, m_ui.Boxes().size());
    // The shown text has its placeholders filled in, so only the part of the template before the
    // first '%' or line break can be compared. The same comparison serves in the test of refused
    // files.
    EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith(
        LangString(IDS_MSG_UNABLE_TO_OPEN_COPY).BeforeFirst('%').BeforeFirst('\n')));
    EXPECT_EQ(before, ReadBytes(m_file.Path()));
    EXPECT_TRUE(StrayFiles(m_file.Dir(), {m_file.Path()}).empty());
    wxFileName::Rmdir(working);
}

// The stored text is checked against the fields of the file while loading, and whatever does not
// fit becomes -1.
TEST_F(ExperimentTest, OrderFieldMustNameAField)
{
    Fill();
    // Field 3 exists, so "3" is kept, while "99" names no field and gives -1. Of the negative
    // values, "-2" is accepted as it is but "-5" falls back to -1, as do empty text and text that
    // is no number.
    struct Case
    {
        const char* stored;
        int expected;
    } cases[] = {{"", -1}, {"3", 3}, {"99", -1}, {"-2", -2}, {"-5", -1}, {"abc", -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        {
            SQLite::Database db;
            // Nothing is open at this point, so the path is given and the setting goes into the
            // experiment file itself, where the following Open() reads it.
            ASSERT_TRUE(OpenExperimentDb(db, &m_file.Path(), false, false, false));
            ASSERT_TRUE(SetInfoValue(db, "OrderGeneral", c.stored));
        }
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        EXPECT_EQ(c.expected, m_experiment.m_nOrderField);
        // The grouping is the same in every round: a refused order value must not disturb it.
        EXPECT_EQ("-1;1", m_experiment.m_strGroupBy);
        ASSERT_TRUE(m_experiment.Close(true));
    }
}

TEST_F(ExperimentTest, RefusedFilesLeaveNoWorkingCopy)
{
    testlib::TempDir dir;
    const wxString garbage = dir.Write("junk.mvdb", "this is not a database at all").string();
    const wxString missing = dir.FileW("missing.mvdb");
    // A stored version of 25 makes the otherwise valid file count as written by a newer program.
    RunSql(m_file.Path(), {"update Infos set Value='25' where Name='VersionDB'"});
    struct Case
    {
        wxString path;
        int text;
    } cases[] = {{missing, IDS_MSG_FILE_DOES_NOT_EXIST},
                 {garbage, IDS_MSG_FILE_CORRUPTED},
                 {m_file.Path(), IDS_MSG_EXPERIENCE_WAS_CREATED_NEWER}};
    // One object is used for all the refusals, so each must leave it closed and ready for the next
    // Open(). Every refusal shows exactly one message and leaves the given file as it was.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path.utf8_string());
        m_ui.Clear();
        const std::string before = ReadBytes(c.path);
        EXPECT_FALSE(m_experiment.Open(c.path, false));
        ASSERT_EQ(1u, m_ui.Boxes().size());
        EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith(LangString(c.text).BeforeFirst('%').BeforeFirst('\n')));
        EXPECT_FALSE(wxFileName::FileExists(WorkingCopyOf(c.path)));
        EXPECT_FALSE(m_experiment.IsOpen());
        EXPECT_EQ(before, ReadBytes(c.path));
    }
}

TEST_F(ExperimentTest, LeftWorkingCopyIsOfferedForTakeOver)
{
    const wxString working = WorkingCopyOf(m_file.Path());
    // Yes takes over the left copy, which counts as modified because its title is not in the
    // experiment file yet. No starts again from the experiment file, whose title is empty. Cancel
    // opens nothing and keeps the copy; its null title is never read, since that round ends early.
    struct Case
    {
        int answer;
        bool opened;
        bool modified;
        const char* title;
    } cases[] = {
        {IDYES, true, true, "recovered"}, {IDNO, true, false, ""}, {IDCANCEL, false, false, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // Each round needs its own left copy, because closing in the round before has removed it.
        // Starting from the experiment file gives a valid database that differs only by the update
        // below.
        std::filesystem::copy_file(m_file.Path().utf8_string(), working.utf8_string(),
                                   std::filesystem::copy_options::overwrite_existing);
        RunSql(working, {"update Infos set Value='recovered' where Name='Title'"});
        const std::string original = ReadBytes(m_file.Path());
        const std::string left = ReadBytes(working);
        m_ui.Clear();
        m_ui.QueueAnswer(c.answer);

        EXPECT_EQ(c.opened, m_experiment.Open(m_file.Path(), false));
        ASSERT_FALSE(m_ui.Boxes().empty());
        // The style also carries bits for icons and the like; the mask keeps just the set of
        // buttons.
        EXPECT_EQ(unsigned(MB_YESNOCANCEL), m_ui.Boxes()[0].style & MB_TYPEMASK);
        EXPECT_EQ(original, ReadBytes(m_file.Path()));
        if (!c.opened)
        {
            EXPECT_EQ(left, ReadBytes(working));
            EXPECT_FALSE(m_experiment.IsOpen());
            EXPECT_TRUE(m_experiment.GetWorkingPath().empty());
            continue;
        }
        EXPECT_EQ(c.modified, m_experiment.IsModified());
        EXPECT_EQ(c.title, m_experiment.GetTitle());
        // Closing without saving discards the recovered state for good.
        m_ui.QueueAnswer(IDNO);
        ASSERT_TRUE(m_experiment.Close(true));
        EXPECT_FALSE(wxFileName::FileExists(working));
        EXPECT_EQ(original, ReadBytes(m_file.Path()));
    }
}

// A new experiment lives only in its working copy until its first save: a run that ended before
// it leaves nothing else of the work, and opening the file the recent list still names offers
// that copy back instead of saying the file does not exist.
TEST_F(ExperimentTest, ANewExperimentLeftBeforeItsFirstSaveIsOfferedBack)
{
    const wxString working = WorkingCopyOf(m_file.Path());
    // The bytes are kept in memory because the file is removed next, and each round builds its
    // left copy from them.
    const std::string made = ReadBytes(m_file.Path());
    ASSERT_TRUE(wxRemoveFile(m_file.Path()));
    // No comes first because it leaves the experiment file missing, which the second round also
    // needs. The Yes round ends with a save that creates the file.
    for (int answer : {IDNO, IDYES})
    {
        SCOPED_TRACE(answer);
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before RunSql() opens the database.
        std::ofstream(working.utf8_string(), std::ios::binary) << made;
        RunSql(working, {"update Infos set Value='unsaved' where Name='Title'"});
        ASSERT_EQ(working, LeftCopyOfUnsavedExperiment(m_file.Path()));
        const std::string left = ReadBytes(working);
        m_ui.Clear();
        m_ui.QueueAnswer(answer);

        EXPECT_EQ(answer == IDYES, m_experiment.Open(m_file.Path(), false));
        ASSERT_EQ(1u, m_ui.Boxes().size());
        EXPECT_TRUE(m_ui.Boxes()[0].text.Contains(m_file.Path())) << m_ui.Boxes()[0].text;
        // Only Yes and No are offered, unlike the take-over of a copy whose experiment file
        // exists: here there is no other file to open instead.
        EXPECT_EQ(unsigned(MB_YESNO), m_ui.Boxes()[0].style & MB_TYPEMASK);
        if (answer == IDNO)
        {
            // Left where it was, for another try.
            EXPECT_EQ(left, ReadBytes(working));
            EXPECT_FALSE(wxFileName::FileExists(m_file.Path()));
            EXPECT_FALSE(m_experiment.IsOpen());
            continue;
        }
        EXPECT_EQ("unsaved", m_experiment.GetTitle());
        // Taken back, the experiment is both modified and new, since its own file still does not
        // exist until the save below.
        EXPECT_TRUE(m_experiment.IsModified());
        EXPECT_TRUE(m_experiment.IsNew());
        // The first save writes the experiment's own file at last.
        ASSERT_TRUE(m_experiment.Save(false));
        EXPECT_EQ("unsaved", ReadTitle(m_file.Path()));
    }
}

// A damaged copy of a never-saved experiment is the only record of that work: kept as it was.
TEST_F(ExperimentTest, ADamagedCopyOfANewExperimentIsKeptWhenItCannotBeOpened)
{
    const wxString working = WorkingCopyOf(m_file.Path());
    ASSERT_TRUE(wxRemoveFile(m_file.Path()));
    std::ofstream(working.utf8_string(), std::ios::binary) << "half-written page of a crashed session";
    const std::string left = ReadBytes(working);
    // Yes accepts the copy, so the failure comes from reading it and not from the answer.
    m_ui.QueueAnswer(IDYES);

    EXPECT_FALSE(m_experiment.Open(m_file.Path(), false));
    EXPECT_EQ(left, ReadBytes(working));
    EXPECT_FALSE(wxFileName::FileExists(m_file.Path()));
    // The question comes first and the failure is told after it, so the last box is the one that
    // must name the copy, letting the user find it.
    const auto boxes = m_ui.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().text.Contains(working)) << boxes.back().text;
    EXPECT_FALSE(m_experiment.IsOpen());
}

// Opening makes no side folder; closing removes an empty one, whatever made it, and keeps one
// holding anything.
TEST(SideFolder, MadeOnlyWhenSomethingGoesInAndRemovedWhenEmptyAtClosing)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment seed("seed.mvdb");
    testlib::TempDir dir;
    // Counts the folders directly inside the temporary folder; is_directory() adds 1 or 0. A
    // single count after the loop covers the side folders of all the experiments made in it.
    auto sideFolders = [&]
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            count += entry.is_directory();
        return count;
    };
    // How the session ends: unchanged, changed and saved, changed and discarded, and a session
    // that put a folder there which stayed empty.
    const int answers[] = {0, IDYES, IDNO, -1};
    for (int i = 0; i < 40; ++i)
    {
        SCOPED_TRACE(i);
        const wxString path = dir.FileW(wxString::Format("exp%02d.mvdb", i));
        std::filesystem::copy_file(seed.Path().utf8_string(), path.utf8_string());
        CExperiment experiment;
        ASSERT_TRUE(experiment.Open(path, false));
        // Waits for the copy first, so that the check below also covers anything the copying might
        // have created.
        ASSERT_TRUE(experiment.FinishWorkingCopy());
        EXPECT_FALSE(wxFileName::DirExists(experiment.GetFilesFolder()));
        const int answer = answers[i % 4];
        if (answer == -1)
            ASSERT_TRUE(wxFileName::Mkdir(experiment.GetFilesFolder()));
        else if (answer != 0)
        {
            // Only the flag is set, no data is written: that is enough for closing to ask.
            experiment.SetModified();
            ui.QueueAnswer(answer);
        }
        ASSERT_TRUE(experiment.Close(true));
    }
    EXPECT_EQ(0, sideFolders());

    // A file that cannot be opened gets none either.
    const wxString damaged = dir.FileW("damaged.mvdb");
    std::ofstream(damaged.utf8_string()) << "not an experiment";
    CExperiment experiment;
    EXPECT_FALSE(experiment.Open(damaged, false));
    EXPECT_EQ(0, sideFolders());

    // One that holds a video stays.
    const wxString kept = dir.FileW("exp00_files");
    ASSERT_TRUE(wxFileName::Mkdir(kept));
    std::ofstream((kept + "/Video_1.mvf").utf8_string()) << "frames";
    ASSERT_TRUE(experiment.Open(dir.FileW("exp00.mvdb"), false));
    ASSERT_TRUE(experiment.Close(true));
    EXPECT_TRUE(wxFileName::FileExists(kept + "/Video_1.mvf"));
}

// Goes through the conditions one by one: nothing there, a copy alone, a copy beside an existing
// file, and a link in place of the copy. Only the second gives a path; the others give an empty
// one.
TEST(LeftCopyOfUnsavedExperiment, OnlyAnOwnCopyBesideAMissingFile)
{
    testlib::TempDir dir;
    const wxString file = dir.FileW("new.mvdb");
    const wxString working = WorkingCopyOf(file);
    EXPECT_TRUE(LeftCopyOfUnsavedExperiment(file).empty()) << "nothing there";
    std::ofstream(working.utf8_string()) << "pages";
    EXPECT_EQ(working, LeftCopyOfUnsavedExperiment(file));
    std::ofstream(file.utf8_string()) << "saved";
    EXPECT_TRUE(LeftCopyOfUnsavedExperiment(file).empty()) << "the file exists: the usual take-over";
    // Both names are freed: the experiment file has to be missing for the next check, and the link
    // can only be created where nothing stands.
    ASSERT_TRUE(wxRemoveFile(file) && wxRemoveFile(working));
    // A link planted in the copy's place is not ours to open.
    const wxString elsewhere = dir.FileW("elsewhere.mvdb");
    std::ofstream(elsewhere.utf8_string()) << "someone's file";
    // The target of the link exists, so a plain test for existence would find a file here. The
    // answer must still be empty.
    std::filesystem::create_symlink(elsewhere.utf8_string(), working.utf8_string());
    EXPECT_TRUE(LeftCopyOfUnsavedExperiment(file).empty());
    EXPECT_TRUE(LeftCopyOfUnsavedExperiment(dir.FileW("new.txt")).empty());
}

// Here the experiment file still exists, unlike in the test for a never-saved experiment, yet the
// damaged copy is kept all the same and named in the last message.
TEST_F(ExperimentTest, RecoveredCopyIsKeptWhenItCannotBeOpened)
{
    const wxString working = WorkingCopyOf(m_file.Path());
    std::ofstream(working.utf8_string(), std::ios::binary) << "half-written page of a crashed session";
    const std::string left = ReadBytes(working);
    m_ui.QueueAnswer(IDYES);

    EXPECT_FALSE(m_experiment.Open(m_file.Path(), false));
    EXPECT_EQ(left, ReadBytes(working));
    const auto boxes = m_ui.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().text.Contains(working)) << boxes.back().text;
    EXPECT_FALSE(m_experiment.IsOpen());
}

TEST_F(ExperimentTest, NetworkDriveOpensReadOnlyCopy)
{
    Fill();
    // Replaces the lookup of the drive class, so every path counts as lying on a network drive. It
    // must be set before Open(), which decides by it.
    m_experiment.Document().SetDriveClassOf([](const wxString&) { return kDriveNetwork; });
    const std::string before = ReadBytes(m_file.Path());

    // Declining the read-only copy is a refusal to open, not a fall back to working on the network
    // file.
    m_ui.QueueAnswer(IDNO);
    EXPECT_FALSE(m_experiment.Open(m_file.Path(), false));
    EXPECT_FALSE(m_experiment.IsOpen());

    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_experiment.IsReadOnly());
    // The copy goes to the application's data folder, under the experiment's file name, a dash, a
    // further part and "~". Nothing may be written beside the network file, neither a copy nor a
    // side folder.
    const wxString copy = m_experiment.GetWorkingPath();
    EXPECT_TRUE(copy.StartsWith(GetAppDataFolder())) << copy;
    EXPECT_TRUE(copy.AfterLast('/').StartsWith("mice.mvdb-") && copy.EndsWith("~")) << copy;
    EXPECT_EQ(3u, m_experiment.Tests().size());
    EXPECT_FALSE(wxFileName::FileExists(WorkingCopyOf(m_file.Path())));
    EXPECT_FALSE(wxFileName::DirExists(m_experiment.GetFilesFolder()));

    {
        SQLite::Database db;
        // The connection opens, but writing through it fails, and the title read from the copy
        // below is still "Mice".
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, true, false));
        EXPECT_FALSE(SetInfoValue(db, "Title", "changed"));
    }
    // On a read-only experiment this call has no effect, so closing later asks nothing. Save()
    // then reports success although the experiment file keeps its bytes.
    m_experiment.SetModified();
    EXPECT_FALSE(m_experiment.IsModified());
    EXPECT_EQ("Mice", ReadTitle(copy));
    EXPECT_TRUE(m_experiment.Save(false));

    m_ui.Clear();
    ASSERT_TRUE(m_experiment.Close(true));
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_FALSE(wxFileName::FileExists(copy));
    EXPECT_EQ(before, ReadBytes(m_file.Path()));
}

TEST_F(ExperimentTest, ClosingAsksWhetherToSave)
{
    const wxString working = WorkingCopyOf(m_file.Path());
    // Yes has to come last: it changes the title in the experiment file, while the two rounds
    // before it expect that title to be empty still.
    struct Case
    {
        int answer;
        bool closed;
        const char* stored;
    } cases[] = {{IDCANCEL, false, ""}, {IDNO, true, ""}, {IDYES, true, "changed"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        const wxString recording = m_file.Dir().FileW("Video_1.mvf");
        std::ofstream(recording.utf8_string()) << "frames";
        // Registers the recording as made in this session, which lets closing without saving
        // delete it. Cancel and Yes must both leave it alone.
        m_experiment.Document().AddSessionFile(recording);
        {
            SQLite::Database db;
            ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, true, false));
            ASSERT_TRUE(SetInfoValue(db, "Title", "changed"));
        }
        // No call to SetModified() is made in this round; the flag is expected to be set by the
        // work done above.
        ASSERT_TRUE(m_experiment.IsModified());
        m_ui.Clear();
        m_ui.QueueAnswer(c.answer);

        EXPECT_EQ(c.closed, m_experiment.Close(true));
        EXPECT_EQ(c.stored, ReadTitle(m_file.Path()));
        EXPECT_EQ(!c.closed, wxFileName::FileExists(working));
        // Only discarding the changes deletes what they made.
        EXPECT_EQ(c.answer != IDNO, wxFileName::FileExists(recording));
        // Where the recording survived it is removed by hand, as it would otherwise be reported as
        // a stray file below.
        if (wxFileName::FileExists(recording))
            wxRemoveFile(recording);
        EXPECT_TRUE(StrayFiles(m_file.Dir(), {m_file.Path(), working}).empty());
        if (!c.closed)
        {
            // After Cancel the experiment is still open with its changes. They are dropped here so
            // that the next round can open the file anew.
            m_experiment.Document().SetModifiedFlag(false);
            ASSERT_TRUE(m_experiment.Close(true));
        }
    }
}

// Makes saving fail in two ways, by a lock and by damage, and checks that the experiment file
// keeps its bytes both times. A final save then shows that the experiment can still be used after
// the failures.
TEST_F(ExperimentTest, FailedSaveLeavesOriginalIntact)
{
    const wxString working = WorkingCopyOf(m_file.Path());
    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, true, false));
        ASSERT_TRUE(SetInfoValue(db, "Title", "changed"));
    }
    const std::string original = ReadBytes(m_file.Path());

    // Another program holds the working copy's lock for the whole save.
    {
        SQLite::Database other;
        ASSERT_EQ(SQLITE_OK, other.Open(working));
        // The exclusive transaction is held across both the save and the close, so waiting for the
        // lock to go away cannot help either of them.
        ASSERT_EQ(SQLITE_OK, other.Execute("BEGIN EXCLUSIVE"));
        ASSERT_EQ(SQLITE_OK, other.Execute("update Infos set Value='other' where Name='Notes'"));
        m_ui.Clear();
        EXPECT_FALSE(m_experiment.Save(false));
        ASSERT_EQ(1u, m_ui.Boxes().size());
        EXPECT_TRUE(m_ui.Boxes()[0].text.Contains(m_file.Path()));
        EXPECT_EQ(original, ReadBytes(m_file.Path()));
        // The flag must outlast the failed save; without it, closing would not ask and the change
        // would be lost.
        EXPECT_TRUE(m_experiment.IsModified());

        // Closing with Yes cannot write back either: the experiment stays open with its copy.
        m_ui.QueueAnswer(IDYES);
        EXPECT_FALSE(m_experiment.Close(true));
        EXPECT_TRUE(m_experiment.IsOpen());
        EXPECT_TRUE(wxFileName::FileExists(working));
        EXPECT_EQ(original, ReadBytes(m_file.Path()));
        // Gives up the lock and undoes the update of the notes, so the bytes taken next hold only
        // the experiment's own change.
        other.Execute("ROLLBACK");
    }

    // A damaged working copy is not copied over the good file.
    const std::string good = ReadBytes(working);
    std::ofstream(working.utf8_string(), std::ios::binary | std::ios::trunc) << "damaged";
    EXPECT_FALSE(m_experiment.Save(false));
    EXPECT_EQ(original, ReadBytes(m_file.Path()));
    EXPECT_TRUE(StrayFiles(m_file.Dir(), {m_file.Path(), working}).empty());

    // Puts the valid pages back under the same name, after which the title written at the start
    // can reach the experiment file.
    std::ofstream(working.utf8_string(), std::ios::binary | std::ios::trunc) << good;
    EXPECT_TRUE(m_experiment.Save(false));
    EXPECT_EQ("changed", ReadTitle(m_file.Path()));
    EXPECT_FALSE(m_experiment.IsModified());
    // Saving does not end the session: the copy stays for further edits until closing.
    EXPECT_TRUE(wxFileName::FileExists(working));
}

TEST(CopyDatabaseFile, ReplacesTargetOnlyWhenComplete)
{
    testlib::TempExperiment source("a.mvdb");
    testlib::TempExperiment target("b.mvdb");
    RunSql(source.Path(), {"update Infos set Value='from a' where Name='Title'"});
    ::chmod(target.Path().utf8_str(), 0640);
    tDatabaseCopyError error;

    ASSERT_TRUE(CopyDatabaseFile(source.Path(), target.Path(), error)) << error.m_Detail;
    EXPECT_EQ("from a", ReadTitle(target.Path()));
    struct stat info = {};
    ASSERT_EQ(0, ::stat(target.Path().utf8_str(), &info));
    // The target keeps the permissions it had before it was replaced. The mask drops the bits for
    // the file type and leaves 0640 to compare.
    EXPECT_EQ(0640u, info.st_mode & 07777u);
    EXPECT_TRUE(StrayFiles(target.Dir(), {target.Path()}).empty());

    const std::string before = ReadBytes(target.Path());
    // With the source missing, the target must not be touched, and the error must hold enough to
    // give a message.
    EXPECT_FALSE(CopyDatabaseFile(source.Dir().FileW("none.mvdb"), target.Path(), error));
    EXPECT_FALSE(DescribeCopyError(error).empty());
    EXPECT_EQ(before, ReadBytes(target.Path()));
}

TEST(CopyDatabaseFile, FailuresAreToldWithTheirFileAndCause)
{
    using Kind = tDatabaseCopyError::Kind;
    // Each error holds its kind, the file concerned, a code and a detail text. The code means
    // different things by kind: for Database it is an SQLite result, so SQLITE_NOTADB prints as 26
    // with the detail in brackets; for System it is an errno value, so ENOSPC prints the system's
    // own words. An error left at its defaults gives empty text.
    const struct
    {
        tDatabaseCopyError error;
        const char* text;
    } cases[] = {
        {{Kind::SourceMissing, "/data/a.mvdb", 0, ""}, "'/data/a.mvdb' does not exist."},
        {{Kind::Cancelled, "/data/a.mvdb", 0, ""},
         "The copy of '/data/a.mvdb' was stopped before it was complete."},
        {{Kind::Database, "/data/b.mvdb", SQLITE_NOTADB, "file is not a database"},
         "The database '/data/b.mvdb' could not be copied.\n\nError : 26 ( file is not a database )"},
        {{Kind::System, "/data", ENOSPC, ""},
         "The system refused an operation on '/data' :\nNo space left on device"},
        {{Kind::Truncated, "/data/a.mvdb", 0, ""},
         "'/data/a.mvdb' ended before all its content could be read: the file is damaged."},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString::FromUTF8(c.text), DescribeCopyError(c.error));
}

TEST(DriveClass, FromPathAndFileSystem)
{
    testlib::TempDir dir;
    // Two leading slashes of either sort mean a network share from the path alone. The local case
    // names a file that was never written, so an existing folder is enough; when the folder is
    // missing too, or the path is empty, the class is unknown.
    struct Case
    {
        wxString path;
        int expected;
    } cases[] = {{"\\\\server\\share\\mice.mvdb", kDriveNetwork},
                 {"//server/share/mice.mvdb", kDriveNetwork},
                 {dir.FileW("mice.mvdb"), kDriveLocal},
                 {dir.FileW("no/such/folder/mice.mvdb"), kDriveUnknown},
                 {"", kDriveUnknown}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetDriveClass(c.path)) << c.path;
}

} // namespace
