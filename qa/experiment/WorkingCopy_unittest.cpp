// Files found where the working copy or a temporary copy of an experiment goes: planted by
// someone sharing the folder, left by a killed run, or damaged on disk.

#include "experiment/Experiment.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/Helpers.h"
#include "db/DatabaseCopy.h"
#include "experiment/SettingsRows.h"
#include "platform/OwnFile.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include "testlib/ChildProcess.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <wx/filename.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// A path that cannot be opened gives an empty string, just as an empty file does. Equal bytes
// therefore do not prove that a file is there, and callers that care check for it separately.
std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Holds for an experiment on a local drive: "mice.mvdb" has its copy at "mice.mvdb~" in the same
// folder. The tests ask for this name both to plant things there and to check that nothing was
// left.
wxString WorkingCopyOf(const wxString& path)
{
    return path + "~";
}

// The part of a message before its first placeholder or line break, so a box can be recognised
// without knowing the arguments: "Cannot read %s" would give "Cannot read ". A message with
// neither comes back whole.
wxString Fragment(int textId)
{
    return LangString(textId).BeforeFirst('%').BeforeFirst('\n');
}

// Writes straight into the file, past any open experiment. A failed assertion leaves this helper
// but not the test that called it, and an update that matches no row still counts as success.
void SetTitle(const wxString& path, const wxString& title)
{
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(path));
    ASSERT_EQ(SQLITE_OK, db.Execute("update Infos set Value=? where Name='Title'", {title}));
}

// Hidden files beside the experiment: what a copy leaves when it is not cleaned up.
std::vector<std::string> HiddenFiles(const testlib::TempDir& dir)
{
    std::vector<std::string> hidden;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    {
        // The iterator leaves out "." and "..", and an entry's name is never empty, so front() has
        // a character to look at.
        if (entry.path().filename().string().front() == '.')
            hidden.push_back(entry.path().filename().string());
    }
    return hidden;
}

// Two experiments with different titles and one CExperiment to open them with. Tests plant files
// around the first and use the second as the bystander that must not change, or as the experiment
// already open.
class PlantedFileTest : public ::testing::Test
{
protected:
    // The titles differ so that GetTitle() tells which file's content was really loaded.
    void SetUp() override
    {
        SetTitle(m_file.Path(), "mine");
        SetTitle(m_other.Path(), "other experiment");
    }
    // Runs after a failed assertion too, so it has to cope with any state a test stopped in. The
    // modified flag goes before the close, so that changes a test made do not count as work to be
    // saved.
    void TearDown() override
    {
        // Hooks a test set may reach its own locals.
        m_experiment.m_Shell.m_ShowLoading = nullptr;
        m_experiment.m_Shell.m_RefreshPanes = nullptr;
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"mice.mvdb"};
    testlib::TempExperiment m_other{"rats.mvdb"};
    // Declared last and so destroyed first, while the recorder and both experiment files still
    // exist.
    CExperiment m_experiment;
};

