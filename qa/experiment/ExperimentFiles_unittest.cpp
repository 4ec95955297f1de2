/*
 * Checks what renaming an open experiment and deleting its recorded files do on a real disk. The
 * fixture opens a temporary experiment, completes its working copy and makes the side folder, so a
 * rename has three things to move: the file, its "~" copy and the folder. Tests act through
 * Document() and then look at the disk, the experiment's paths and the pairs that the rename hook
 * received.
 */
#include "experiment/Experiment.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

void Touch(const wxString& path)
{
    std::ofstream(path.utf8_string()) << "x";
}

bool Exists(const wxString& path)
{
    // symlink_status does not follow links, so a link counts as present whatever became of its
    // target. The error_code overload reports a failure without throwing.
    std::error_code ec;
    return fs::symlink_status(path.utf8_string(), ec).type() != fs::file_type::not_found;
}

class ExperimentFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_folder = m_experiment.GetFilesFolder();
        // As the first recording makes it.
        ASSERT_TRUE(wxFileName::Mkdir(m_folder));
        m_experiment.m_Shell.m_RenameRecentFile = [this](const wxString& from, const wxString& to)
        { m_renamed.emplace_back(from, to); };
    }
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }
    wxString Sibling(const wxString& name) const { return wxFileName(m_file.Path()).GetPathWithSep() + name; }

    testlib::UiRecorder m_ui;
    // Members are destroyed in reverse order, so the experiment goes before the temporary file it
    // was opened on.
    testlib::TempExperiment m_file{"mice.mvdb"};
    CExperiment m_experiment;
    wxString m_folder;
    std::vector<std::pair<wxString, wxString>> m_renamed;
};

TEST_F(ExperimentFiles, RenameMovesTheFileItsCopyAndItsFolder)
{
    Touch(m_folder + "Video_3.mvf");
    Touch(Sibling("video.avi"));
    const wxString stored = m_experiment.GetRelativePath(Sibling("video.avi"));
    // The leading ".." marks the experiment's own folder, not its parent. A rename within that
    // folder therefore leaves stored paths valid.
    ASSERT_TRUE(stored.StartsWith("..")) << stored;
    // Zero means success; a refusal returns the id of the message text instead.
    ASSERT_EQ(0, m_experiment.Document().RenameFiles("rats"));
    EXPECT_EQ(Sibling("rats.mvdb"), m_experiment.GetExperimentPath());
    EXPECT_EQ(Sibling("rats.mvdb~"), m_experiment.GetWorkingPath());
    for (const char* gone : {"mice.mvdb", "mice.mvdb~", "mice_files"})
        EXPECT_FALSE(Exists(Sibling(gone))) << gone;
    for (const char* there : {"rats.mvdb", "rats.mvdb~", "rats_files/Video_3.mvf"})
        EXPECT_TRUE(Exists(Sibling(there))) << there;
    // Paths stored relative to the experiment's folder still find their files.
    EXPECT_EQ(Sibling("video.avi"), m_experiment.GetAbsolutePath(stored));
    ASSERT_EQ(1u, m_renamed.size());
    EXPECT_EQ(Sibling("mice.mvdb"), m_renamed[0].first);
    EXPECT_EQ(Sibling("rats.mvdb"), m_renamed[0].second);
}

TEST_F(ExperimentFiles, RenameRefusesBadNamesAndTakenOnesAndMovesNothing)
{
    // Each name is taken in part: "rats" by a side folder, "owls" by a working copy. A check for
    // the .mvdb file alone would accept both.
    wxFileName::Mkdir(Sibling("rats_files"));
    Touch(Sibling("owls.mvdb~"));
    for (const char* name : {"rats", "owls", "../x", "a/b", "a\\b", ".", "..", ""})
    {
        EXPECT_EQ(IDS_MSG_UNABLE_RENAME_EXPERIMENT_FILE, m_experiment.Document().RenameFiles(name)) << name;
        EXPECT_EQ(m_file.Path(), m_experiment.GetExperimentPath()) << name;
    }
    EXPECT_TRUE(Exists(Sibling("mice_files")));
    EXPECT_TRUE(m_renamed.empty());
}

