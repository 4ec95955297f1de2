// Whose working copy is whose: two experiment files whose names differ only at the end, copies
// that earlier versions left under the name they shared, and a second session of the program
// that the single-instance guard does not see.

#include "experiment/Experiment.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "experiment/SettingsRows.h"
#include "platform/OwnFile.h"
#include "testlib/ChildProcess.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <wx/filename.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void SetTitle(const wxString& path, const wxString& title)
{
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(path));
    ASSERT_TRUE(SetInfoValue(db, "Title", title));
}

wxString ReadTitle(const wxString& path)
{
    SQLite::Database db;
    if (db.OpenReadOnly(path) != SQLITE_OK)
        return "<unreadable>";
    return GetInfoString(db, "Title");
}

// What a killed session leaves: the copy of the file, holding work never saved.
void LeaveCopy(const wxString& experiment, const wxString& copy, const wxString& title)
{
    std::filesystem::copy_file(experiment.utf8_string(), copy.utf8_string(),
                               std::filesystem::copy_options::overwrite_existing);
    SetTitle(copy, title);
}

wxString Fragment(int textId)
{
    return LangString(textId).BeforeFirst('%').BeforeFirst('\n');
}

bool AnyBoxStartsWith(const testlib::UiRecorder& ui, int textId)
{
    for (const auto& box : ui.Boxes())
        if (box.text.StartsWith(Fragment(textId)))
            return true;
    return false;
}

class WorkingCopyOwnerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }

    // A second experiment file beside the first, under that name.
    wxString Sibling(const char* name, const wxString& title)
    {
        const wxString path = m_file.Dir().FileW(name);
        std::filesystem::copy_file(m_file.Path().utf8_string(), path.utf8_string());
        SetTitle(path, title);
        return path;
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"seed.mvdb"};
    CExperiment m_experiment;
};

// Names that earlier versions gave one copy: a killed session of the first leaves work that
// opening the second never offers, overwrites nor deletes, whatever the answer.
TEST_F(WorkingCopyOwnerTest, KilledSessionOfOneFileIsNeverOfferedToItsNamesake)
{
    const struct
    {
        const char* killed;
        const char* opened;
    } cases[] = {{"a.mvdb", "a.mvdz"}, {"A.mvdb", "A.mvdB"}, {"a.mvdz", "a.mvdb"}};
    for (const auto& c : cases)
        for (const int answer : {IDYES, IDNO})
        {
            SCOPED_TRACE(testing::Message() << c.killed << " then " << c.opened << ", answer " << answer);
            const wxString killed = Sibling(c.killed, "saved killed");
            const wxString opened = Sibling(c.opened, "saved opened");
            const wxString copy = LocalWorkingCopyPath(killed);
            LeaveCopy(killed, copy, "unsaved work of the killed");
            const std::string copyBefore = ReadBytes(copy);
            const std::string killedBefore = ReadBytes(killed);

            m_ui.Clear();
            m_ui.QueueAnswer(answer);
            ASSERT_TRUE(m_experiment.Open(opened, false));
            EXPECT_TRUE(m_ui.Boxes().empty()) << m_ui.Boxes().front().text;
            EXPECT_EQ("saved opened", m_experiment.GetTitle());
            ASSERT_TRUE(m_experiment.FinishWorkingCopy());
            EXPECT_NE(copy, m_experiment.GetWorkingPath());
            m_ui.Clear();
            ASSERT_TRUE(m_experiment.Close(true));
            EXPECT_EQ(copyBefore, ReadBytes(copy));
            EXPECT_EQ(killedBefore, ReadBytes(killed));
            EXPECT_EQ("saved opened", ReadTitle(opened));

            // Its own file gets it back, and the question says whose it is.
            m_ui.Clear();
            m_ui.QueueAnswer(answer);
            ASSERT_TRUE(m_experiment.Open(killed, false));
            ASSERT_EQ(1u, m_ui.Boxes().size());
            EXPECT_TRUE(m_ui.Boxes()[0].text.Contains(killed)) << m_ui.Boxes()[0].text;
            EXPECT_TRUE(m_ui.Boxes()[0].text.Contains(copy)) << m_ui.Boxes()[0].text;
            EXPECT_EQ(answer == IDYES ? "unsaved work of the killed" : "saved killed",
                      m_experiment.GetTitle());
            m_experiment.Document().SetModifiedFlag(false);
            ASSERT_TRUE(m_experiment.Close(true));
            EXPECT_EQ(killedBefore, ReadBytes(killed));
            EXPECT_EQ("saved opened", ReadTitle(opened));
            for (const wxString& gone : {killed, opened, copy})
                std::filesystem::remove(gone.utf8_string());
        }
}