// Each kind of thing is planted at the copy's name and at its journal's name, once per answer: 7
// kinds, 2 names and 2 answers make 28 rounds. Every round must end in one box, no open
// experiment, and everything on disk as it was.
TEST_F(PlantedFileTest, WorkingCopyIsNeverReachedThroughWhatIsFoundUnderItsName)
{
    const wxString working = WorkingCopyOf(m_file.Path());
    const wxString text = m_other.Dir().FileW("notes.txt");
    std::ofstream(text.utf8_string()) << "a text file of the user";
    const wxString missing = m_other.Dir().FileW("missing.mvdb");
    const wxString foreign = m_other.Dir().FileW("foreign.mvdb");
    std::filesystem::copy_file(m_other.Path().utf8_string(), foreign.utf8_string());

    struct Case
    {
        const char* name;
        // Plants the thing at the name; the file it reaches, if any, must stay as it is.
        std::function<bool(const wxString& at)> plant;
        // Empty where the planted thing leads to no other file: the folder, the fifo and the file
        // of another user.
        wxString reached;
        // What the box must say was found. For links this includes the target, so the user can see
        // where the name leads.
        wxString described;
    } cases[] = {
        {"link to another experiment",
         [&](const wxString& at) { return ::symlink(m_other.Path().utf8_str(), at.utf8_str()) == 0; },
         m_other.Path(), FormatLang(IDS_FOUND_SYMBOLIC_LINK, m_other.Path())},
        {"link to a text file",
         [&](const wxString& at) { return ::symlink(text.utf8_str(), at.utf8_str()) == 0; }, text,
         FormatLang(IDS_FOUND_SYMBOLIC_LINK, text)},
        {"link to a missing file",
         [&](const wxString& at) { return ::symlink(missing.utf8_str(), at.utf8_str()) == 0; }, missing,
         FormatLang(IDS_FOUND_SYMBOLIC_LINK, missing)},
        {"folder", [](const wxString& at) { return ::mkdir(at.utf8_str(), 0700) == 0; }, wxString(),
         LangString(IDS_FOUND_FOLDER)},
        {"fifo", [](const wxString& at) { return ::mkfifo(at.utf8_str(), 0600) == 0; }, wxString(),
         LangString(IDS_FOUND_FIFO)},
        {"hard link to another experiment",
         [&](const wxString& at) { return ::link(foreign.utf8_str(), at.utf8_str()) == 0; }, foreign,
         LangString(IDS_FOUND_HARD_LINKED_FILE)},
        {"file of another user",
         [&](const wxString& at)
         {
             // The copy is made before the user id is looked at, so without superuser rights this
             // returns false with a file already at the name. The loop removes it before going on.
             // The owner 4242 has to match the number in the expected text below.
             std::filesystem::copy_file(m_other.Path().utf8_string(), at.utf8_string());
             return ::geteuid() == 0 && ::chown(at.utf8_str(), 4242, 4242) == 0;
         },
         wxString(), FormatLang(IDS_FOUND_OTHER_USERS_FILE, 4242)},
    };
    // SQLite keeps a database's rollback journal under the database's name with "-journal" added,
    // so that name belongs to the working copy as much as its own does.
    const wxString where[] = {working, working + "-journal"};
    for (const Case& c : cases)
    {
        for (const wxString& at : where)
        {
            for (int answer : {IDYES, IDNO})
            {
                SCOPED_TRACE(testing::Message() << c.name << " at " << at << ", answer " << answer);
                // An ordinary user cannot give a file away, so there a failed planting skips the
                // round. The superuser can plant all of them, and a failure is then a real one.
                if (!c.plant(at))
                {
                    std::filesystem::remove_all(at.utf8_string());
                    if (::geteuid() != 0)
                        continue;
                    FAIL() << "cannot plant";
                }
                struct stat plantedBefore = {};
                // lstat looks at the link itself; stat would describe the file it leads to, and a
                // replaced link could go unnoticed.
                ASSERT_EQ(0, ::lstat(at.utf8_str(), &plantedBefore));
                const std::string experiment = ReadBytes(m_file.Path());
                // Read only when there is a file to reach. Nothing here may read the fifo, since a
                // plain open for reading would wait for a writer that never comes.
                const std::string reached = c.reached.empty() ? std::string() : ReadBytes(c.reached);
                m_ui.Clear();
                m_ui.QueueAnswer(answer);

                EXPECT_FALSE(m_experiment.Open(m_file.Path(), false));
                EXPECT_FALSE(m_experiment.IsOpen());
                const auto boxes = m_ui.Boxes();
                ASSERT_EQ(1u, boxes.size());
                // The box has to name the planted path itself: when the journal's name is taken,
                // naming the working copy would send the user to the wrong file.
                EXPECT_TRUE(boxes[0].text.Contains(at)) << boxes[0].text;
                EXPECT_TRUE(boxes[0].text.Contains(c.described)) << boxes[0].text;
                EXPECT_EQ(experiment, ReadBytes(m_file.Path()));
                if (!c.reached.empty())
                {
                    EXPECT_EQ(reached, ReadBytes(c.reached));
                    // The missing target must still be missing and the others must still exist.
                    // The byte comparison above cannot tell this, because a missing file and a
                    // newly made empty one both read as "".
                    EXPECT_EQ(c.reached == missing, !wxFileName::Exists(c.reached));
                }
                struct stat plantedAfter = {};
                ASSERT_EQ(0, ::lstat(at.utf8_str(), &plantedAfter));
                // The same inode means the thing was not deleted and made again; the same mode
                // means that neither its type nor its permissions changed.
                EXPECT_EQ(plantedBefore.st_ino, plantedAfter.st_ino);
                EXPECT_EQ(plantedBefore.st_mode, plantedAfter.st_mode);
                // The name beside the one planted was not made either.
                EXPECT_FALSE(wxFileName::Exists(at == working ? working + "-journal" : working));
                EXPECT_TRUE(HiddenFiles(m_file.Dir()).empty());
                // Removes a link but not its target, and frees the name for the next round.
                std::filesystem::remove_all(at.utf8_string());
            }
        }
    }

    // With the name free again the experiment opens as it always did.
    m_ui.Clear();
    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    EXPECT_TRUE(m_experiment.FinishWorkingCopy());
    EXPECT_EQ("mine", m_experiment.GetTitle());
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(PlantedFileTest, PanesAreRefreshedAfterTheLoadingWhateverTheQuestionOfALeftCopy)
{
    // The panes ask the experiment what to show when their refresh runs, and the question runs
    // whatever refresh is waiting: one asked for before the loading began would show it loading for
    // good. A refresh must be asked for once the panes were told of the loading.
    std::vector<std::string> calls;
    m_experiment.m_Shell.m_ShowLoading = [&] { calls.push_back("loading"); };
    // Whether the experiment is loading is asked at the moment of the call, which is when real
    // panes would ask it.
    m_experiment.m_Shell.m_RefreshPanes = [&]
    { calls.push_back(m_experiment.IsLoading() ? "refresh while loading" : "refresh"); };
    for (int answer : {IDYES, IDNO})
    {
        SCOPED_TRACE(answer == IDYES ? "copy recovered" : "copy discarded");
        // The leftover is an exact copy, so the title is "mine" whether it is recovered or
        // discarded, and both answers can share the checks below.
        std::filesystem::copy_file(m_file.Path().utf8_string(), WorkingCopyOf(m_file.Path()).utf8_string(),
                                   std::filesystem::copy_options::overwrite_existing);
        m_ui.Clear();
        m_ui.QueueAnswer(answer);
        // Drops what the previous round's close may have recorded, so the list holds the calls of
        // this opening.
        calls.clear();
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        EXPECT_EQ(1u, m_ui.Boxes().size());
        ASSERT_FALSE(calls.empty());
        // Refreshes during the loading are allowed, but the last call must be one made when the
        // loading was over. A list ending in "loading" or "refresh while loading" would leave the
        // panes showing a loading that has ended.
        EXPECT_EQ("refresh", calls.back());
        EXPECT_EQ("mine", m_experiment.GetTitle());
        m_experiment.FinishWorkingCopy();
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }
}

// The target name is a link to another experiment. The copy must fail with an error that names the
// target, and leave the link, the file behind it and the folder as they were.
TEST_F(PlantedFileTest, CopyRefusesToRenameOverWhatIsNotARegularFile)
{
    const wxString target = m_file.Dir().FileW("copy.mvdb");
    ASSERT_EQ(0, ::symlink(m_other.Path().utf8_str(), target.utf8_str()));
    const std::string other = ReadBytes(m_other.Path());
    tDatabaseCopyError error;
    EXPECT_FALSE(CopyDatabaseFile(m_file.Path(), target, error));
    EXPECT_EQ(error.m_Kind, tDatabaseCopyError::Kind::System);
    // ELOOP is also what the system reports when a file is opened with O_NOFOLLOW and its name is
    // a symbolic link.
    EXPECT_EQ(error.m_nCode, ELOOP);
    EXPECT_EQ(error.m_Path, target);
    EXPECT_EQ(other, ReadBytes(m_other.Path()));
    struct stat info = {};
    ASSERT_EQ(0, ::lstat(target.utf8_str(), &info));
    // Following the link would have changed the other experiment; renaming over it would have put
    // a regular file here. The byte comparison covers the first, this the second.
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_TRUE(HiddenFiles(m_file.Dir()).empty());
}

// The counterpart of the planted links: here the link is the path the user chose to open, so it is
// followed. Saving must change the file it leads to and leave the link a link.
TEST_F(PlantedFileTest, ExperimentOpenedThroughTheUsersOwnLinkIsSavedIntoItsFile)
{
    const wxString link = m_other.Dir().FileW("shortcut.mvdb");
    ASSERT_EQ(0, ::symlink(m_file.Path().utf8_str(), link.utf8_str()));
    ASSERT_TRUE(m_experiment.Open(link, false));
    {
        // The inner block closes this connection before Save runs.
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, true, false));
        ASSERT_TRUE(SetInfoValue(db, "Title", "saved"));
    }
    ASSERT_TRUE(m_experiment.Save(true));
    struct stat info = {};
    ASSERT_EQ(0, ::lstat(link.utf8_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    SQLite::Database db;
    // Read through the file's real path, so a save that replaced the link instead would show the
    // old title here.
    ASSERT_EQ(SQLITE_OK, db.OpenReadOnly(m_file.Path()));
    EXPECT_EQ("saved", GetInfoString(db, "Title"));
}

// A temporary copy is named ".<target>.<process id>.<tail>". Opening may remove one only if the
// target is this experiment or its working copy, the process has ended, and the whole name fits
// that form.
TEST_F(PlantedFileTest, OpeningRemovesTemporaryCopiesOfDeadProcessesOnly)
{
    const wxString folder = wxString::FromUTF8(m_file.Dir().Path().string());
    const pid_t dead = testlib::EndedProcessId();
    // The parent process serves as one that is surely still running.
    const pid_t alive = ::getppid();
    // For target "mice.mvdb", process 1234 and tail "a1B2c3" this gives
    // "<folder>/.mice.mvdb.1234.a1B2c3".
    auto name = [&](const char* target, pid_t pid, const char* tail)
    { return wxString::Format("%s/.%s.%ld.%s", folder, target, long(pid), tail); };
    // A copy of the experiment, the journal of such a copy, and a copy on its way to becoming the
    // working copy.
    const wxString gone[] = {name("mice.mvdb", dead, "a1B2c3"), name("mice.mvdb", dead, "a1B2c3-journal"),
                             name("mice.mvdb~", dead, "zzzzzz")};
    // Each differs from a removable name in one respect: a process still alive, another
    // experiment's name, a tail of five characters instead of six, or no process id at all.
    const wxString kept[] = {name("mice.mvdb", alive, "d4E5f6"), name("rats.mvdb", dead, "g7H8i9"),
                             name("mice.mvdb", dead, "short"), folder + "/.mice.mvdb.notes"};
    for (const wxString& path : gone)
        std::ofstream(path.utf8_string()) << "half a copy";
    for (const wxString& path : kept)
        std::ofstream(path.utf8_string()) << "not ours to remove";
    // A link under such a name is not ours either, dead process or not.
    const wxString link = name("mice.mvdb", dead, "l1n2k3");
    ASSERT_EQ(0, ::symlink(m_other.Path().utf8_str(), link.utf8_str()));

    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    ASSERT_TRUE(m_experiment.FinishWorkingCopy());
    for (const wxString& path : gone)
        EXPECT_FALSE(wxFileName::Exists(path)) << path;
    for (const wxString& path : kept)
        EXPECT_TRUE(wxFileName::FileExists(path)) << path;
    struct stat info = {};
    // lstat succeeds as long as the link itself is there, whatever became of its target.
    EXPECT_EQ(0, ::lstat(link.utf8_str(), &info));
}

TEST_F(PlantedFileTest, OnAShareOnlyTheCopiesBesideTheLocalWorkingCopyAreRemoved)
{
    // Every path is reported as being on a network drive, so the experiment in the test's local
    // folder is handled as one on a share.
    m_experiment.Document().SetDriveClassOf([](const wxString&) { return kDriveNetwork; });
    const pid_t dead = testlib::EndedProcessId();
    // Beside the experiment the id may be that of a save running on another machine.
    const wxString beside = wxString::Format("%s/.mice.mvdb.%ld.a1B2c3",
                                             wxString::FromUTF8(m_file.Dir().Path().string()), long(dead));
    // The read copy's name, from a first opening.
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    // The name is taken from the experiment, not built here, because on a share the working copy
    // lies in the application's data folder and not beside the file.
    const wxString readCopy = wxFileName(m_experiment.GetWorkingPath()).GetFullName();
    ASSERT_TRUE(m_experiment.Close(true));
    // Carries the same dead process id as the file beside the experiment, so the folder is what
    // decides between keeping and removing.
    const wxString local = wxString::Format("%s/.%s.%ld.zzzzzz", GetAppDataFolder(), readCopy, long(dead));
    for (const wxString& path : {beside, local})
        std::ofstream(path.utf8_string()) << "half a copy";

    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    ASSERT_TRUE(m_experiment.FinishWorkingCopy());
    EXPECT_TRUE(wxFileName::FileExists(beside));
    EXPECT_FALSE(wxFileName::Exists(local));
}

// Each path fails for a different reason, and the box must give that reason. All this happens with
// another experiment open, which a failed opening must not close or replace.
TEST_F(PlantedFileTest, FileThatCannotBeReachedSaysWhyAndTheOpenExperimentStays)
{
    ASSERT_TRUE(m_experiment.Open(m_other.Path(), false));
    ASSERT_TRUE(m_experiment.FinishWorkingCopy());
    const std::filesystem::path dir = m_file.Dir().Path();
    // A regular file used as a folder in a path gives ENOTDIR.
    const wxString plainFile = wxString::FromUTF8((dir / "plain").string());
    std::ofstream(plainFile.utf8_string()) << "a file, not a folder";
    const wxString loop = wxString::FromUTF8((dir / "loop.mvdb").string());
    // A link to itself can never be resolved, which gives ELOOP.
    ASSERT_EQ(0, ::symlink(loop.utf8_str(), loop.utf8_str()));
    const wxString closed = wxString::FromUTF8((dir / "closed").string());
    ASSERT_EQ(0, ::mkdir(closed.utf8_str(), 0700));
    std::filesystem::copy_file(m_file.Path().utf8_string(), (dir / "closed" / "x.mvdb").string());
    // Mode 0600 takes away the right to search the folder, so what is inside cannot be reached.
    // The file has to be copied in first, while the folder is still 0700.
    ASSERT_EQ(0, ::chmod(closed.utf8_str(), 0600));
    const wxString folder = wxString::FromUTF8((dir / "folder.mvdb").string());
    ASSERT_EQ(0, ::mkdir(folder.utf8_str(), 0700));
    const wxString fifo = wxString::FromUTF8((dir / "fifo.mvdb").string());
    ASSERT_EQ(0, ::mkfifo(fifo.utf8_str(), 0600));

    const struct
    {
        wxString path;
        // Serves to pick out the EACCES case below. It is 0 for the fifo, which is refused for its
        // kind and has no system error.
        int error;
        wxString reason;
    } cases[] = {
        {plainFile + "/x.mvdb", ENOTDIR, platform::SystemErrorText(ENOTDIR)},
        {loop, ELOOP, platform::SystemErrorText(ELOOP)},
        {closed + "/x.mvdb", EACCES, platform::SystemErrorText(EACCES)},
        {folder, EISDIR, platform::SystemErrorText(EISDIR)},
        {fifo, 0, LangString(IDS_FOUND_FIFO)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The superuser searches any folder.
        if (c.error == EACCES && ::geteuid() == 0)
            continue;
        m_ui.Clear();
        EXPECT_FALSE(m_experiment.Open(c.path, false));
        const auto boxes = m_ui.Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(FormatLang(IDS_MSG_UNABLE_TO_OPEN_COPY_BECAUSE, c.path, c.reason), boxes[0].text);
        EXPECT_TRUE(m_experiment.IsOpen());
        // It is not enough that some experiment is open: it must still be the one from before the
        // failed attempt.
        EXPECT_EQ(m_other.Path(), m_experiment.GetExperimentPath());
    }
    ::chmod(closed.utf8_str(), 0700);

    // Only a name that is not there says so.
    m_ui.Clear();
    const wxString missing = wxString::FromUTF8((dir / "missing.mvdb").string());
    EXPECT_FALSE(m_experiment.Open(missing, false));
    ASSERT_EQ(1u, m_ui.Boxes().size());
    // A missing file gets its own message, which the cases above must not get, since in them
    // something is there or the way to it is barred.
    EXPECT_EQ(FormatLang(IDS_MSG_FILE_DOES_NOT_EXIST, missing), m_ui.Boxes()[0].text);
    EXPECT_TRUE(m_experiment.IsOpen());
}

// Opening raises no box. The user is told when a change is attempted, and neither changing, saving
// nor closing may touch the file, its mode or the folder beside it.
TEST_F(PlantedFileTest, FileTheUserMayNotWriteOpensReadOnlyAndStaysAsItWas)
{
    ASSERT_EQ(0, ::chmod(m_file.Path().utf8_str(), 0444));
    const std::string before = ReadBytes(m_file.Path());

    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_TRUE(m_experiment.IsReadOnly());
    // Asked with false, the experiment answers without showing a box; asked with true, as on the
    // next line, it shows the read-only message once.
    EXPECT_FALSE(m_experiment.IsReadOnly(false) && !m_ui.Boxes().empty());
    EXPECT_TRUE(m_experiment.IsReadOnly(true));
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_MSG_READ_ONLY), m_ui.Boxes()[0].text);
    EXPECT_EQ("mine", m_experiment.GetTitle());
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, true, false));
        // The database can be opened for the experiment, but a write to it is refused.
        EXPECT_FALSE(SetInfoValue(db, "Title", "changed"));
    }
    m_experiment.SetModified();
    // SetModified has no effect on a read-only experiment, so Save has nothing to do and succeeds,
    // and Close has nothing to ask.
    EXPECT_FALSE(m_experiment.IsModified());
    EXPECT_TRUE(m_experiment.Save(false));
    m_ui.Clear();
    ASSERT_TRUE(m_experiment.Close(true));
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_EQ(before, ReadBytes(m_file.Path()));
    struct stat info = {};
    ASSERT_EQ(0, ::stat(m_file.Path().utf8_str(), &info));
    // The mask drops the file type from st_mode and leaves the permission bits.
    EXPECT_EQ(0444u, info.st_mode & 07777u);
    EXPECT_FALSE(wxFileName::Exists(WorkingCopyOf(m_file.Path())));
}