TEST_F(ExperimentFiles, FailedMovesAreMovedBack)
{
    const struct
    {
        int failingMove;
        int text;
    } cases[] = {
        {1, IDS_MSG_UNABLE_RENAME_FOLDER}, {2, IDS_MSG_UNABLE_RENAME_FILE}, {3, IDS_MSG_UNABLE_RENAME_FILE}};
    // The cases share one experiment, so each relies on the one before having put everything back.
    for (const auto& c : cases)
    {
        int move = 0;
        // The counter also runs on after the failing call. With failingMove 3, moves 1 and 2
        // succeed, 3 fails, and any later call through this hook really moves, which lets the undo
        // succeed.
        m_experiment.Document().SetMove(
            [&](const wxString& from, const wxString& to)
            { return ++move == c.failingMove ? false : MoveNoReplace(from, to); });
        EXPECT_EQ(c.text, m_experiment.Document().RenameFiles("rats")) << c.failingMove;
        for (const char* there : {"mice.mvdb", "mice.mvdb~", "mice_files"})
            EXPECT_TRUE(Exists(Sibling(there))) << c.failingMove << " " << there;
        for (const char* gone : {"rats.mvdb", "rats.mvdb~", "rats_files"})
            EXPECT_FALSE(Exists(Sibling(gone))) << c.failingMove << " " << gone;
        EXPECT_EQ(m_file.Path(), m_experiment.GetExperimentPath());
    }
}

TEST_F(ExperimentFiles, DeletionsWaitForTheSaveOfTheStateTheyBelongTo)
{
    const wxString saved = m_folder + "Test_4.mvf", made = m_folder + "Test_5_2.mvf";
    Touch(saved);
    Touch(made);
    // Being registered as a session file is the sole difference between the two: this one belongs
    // to no saved state.
    m_experiment.Document().AddSessionFile(made);
    m_experiment.Document().DeleteExperimentFile(saved);
    m_experiment.Document().DeleteExperimentFile(made);
    // The saved state's file waits for the save; the one made since goes now.
    EXPECT_TRUE(wxFileName::FileExists(saved));
    EXPECT_FALSE(wxFileName::FileExists(made));
    EXPECT_TRUE(m_experiment.Document().SessionFiles().empty());
    ASSERT_EQ(1u, m_experiment.Document().FilesToDelete().size());

    // Discarding the changes keeps the saved state's files for good.
    m_experiment.Document().DeleteSessionFiles(true);
    EXPECT_TRUE(wxFileName::FileExists(saved));
    m_experiment.Document().DeleteExperimentFile(saved);
    m_experiment.Document().DeleteSessionFiles(false);
    EXPECT_FALSE(wxFileName::FileExists(saved));
}

TEST_F(ExperimentFiles, OnlyTheProgramsOwnFilesInTheSideFolderAreDeleted)
{
    AppCore().m_Settings.UseTempFile = false;
    const wxString outside = Sibling("notes.mvf");
    Touch(outside);
    Touch(m_folder + "notes.txt");
    Touch(m_folder + "Test_x.mvf");
    // The link's name fits the pattern of a recording, so the name alone cannot be the reason for
    // keeping it.
    fs::create_symlink(outside.utf8_string(), (m_folder + "Video_9.mvf").utf8_string());
    for (const wxString& path : {m_folder + "../notes.mvf", outside, m_folder + "notes.txt",
                                 m_folder + "Test_x.mvf", m_folder + "Video_9.mvf", wxString("Video_1.mvf")})
        m_experiment.Document().DeleteExperimentFile(path);
    // The settings are shared by the whole process, so the value goes back before the checks.
    AppCore().m_Settings.UseTempFile = true;
    EXPECT_TRUE(wxFileName::FileExists(outside));
    EXPECT_TRUE(wxFileName::FileExists(m_folder + "notes.txt"));
    EXPECT_TRUE(wxFileName::FileExists(m_folder + "Test_x.mvf"));
    EXPECT_TRUE(Exists(m_folder + "Video_9.mvf"));
}

} // namespace