// "<name>.mvd~" is what earlier versions left: it goes back to the only file that can have made it.
TEST_F(WorkingCopyOwnerTest, CopyAnEarlierVersionLeftIsRecoveredOnlyWhereItIsUnambiguous)
{
    const wxString mine = Sibling("a.mvdb", "saved a.mvdb");
    const wxString earlier = m_file.Dir().FileW("a.mvd~");
    LeaveCopy(mine, earlier, "unsaved work of an earlier version");

    // Alone in the folder with it: a.mvdb made it.
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_experiment.Open(mine, false));
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.Contains(mine)) << m_ui.Boxes()[0].text;
    EXPECT_EQ("unsaved work of an earlier version", m_experiment.GetTitle());
    EXPECT_TRUE(m_experiment.IsModified());
    EXPECT_FALSE(wxFileName::FileExists(earlier));
    EXPECT_EQ(LocalWorkingCopyPath(mine), m_experiment.GetWorkingPath());
    ASSERT_TRUE(m_experiment.Save(true));
    EXPECT_EQ("unsaved work of an earlier version", ReadTitle(mine));
    ASSERT_TRUE(m_experiment.Close(true));

    // With a namesake either may have made it: neither gets it, both are told, nothing changes.
    SetTitle(mine, "saved a.mvdb");
    const wxString other = Sibling("a.mvdz", "saved a.mvdz");
    LeaveCopy(mine, earlier, "unsaved work of an earlier version");
    const std::string copyBefore = ReadBytes(earlier);
    for (const wxString& opened : {mine, other})
    {
        SCOPED_TRACE(opened.utf8_string());
        m_ui.Clear();
        m_ui.QueueAnswer(IDYES);
        ASSERT_TRUE(m_experiment.Open(opened, false));
        ASSERT_EQ(1u, m_ui.Boxes().size());
        const wxString text = m_ui.Boxes()[0].text;
        EXPECT_TRUE(text.StartsWith(Fragment(IDS_MSG_EARLIER_WORKING_COPY_UNCLEAR))) << text;
        for (const wxString& named : {earlier, mine, other})
            EXPECT_TRUE(text.Contains(named)) << text;
        EXPECT_EQ(ReadTitle(opened), m_experiment.GetTitle());
        ASSERT_TRUE(m_experiment.Close(true));
        EXPECT_EQ(copyBefore, ReadBytes(earlier));
    }

    // A new experiment never saved whose earlier copy has no namesake is offered back.
    testlib::TempDir alone;
    const wxString unsaved = alone.FileW("new.mvdb");
    LeaveCopy(m_file.Path(), alone.FileW("new.mvd~"), "never saved");
    EXPECT_EQ(alone.FileW("new.mvd~"), LeftCopyOfUnsavedExperiment(unsaved));
    std::ofstream(alone.FileW("new.mvdx").utf8_string()) << "a namesake";
    EXPECT_TRUE(LeftCopyOfUnsavedExperiment(unsaved).empty());
}