// Saving puts a new file in place of the old one, so the mode and group survive only if they are
// carried over to it.
TEST_F(PlantedFileTest, SaveKeepsTheModeAndGroupOfTheFile)
{
    ASSERT_EQ(0, ::chmod(m_file.Path().utf8_str(), 0664));
    if (::geteuid() == 0)
    {
        // The superuser can set a group that a new file would not get by itself. For other users
        // the group stays the one the file already had, and the check proves less.
        ASSERT_EQ(0, ::chown(m_file.Path().utf8_str(), 0, 4242));
    }
    struct stat before = {};
    ASSERT_EQ(0, ::stat(m_file.Path().utf8_str(), &before));
    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, true, false));
        ASSERT_TRUE(SetInfoValue(db, "Title", "saved"));
    }
    ASSERT_TRUE(m_experiment.Save(true));
    struct stat after = {};
    ASSERT_EQ(0, ::stat(m_file.Path().utf8_str(), &after));
    // A different inode shows that the file really was replaced; without that the two checks below
    // would hold trivially.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mode, after.st_mode);
    EXPECT_EQ(before.st_gid, after.st_gid);
}

// The experiment with enough pages that one in the middle belongs to a table's content.
void FillPages(const wxString& path)
{
    // A file filled this way gains 300 test rows and one large blob. If a step fails, closing the
    // connection undoes the unfinished transaction.
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(path));
    ASSERT_TRUE(db.BeginTransaction());
    ASSERT_EQ(SQLITE_OK, db.Execute("insert into Protocols(Id, Name) values (1, 'Maze')"));
    for (int i = 1; i <= 300; ++i)
        ASSERT_EQ(SQLITE_OK,
                  db.Execute(wxString::Format(
                      "insert into Tests(Id, Title, IdProtocol) values (%d, 'test %d', 1)", i, i)));
    // 400000 bytes take about 98 pages of 4096. SQLite stores so large a value in a chain of
    // pages, each holding the number of the next, so a zeroed page breaks the chain.
    ASSERT_EQ(SQLITE_OK,
              db.Execute("insert into TestsPoints(Id, PointsAnalyse) values (1, randomblob(400000))"));
    ASSERT_TRUE(db.CommitTransaction());
}