// Another session holds its copy: no question, no change, and the message names the experiment.
TEST_F(WorkingCopyOwnerTest, CopyClaimedByAnotherSessionIsNoLeftover)
{
    const wxString path = Sibling("mice.mvdb", "saved");
    const wxString copy = LocalWorkingCopyPath(path);
    const struct
    {
        const char* name;
        bool fileExists;
        // Where the other session's claim is: the copy, or a copy to it still being made.
        bool onTemporary;
    } cases[] = {
        {"copy of an open experiment", true, false},
        {"copy being made", true, true},
        {"copy of a new experiment never saved", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetTitle(path, "saved");
        LeaveCopy(path, copy, "the other session's changes");
        const wxString temporary = m_file.Dir().FileW(TemporaryCopyPrefix("mice.mvdb~") + "1.abcdef");
        if (c.onTemporary)
            std::filesystem::copy_file(copy.utf8_string(), temporary.utf8_string());
        const std::string fileBefore = ReadBytes(path);
        if (!c.fileExists)
        {
            ASSERT_TRUE(wxRenameFile(path, path + ".aside"));
        }
        const std::string copyBefore = ReadBytes(copy);
        platform::CFileClaim other;
        ASSERT_EQ(platform::CFileClaim::Result::Claimed, other.Claim(c.onTemporary ? temporary : copy));

        m_ui.Clear();
        m_ui.QueueAnswer(IDYES);
        EXPECT_FALSE(m_experiment.Open(path, false));
        ASSERT_EQ(1u, m_ui.Boxes().size());
        EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith(Fragment(IDS_MSG_EXPERIMENT_OPEN_ELSEWHERE)))
            << m_ui.Boxes()[0].text;
        EXPECT_TRUE(m_ui.Boxes()[0].text.Contains(path)) << m_ui.Boxes()[0].text;
        EXPECT_FALSE(m_experiment.IsOpen());
        EXPECT_EQ(copyBefore, ReadBytes(copy));
        other.Release();
        if (!c.fileExists)
        {
            ASSERT_TRUE(wxRenameFile(path + ".aside", path));
        }
        EXPECT_EQ(fileBefore, ReadBytes(path));
        wxRemoveFile(temporary);
    }
}

constexpr const char* kChildPathVar = "MORVENA_OWNER_CHILD_PATH";
constexpr const char* kChildFdVar = "MORVENA_OWNER_CHILD_FD";

} // namespace

// Run only as the child of the test below: opens, changes, tells the parent, and waits to be killed.
TEST(WorkingCopyOwnerChild, DISABLED_OpenAndChange)
{
    const char* path = std::getenv(kChildPathVar);
    const char* fdText = std::getenv(kChildFdVar);
    ASSERT_TRUE(path && fdText);
    const int fd = std::atoi(fdText);
    ASSERT_TRUE(testlib::SendChildHome(fd));
    testlib::UiRecorder ui;
    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(wxString::FromUTF8(path), false));
    ASSERT_TRUE(experiment.FinishWorkingCopy());
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, true, false));
        ASSERT_TRUE(SetInfoValue(db, "Title", "changes of the first session"));
    }
    const char opened = 'O';
    ASSERT_EQ(1, ::write(fd, &opened, 1));
    for (;;)
        ::pause();
}

// A second session (another process: another runtime folder, another display) opening what the
// first has open: refused while the first lives, offered back once it was killed.
TEST_F(WorkingCopyOwnerTest, SecondSessionNeverTakesTheFirstOnesLiveCopy)
{
    const wxString path = Sibling("shared.mvdb", "saved");
    const wxString copy = LocalWorkingCopyPath(path);
    const testlib::tChildProcess child = testlib::StartSelfAsChild(
        "WorkingCopyOwnerChild.DISABLED_OpenAndChange", {{kChildPathVar, path.utf8_string()}}, kChildFdVar);
    ASSERT_GE(child.pid, 0);
    const std::string home = testlib::ReadLine(child.fd);
    ASSERT_TRUE(testlib::WaitForByte(child.fd, 'O'));
    const std::string fileBefore = ReadBytes(path);
    const std::string copyBefore = ReadBytes(copy);
    ASSERT_EQ("changes of the first session", ReadTitle(copy));

    for (const int answer : {IDYES, IDNO})
    {
        m_ui.Clear();
        m_ui.QueueAnswer(answer);
        EXPECT_FALSE(m_experiment.Open(path, false));
        EXPECT_TRUE(AnyBoxStartsWith(m_ui, IDS_MSG_EXPERIMENT_OPEN_ELSEWHERE));
        ASSERT_FALSE(m_ui.Boxes().empty());
        EXPECT_TRUE(m_ui.Boxes().back().text.Contains(path)) << m_ui.Boxes().back().text;
        EXPECT_EQ(fileBefore, ReadBytes(path));
        EXPECT_EQ(copyBefore, ReadBytes(copy));
    }

    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.fd);
    testlib::RemoveChildHome(home);

    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_experiment.Open(path, false));
    EXPECT_TRUE(AnyBoxStartsWith(m_ui, IDS_MSG_NOT_PROPERLY_SAVED_OF));
    EXPECT_EQ("changes of the first session", m_experiment.GetTitle());
    EXPECT_EQ(fileBefore, ReadBytes(path));
}