TEST_F(PlantedFileTest, DamagedFileIsReportedAndOpensReadOnly)
{
    FillPages(m_file.Path());
    {
        // One page zeroed in the middle of the file.
        const int fd = ::open(m_file.Path().utf8_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        struct stat info = {};
        ASSERT_EQ(0, ::fstat(fd, &info));
        const std::string zeros(4096, '\0');
        // Dividing before multiplying lands on the start of a page: a file of 201 pages gives 201
        // / 2 = 100 and offset 409600. Zeros written across a boundary would damage two pages.
        const off_t middle = (info.st_size / 4096 / 2) * 4096;
        ASSERT_EQ(ssize_t(zeros.size()), ::pwrite(fd, zeros.data(), zeros.size(), middle));
        ::close(fd);
    }
    // Taken after the damage: opening and closing must leave the file exactly this way, neither
    // repaired nor made worse.
    const std::string before = ReadBytes(m_file.Path());

    ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
    // FinishWorkingCopy may return either value for a damaged file, but success together with a
    // writable experiment is an error. The call comes first so that the copy is done before the
    // state is looked at.
    EXPECT_FALSE(m_experiment.FinishWorkingCopy() && !m_experiment.IsReadOnly());
    EXPECT_TRUE(m_experiment.IsReadOnly());
    const auto boxes = m_ui.Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(boxes[0].text.StartsWith(Fragment(IDS_MSG_EXPERIMENT_DAMAGED))) << boxes[0].text;
    EXPECT_TRUE(boxes[0].text.Contains(m_file.Path()));
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, true, false));
        EXPECT_FALSE(SetInfoValue(db, "Title", "changed"));
    }
    EXPECT_FALSE(m_experiment.IsModified());
    m_ui.Clear();
    ASSERT_TRUE(m_experiment.Close(true));
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_EQ(before, ReadBytes(m_file.Path()));
    EXPECT_FALSE(wxFileName::Exists(WorkingCopyOf(m_file.Path())));

    // A sound file says nothing of the kind.
    FillPages(m_other.Path());
    // Filled in the same way but left whole, so the message above comes from the zeroed page and
    // not from the size or content of the file.
    ASSERT_TRUE(m_experiment.Open(m_other.Path(), false));
    EXPECT_TRUE(m_experiment.FinishWorkingCopy());
    EXPECT_FALSE(m_experiment.IsReadOnly());
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// A limit on file size stands in for the full disk. The opening must end with one box giving the
// system's reason, and with neither a working copy nor a half-made one left behind.
TEST_F(PlantedFileTest, CopyThatCannotBeWrittenSaysWhy)
{
    FillPages(m_file.Path());
    // A full disk, as the copy sees it: every write past a few pages is refused.
    struct sigaction ignore = {};
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with EFBIG instead.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous = {};
    ASSERT_EQ(0, ::sigaction(SIGXFSZ, &ignore, &previous));
    struct rlimit limit = {};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &limit));
    // 65536 bytes are 16 pages of 4096, far less than the filled experiment needs. The hard limit
    // stays as it was, since an ordinary user who lowered it could not raise it again.
    const struct rlimit small = {65536, limit.rlim_max};
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    // The results are kept and checked after the limit and the signal handler are restored. Both
    // apply to the whole process, and an assertion that returned early here would leave them in
    // force for the tests that follow.
    const bool opened = m_experiment.Open(m_file.Path(), false);
    const bool copied = opened && m_experiment.FinishWorkingCopy();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    // Either step may be the one that meets the limit; if Open already fails, FinishWorkingCopy is
    // not called.
    EXPECT_FALSE(copied);
    EXPECT_FALSE(m_experiment.IsOpen());
    const auto boxes = m_ui.Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(boxes[0].text.Contains(wxString::FromUTF8(std::strerror(EFBIG)))) << boxes[0].text;
    EXPECT_TRUE(HiddenFiles(m_file.Dir()).empty());
    EXPECT_FALSE(wxFileName::Exists(WorkingCopyOf(m_file.Path())));
}

} // namespace
