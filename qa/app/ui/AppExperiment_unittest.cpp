// The application object opening and closing a real experiment in its main frame.
#include "animals/ui/DlgAnimal.h"
#include "animals/ui/DlgFields.h"
#include "app/RecentFiles.h"
#include "app/ui/AppPictHost.h"
#include "app/ui/ChildView.h"
#include "app/ui/DlgBatch.h"
#include "app/ui/DlgRenameExperiment.h"
#include "app/ui/ExperimentOptions.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainRibbon.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/PaneTest.h"
#include "app/ui/PaneVideo.h"
#include "app/ui/UpgradeProgress.h"
#include "app/ui/ViewHome.h"
#include "app/ui/ViewVideoInfos.h"
#include "app/ui/ViewWorkspace.h"
#include "controls/DlgMyMsgBox.h"
#include "controls/DlgProgress.h"
#include "controls/ListBoxRecent.h"
#include "controls/MyBackstageButton.h"
#include "controls/MyEdit.h"
#include "controls/PPHtmlStatic.h"
#include "controls/ReadOnlyCB.h"
#include "controls/ViewTree.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "detect/ui/ViewDetection.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentUpgrade.h"
#include "experiment/InfosTest.h"
#include "experiment/SettingsRows.h"
#include "experiment/VideoRows.h"
#include "experiment/ui/DlgCheck.h"
#include "experiment/ui/DlgCreateTests.h"
#include "experiment/ui/DlgTest.h"
#include "experiment/ui/DlgVideo.h"
#include "experiment/ui/ViewExperiment.h"
#include "experiment/ui/ViewLstTests.h"
#include "experiment/ui/ViewVideoUseTest.h"
#include "platform/Settings.h"
#include "protocol/Behavior.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/ViewAdjustArena.h"
#include "video/VideoEngine.h"
#include "video/ui/DlgSelectVideo.h"
#include "video/ui/MyPict.h"
#include "video/ui/ViewVideo.h"

#include "LangIds.h"

#include "../../controls/Screenshot.h"
#include "ProgramWindow.h"

#include "controls/DialogDriver.h"
#include "testlib/GuiPump.h"
#include "testlib/OldExperiment.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{

// Sets the language, the text location and the resource folder once for the whole program, before
// the first test runs. A test that switches to another language has to put 1033 back, since the
// setting is shared by the tests that follow.
class EnglishTexts : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    }
};
// Registered during static initialisation, ahead of the test run. The framework owns the object
// and deletes it, so this pointer must not be deleted.
const auto* const kEnglish = ::testing::AddGlobalTestEnvironment(new EnglishTexts);

// A second application object beside the test program's own, which stays the running one (a
// toolkit application object takes that place when it is built and leaves it empty when it goes).
struct AppFixture : ProgramFixture
{
};

// Follows one experiment from opening through a change and a saving close, checking after each
// step that application, frame, page and title agree.
TEST_F(AppFixture, OpenedExperimentIsAvailableAndNamedInTheTitle)
{
    ASSERT_TRUE(created);
    EXPECT_FALSE(app->IsExperimentAvailable());

    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    // The box text is read only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(ui.Boxes().empty()) << ui.Boxes().front().text;
    EXPECT_TRUE(app->IsExperimentAvailable());
    EXPECT_TRUE(frame->IsExperimentAvailable());
    EXPECT_FALSE(app->IsExperimentReadOnly());
    EXPECT_EQ(frame->GetPage(), CChildView::PAGE_EXPERIMENT);
    EXPECT_EQ(frame->GetLabel(), FormatLang(IDS_WINDOW_TITLE_FMT, file.Path()));
    ASSERT_FALSE(app->GetRecentFiles().empty());
    EXPECT_EQ(app->GetRecentFiles().front(), file.Path());

    // A change marks the title; opening the open file again only brings it forward.
    {
        SQLite::Database db;
        // With no path given, this opens the database of the experiment that is open at the
        // moment, so the title written here counts as a change to it.
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, true, false));
        ASSERT_TRUE(SetInfoValue(db, "Title", "changed"));
    }
    app->UpdateTitle();
    EXPECT_TRUE(frame->GetLabel().EndsWith("*")) << frame->GetLabel();
    // A false result here is no error: the file is already open, so nothing is opened anew, no box
    // appears and the changed experiment stays available.
    EXPECT_FALSE(app->OpenExperimentFile(file.Path(), false));
    EXPECT_TRUE(ui.Boxes().empty());
    EXPECT_TRUE(app->IsExperimentAvailable());

    // Closing asks whether to save; the answer is kept in the file.
    ui.QueueAnswer(IDYES);
    // The pending change makes the close ask, and the queued Yes answers it. Without a queued
    // answer the outcome would depend on what the recorder gives by default.
    ASSERT_TRUE(app->Experiment().Close(false));
    ASSERT_EQ(1u, ui.Boxes().size());
    EXPECT_FALSE(app->IsExperimentOpen());
    EXPECT_EQ(frame->GetPage(), CChildView::PAGE_HOME);
    app->UpdateTitle();
    EXPECT_EQ(frame->GetLabel(), "Morvena ");
    SQLite::Database db;
    // Read through the experiment's own path after closing, so the new title is found only if the
    // save carried it out of the working copy.
    ASSERT_TRUE(OpenExperimentDb(db, &file.Path(), true, true, false));
    EXPECT_EQ("changed", GetInfoString(db, "Title"));
}

// A file that does not exist gives one box and leaves no trace: no open experiment, the home page,
// the plain title and no entry at the head of the recent list.
TEST_F(AppFixture, RefusedFileLeavesTheHomePage)
{
    ASSERT_TRUE(created);
    const wxString missing = file.Dir().FileW("missing.mvdb");
    EXPECT_FALSE(app->OpenExperimentFile(missing, false));
    EXPECT_EQ(1u, ui.Boxes().size());
    EXPECT_FALSE(app->IsExperimentOpen());
    EXPECT_EQ(frame->GetPage(), CChildView::PAGE_HOME);
    EXPECT_EQ(frame->GetLabel(), "Morvena ");
    // The list may be empty or hold other files; the first half keeps front() from being called on
    // an empty list.
    EXPECT_TRUE(app->GetRecentFiles().empty() || app->GetRecentFiles().front() != missing);
}

// Asks the frame the way the toolkit does when it refreshes its commands: an update event for the
// Save id goes through the frame's handlers, and the enabled state they leave in it is the answer.
bool SaveEnabled(CMainFrame* frame)
{
    wxUpdateUIEvent event(ID_FILE_SAVE);
    frame->ProcessWindowEvent(event);
    return event.GetEnabled();
}

wxString TitleOf(const wxString& path)
{
    SQLite::Database db;
    // A text of its own for a file that will not open, so a test that expects an empty title
    // cannot pass on an unreadable file.
    if (db.OpenReadOnly(path) != SQLITE_OK)
        return "<unreadable>";
    return GetInfoString(db, "Title");
}

// Save depends on two conditions, a change to keep and no analysis under way. The test sets each
// in turn, then saves and sees the command go off again.
TEST_F(AppFixture, SaveIsOfferedOnlyForChangesAndCleanUpMakesOne)
{
    ASSERT_TRUE(created);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    // The copy is finished first, so the state looked at next is that of a fully opened, unchanged
    // experiment.
    ASSERT_TRUE(app->Experiment().FinishWorkingCopy());
    EXPECT_FALSE(SaveEnabled(frame));
    app->FileCommands().Clean();
    // The user is told what it did: the file's size before and after.
    ASSERT_EQ(1u, ui.Boxes().size());
    EXPECT_TRUE(ui.Boxes().front().text.StartsWith("The experiment file has been cleaned up: it went from "))
        << ui.Boxes().front().text;
    EXPECT_TRUE(ui.Boxes().front().text.EndsWith(" KB.")) << ui.Boxes().front().text;
    EXPECT_TRUE(app->Experiment().IsModified());
    EXPECT_TRUE(SaveEnabled(frame));
    // The experiment is still modified here, so the command going off is due to the analysis state
    // alone.
    app->m_nAnalysisState = 1;
    EXPECT_FALSE(SaveEnabled(frame));
    app->m_nAnalysisState = 0;
    app->FileCommands().Save();
    EXPECT_FALSE(app->Experiment().IsModified());
    EXPECT_FALSE(SaveEnabled(frame));
    // No answer is queued: after the save there is nothing left to ask about, and the close goes
    // straight through.
    app->FileCommands().Close();
    EXPECT_FALSE(app->Experiment().IsOpen());
}

TEST_F(AppFixture, NewOverAStaleCopyOrAnOldFileStartsEmpty)
{
    ASSERT_TRUE(created);
    // The name the new experiment must end up with. The save dialog is later answered with "mice"
    // alone, so the extension has to be added by the command.
    const wxString stale = file.Dir().FileW("mice.mvdb");
    // The first pass leaves a working copy named "mice.mvd~", the path less its last letter with
    // "~" added. The second leaves a whole experiment at "mice.mvdb", and only there is a
    // replacing question answered.
    for (const bool overFile : {false, true})
    {
        {
            // Left by a run that ended without closing, or a whole old experiment.
            const wxString left = overFile ? stale : stale.Left(stale.length() - 1) + "~";
            SQLite::Database db;
            ASSERT_TRUE(OpenExperimentDb(db, &left, false, false, true));
            // A mark in the old data: if any of it were taken over, the new experiment's title
            // would read "old" instead of being empty.
            ASSERT_TRUE(SetInfoValue(db, "Title", "old"));
        }
        ui.Clear();
        ui.QueueSavePath(file.Dir().FileW("mice"));
        if (overFile)
            ui.QueueAnswer(IDYES);
        // A new experiment shows its settings, to be left with OK only.
        AppCore().m_Settings.ShowParamsOnNewExperiment = true;
        // New() does not return while the settings sheet is up, so the driver is made beforehand.
        // Its first function tells when the sheet is on screen, the second acts on it.
        DialogDriver settings([] { return FindShown<CDlgOptExperiment>() != nullptr; },
                              []
                              {
                                  auto* sheet = FindShown<CDlgOptExperiment>();
                                  EXPECT_FALSE(sheet->FindWindow(IDCANCEL)->IsShown());
                                  Click(sheet->FindWindow(IDOK));
                              });
        app->FileCommands().New();
        EXPECT_TRUE(settings.Ran());
        ASSERT_TRUE(app->Experiment().IsOpen()) << overFile;
        EXPECT_EQ(stale, app->Experiment().GetExperimentPath());
        ASSERT_TRUE(app->Experiment().FinishWorkingCopy());
        // Checked in the working copy once it is complete. The empty title shows that neither the
        // stale copy nor the old file was taken for the new experiment.
        EXPECT_EQ("", TitleOf(app->Experiment().GetWorkingPath())) << overFile;
        EXPECT_TRUE(app->Experiment().IsModified());
        // Made by the first file put there.
        EXPECT_FALSE(wxFileName::DirExists(app->Experiment().GetFilesFolder()));
        // A new experiment counts as modified from the start. Clearing the flag lets the close go
        // through without a save question and leaves the next pass with nothing open.
        app->Experiment().Document().SetModifiedFlag(false);
        app->FileCommands().Close();
    }
}

// Refusing to replace an existing file brings the save dialog back instead of ending the command.
// One path is queued, so the second request gets none and counts as cancelled.
TEST_F(AppFixture, NoToReplacingAskForAnotherName)
{
    ASSERT_TRUE(created);
    ui.QueueSavePath(file.Path());
    ui.QueueAnswer(IDNO);
    app->FileCommands().New();
    // Asked again; the second dialog is cancelled.
    EXPECT_EQ(2u, ui.SaveRequests().size());
    EXPECT_FALSE(app->Experiment().IsOpen());
    EXPECT_TRUE(wxFileName::FileExists(file.Path()));
}

// A file handed over by a second start must wait until the question on screen is answered and the
// first experiment is open. The second half sends files that cannot be opened and expects the open
// experiment to stay untouched.
TEST_F(AppFixture, SecondStartWaitsItsTurnAndNeverClosesTheExperimentForAFileItCannotOpen)
{
    ASSERT_TRUE(created);
    testlib::TempExperiment other{"b.mvdb"};
    // A working copy left by a run that did not close: opening asks whether to recover it.
    const wxString working = LocalWorkingCopyPath(file.Path());
    // Put there before anything is opened, under the name the program gives its working copy, so
    // that opening finds it and asks.
    std::filesystem::copy_file(file.Path().utf8_string(), working.utf8_string());

    // Dispatches what arrives for a while, as the loop of a dialog on screen does.
    auto pump = [](int ms) { testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(ms)); };
    // The box callback runs for later boxes too, such as the save question further down. This flag
    // makes the first box the only one that hands a file over.
    bool handed = false;
    ui.OnBox(
        [&](const testlib::UiRecorder::Box&)
        {
            if (handed)
                return;
            handed = true;
            // A second start hands its file over while the question is on screen, and the
            // question's loop dispatches what arrives.
            app->OnInstanceRequestReceived({tInstanceRequest::Open, other.Path()});
            // Long enough for a request that did not wait to be carried out. After it the path
            // must still be the first file's and the question still the only box.
            pump(300);
            EXPECT_EQ(app->Experiment().GetExperimentPath(), file.Path());
            EXPECT_EQ(ui.Boxes().size(), 1u);
        });
    ui.QueueAnswer(IDYES);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    ASSERT_TRUE(handed);
    EXPECT_EQ(app->Experiment().GetExperimentPath(), file.Path());
    // The recovered copy may differ from the file beside it, so the experiment counts as changed,
    // and that is what brings the save question next.
    EXPECT_TRUE(app->Experiment().IsModified());

    // Then the request is run as the Open command would: the save question, then the file.
    ui.QueueAnswer(IDNO);
    // The held request runs once messages are dispatched again outside the question. The wait ends
    // when the second file is the open one, with the queued No having dropped the first one's
    // changes.
    ASSERT_TRUE(testlib::PumpUntil([&] { return app->Experiment().GetExperimentPath() == other.Path(); }));
    auto boxes = ui.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, FormatLang(IDS_MSG_WANT_SAVE_CHANGES_EXPERIMENT, "rats"));
    // Closing without saving also removes the working copy, so the next opening has nothing to
    // recover.
    EXPECT_FALSE(std::filesystem::exists(working.utf8_string()));

    // Files that cannot be opened are refused with a reason, and the open experiment stays.
    const wxString missing = file.Dir().FileW("missing.mvdb");
    const wxString text = file.Dir().FileW("notes.mvdb");
    std::ofstream(text.utf8_string()) << "not an experiment";
    // Three ways to be unusable: a path with no file, a text file under the experiment's
    // extension, and an existing file that is no experiment at all.
    for (const wxString& path : {missing, text, wxString("/etc/passwd")})
    {
        SCOPED_TRACE(path.utf8_string());
        ui.Clear();
        app->OnInstanceRequestReceived({tInstanceRequest::Open, path});
        // The first wait ends as soon as a box appears; the further 200 ms would let a second box
        // show up before exactly one is expected.
        testlib::PumpUntil([&] { return !ui.Boxes().empty(); });
        pump(200);
        ASSERT_EQ(ui.Boxes().size(), 1u);
        EXPECT_TRUE(ui.Boxes()[0].text.Contains(path)) << ui.Boxes()[0].text;
        // The refusal must come before the close: path, availability and page are still those of
        // the second experiment.
        EXPECT_EQ(app->Experiment().GetExperimentPath(), other.Path());
        EXPECT_TRUE(app->IsExperimentAvailable());
        EXPECT_EQ(frame->GetPage(), CChildView::PAGE_EXPERIMENT);
    }
}

// Takes the state from the frame's update handlers, so it reflects the same rule that enables the
// command in the ribbon.
bool CommandEnabled(CMainFrame* frame, int id)
{
    wxUpdateUIEvent event(id);
    frame->ProcessWindowEvent(event);
    return event.GetEnabled();
}

// Answers the rename dialog with the typed text, then with Cancel if it stays up.
struct RenameAnswer
{
    // The object must exist before the rename command is called, because the command returns only
    // when the dialog has closed. The typed text is copied into the function, which runs later.
    explicit RenameAnswer(const wxString& typed)
        : ok([] { return FindShown<CDlgRenameExperiment>() != nullptr; },
             [this, typed]
             {
                 CDlgRenameExperiment* dialog = FindShown<CDlgRenameExperiment>();
                 shown = dialog->GetEdit()->GetValue();
                 // ChangeValue sets the text without sending a text event, so OK is judged on the
                 // content alone.
                 dialog->GetEdit()->ChangeValue(typed);
                 Click(dialog->GetButton(IDOK));
                 // An accepted OK ends the modal loop, so a dialog that is still modal has refused
                 // the name. Cancel then lets the command return.
                 if (dialog->IsModal())
                 {
                     stayed = true;
                     Click(dialog->GetButton(IDCANCEL));
                 }
             })
    {
    }
    // The two results are declared before the driver: they are ready when it is made and are still
    // there when it is destroyed, so its function can write to them.
    wxString shown;
    bool stayed = false;
    DialogDriver ok;
};

// A rename touches the file, its side folder, the recent list in memory and in the settings, the
// window title and the workspace tree. The test checks each, then tries an empty name and a taken
// one.
TEST_F(AppFixture, RenameMovesTheExperimentAndTheRecentListFollows)
{
    ASSERT_TRUE(created);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    ASSERT_TRUE(app->Experiment().FinishWorkingCopy());
    EXPECT_TRUE(CommandEnabled(frame, ID_BT_RIBB_EXP_RENAME));
    // A recording writes into the side folder the rename would move.
    app->m_nRecordingState = 1;
    EXPECT_FALSE(CommandEnabled(frame, ID_BT_RIBB_EXP_RENAME));
    app->m_nRecordingState = 0;
    // The side folder is made by hand with a file in it, so that there is something to move with
    // the experiment.
    ASSERT_TRUE(wxFileName::Mkdir(app->Experiment().GetFilesFolder()));
    std::ofstream((app->Experiment().GetFilesFolder() + "Video_1.mvf").utf8_string()) << "frames";

    const wxString mice = file.Dir().FileW("mice.mvdb");
    {
        // The blanks around the name are part of the trial: the file must come out as "mice.mvdb".
        RenameAnswer answer("  mice ");
        app->FileCommands().Rename();
        ASSERT_TRUE(answer.ok.Ran());
        // The dialog offers the present name without folder or extension, "rats" for rats.mvdb.
        EXPECT_EQ("rats", answer.shown);
        EXPECT_FALSE(answer.stayed);
    }
    EXPECT_TRUE(ui.Boxes().empty()) << ui.Boxes().front().text;
    EXPECT_EQ(mice, app->Experiment().GetExperimentPath());
    EXPECT_TRUE(wxFileName::FileExists(mice));
    EXPECT_FALSE(wxFileName::FileExists(file.Path()));
    EXPECT_TRUE(wxFileName::DirExists(file.Dir().FileW("mice_files")));
    ASSERT_FALSE(app->GetRecentFiles().empty());
    EXPECT_EQ(mice, app->GetRecentFiles().front());
    // The new path takes the place of the old one. Had the old entry stayed, the list would offer
    // a file that no longer exists.
    EXPECT_EQ(app->GetRecentFiles().end(),
              std::find(app->GetRecentFiles().begin(), app->GetRecentFiles().end(), file.Path()));
    // Stored, as the next start reads it.
    std::vector<wxString> stored;
    // Loaded from the settings into a separate list, so this checks what was written and not what
    // the application still holds in memory.
    LoadRecentFiles(platform::SettingsStore::Get(), stored);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(mice, stored.front());
    EXPECT_EQ(frame->GetLabel(), FormatLang(IDS_WINDOW_TITLE_FMT, mice));
    // The workspace tree keeps its items and names the new file at its root.
    ASSERT_NE(nullptr, frame->GetWorkspace());
    const wxTreeItemId root = frame->GetWorkspace()->GetTree()->GetRootItem();
    ASSERT_TRUE(root.IsOk());
    EXPECT_EQ("mice", frame->GetWorkspace()->GetTree()->GetItemText(root));

    // An empty name is asked again; a taken one is refused and nothing moves.
    {
        // Blanks alone come down to an empty name. The dialog stays up after its message, which is
        // why the helper has to cancel it.
        RenameAnswer answer("   ");
        app->FileCommands().Rename();
        EXPECT_TRUE(answer.stayed);
    }
    ASSERT_EQ(1u, ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_PLEASE_ENTER_A_NAME), ui.Boxes()[0].text);
    ui.Clear();
    // Only the side folder of the wanted name exists, not the experiment file. That is enough to
    // refuse the rename, as the files of "mice" would have nowhere to go.
    ASSERT_TRUE(wxFileName::Mkdir(file.Dir().FileW("taken_files")));
    {
        RenameAnswer answer("taken");
        app->FileCommands().Rename();
    }
    ASSERT_EQ(1u, ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_MSG_UNABLE_RENAME_EXPERIMENT_FILE), ui.Boxes()[0].text);
    EXPECT_EQ(mice, app->Experiment().GetExperimentPath());
    EXPECT_TRUE(wxFileName::FileExists(mice));
    // Together with the two checks before it, this shows that a refused rename leaves no half-done
    // move: the old file is in place and no new one has appeared.
    EXPECT_FALSE(wxFileName::FileExists(file.Dir().FileW("taken.mvdb")));
}

// Adds files through the ribbon's command, case after case on one experiment, then compares the
// stored row and the model with what was measured. The count of stored rows tells an accepted file
// from a refused one.
TEST_F(AppFixture, AddVideoMeasuresAndStoresANewFileOnly)
{
    ASSERT_TRUE(created);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    ASSERT_TRUE(app->Experiment().FinishWorkingCopy());
    frame->SetCommandAreas(app->CommandAreas());
    EXPECT_TRUE(CommandEnabled(frame, ID_BT_RIBB_ADD_VIDEO));

    const auto inside = file.Dir().File("mouse 1.avi");
    // Twenty frames at 25 a second, 40 ms apart; the row read back further down is checked against
    // these numbers.
    testlib::SyntheticVideo(testlib::SmallSpec(25, 20)).Write(inside, testlib::VideoFormat::MjpgAvi);
    const auto own = testlib::CopyAsMvf(inside);
    const auto notVideo = file.Dir().Write("notes.avi", "not a video\n");
    // A folder whose name only begins like the experiment's is outside it.
    const auto besideDir = file.Dir().Path().string() + "2";
    // Made next to the temporary folder under the same path with "2" added. A plain comparison of
    // the beginnings of both paths would wrongly take it for a folder inside.
    std::filesystem::create_directory(besideDir);
    const std::filesystem::path beside = std::filesystem::path(besideDir) / "rat.avi";
    std::filesystem::copy_file(inside, beside);
    // Per-frame times: scanned under the progress window.
    const auto vfr = file.Dir().File("vfr.mkv");
    ASSERT_TRUE(testlib::WriteVariableRateMatroska(vfr));
    const auto W = [](const std::filesystem::path& p) { return wxString::FromUTF8(p.string()); };
    // Opens a connection for each count, so the number comes from the database and not from the
    // model. The -1 for a missing result differs from every expected count.
    const auto storedCount = []
    {
        SQLite::Database db;
        EXPECT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
        SQLite::TablePtr t = db.Query("select count(*) from Videos");
        return t.MoveFirst() ? t->GetFirstInt() : -1;
    };

    // The cases build on one another: stored is the running total, and "known file" is refused
    // only because the case before it stored the same path. Their order must be kept.
    const struct
    {
        const char* what;
        wxString path;
        std::vector<int> answers;
        wxString box;
        int stored;
        // The video dialog comes up and is left with OK.
        bool dialog = false;
    } cases[] = {
        {"own test video", W(own), {}, LangString(IDS_MSG_TEST_VIDEO_NOT_ADDED), 0},
        {"no video", W(notVideo), {}, FormatLang(IDS_UNABLE_TO_OPEN_SOURCE, W(notVideo)), 0},
        {"cancelled", wxString(), {}, wxString(), 0},
        {"new file in the folder", W(inside), {}, wxString(), 1, true},
        {"known file", W(inside), {}, LangString(IDS_MSG_FILE_ALREADY_VIDEO), 1},
        {"outside, refused", W(beside), {IDNO}, LangString(IDS_MSG_VIDEO_OUTSIDE_EXPERIMENT_FOLDER), 1},
        {"outside, accepted",
         W(beside),
         {IDYES},
         LangString(IDS_MSG_VIDEO_OUTSIDE_EXPERIMENT_FOLDER),
         2,
         true},
        {"per-frame times", W(vfr), {}, wxString(), 3, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ui.Clear();
        // An empty path queues nothing, which stands for the user cancelling the file dialog.
        if (!c.path.empty())
            ui.QueueOpenPath(c.path);
        for (const int answer : c.answers)
            ui.QueueAnswer(answer);
        // A fresh driver for each case, so Ran() tells whether this case brought up the video
        // dialog. For refused files it must stay false.
        DialogDriver ok([] { return FindShown<CDlgVideo>() != nullptr; },
                        [] { FindShown<CDlgVideo>()->Accept(); });
        wxCommandEvent command(wxEVT_MENU, ID_BT_RIBB_ADD_VIDEO);
        frame->ProcessWindowEvent(command);
        EXPECT_EQ(ok.Ran(), c.dialog);
        ASSERT_EQ(1u, ui.OpenRequests().size());
        // The file dialog starts in the experiment's own folder. The separator is added because
        // the path on the left ends with one.
        EXPECT_EQ(file.Dir().FileW(""), ui.OpenRequests()[0].defaultDir + wxFILE_SEP_PATH);
        const std::vector<testlib::UiRecorder::Box> boxes = ui.Boxes();
        if (c.box.empty())
        {
            EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        }
        else
        {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(c.box, boxes[0].text);
        }
        EXPECT_EQ(c.stored, storedCount());
    }

    // The row holds what the file measured, and the model has it.
    const CVideoFile* video = app->Experiment().Videos().FindByFile(W(inside));
    ASSERT_NE(nullptr, video);
    EXPECT_GE(video->m_Id, 0);
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
    SQLite::TablePtr row = db.Query(
        "select File, NbFrames, Duration, Width, Height, DateAcq from Videos where Id=?", {video->m_Id});
    ASSERT_TRUE(row.MoveFirst());
    // Stored relative to the side folder, as the files of the experiment's folder are.
    EXPECT_EQ("..\\mouse 1.avi", row->GetCell(0, 0));
    EXPECT_EQ("20", row->GetCell(0, 1));
    // The duration is the time of the last frame: 19 steps of 40 ms make 760, not the 800 that
    // twenty whole frames would last.
    EXPECT_EQ("760", row->GetCell(0, 2));
    EXPECT_EQ("320", row->GetCell(0, 3));
    EXPECT_EQ("240", row->GetCell(0, 4));
    EXPECT_NE("0", row->GetCell(0, 5));
    const CVideoFile* scanned = app->Experiment().Videos().FindByFile(W(vfr));
    ASSERT_NE(nullptr, scanned);
    EXPECT_EQ(100, scanned->m_NbFrames);
    EXPECT_EQ(100, scanned->m_FrameTimes.GetCount());
    CFrameTimeTable times;
    // Loaded straight from the row, so the hundred times are known to be stored as well as held in
    // the model.
    ASSERT_TRUE(LoadVideoFrameTimes(db, scanned->m_Id, times));
    ASSERT_EQ(100, times.GetCount());
    // Index 99 is the hundredth and last frame, at 2980 ms. A constant step from 0 would need 2980
    // / 99 ms, which is no whole number.
    EXPECT_EQ(2980, times[99]);

    // A read-only experiment says so before asking for a file.
    ui.Clear();
    // The flag is set just for this command and taken back right after it, ahead of the checks.
    app->Experiment().Document().SetReadOnlyFlag(true);
    wxCommandEvent command(wxEVT_MENU, ID_BT_RIBB_ADD_VIDEO);
    frame->ProcessWindowEvent(command);
    app->Experiment().Document().SetReadOnlyFlag(false);
    EXPECT_TRUE(ui.OpenRequests().empty());
    ASSERT_EQ(1u, ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_MSG_READ_ONLY), ui.Boxes()[0].text);
    // This folder lies beside the temporary one, not in it, so it has to be removed here.
    std::filesystem::remove_all(besideDir);
}

// Counts, while the upgrade runs, what its window shows.
class WatchedUpgradeWindow : public CUpgradeProgressWindow
{
public:
    using CUpgradeProgressWindow::CUpgradeProgressWindow;
    // The base class goes first, as it may make the window in this very step. Without a window
    // there is nothing to read and the step is not counted.
    void Step() override
    {
        CUpgradeProgressWindow::Step();
        if (CDlgProgress* window = GetWindow())
        {
            m_title = window->GetTitle();
            m_shown = window->IsShown();
            m_cancelShown = window->GetCancel()->IsShown();
            m_lastValue = window->GetProgress()->GetValue();
            ++m_steps;
        }
    }
    wxString m_title;
    bool m_shown = false;
    // Starts as true, the opposite of what is expected, so the check cannot pass unless a step has
    // really looked at the button.
    bool m_cancelShown = true;
    int m_lastValue = 0;
    int m_steps = 0;
};

// Upgrades files of three old versions and expects one window at most for each, with no Cancel
// button, gone when the upgrade returns.
TEST_F(AppFixture, OneProgressWindowServesAWholeUpgrade)
{
    ASSERT_TRUE(created);
    struct Case
    {
        int version;
        int windows;
        int steps;
    };
    // Version 0 counts its point tables and then the tests of the rebuild; 10 counts nothing.
    for (const Case c : {Case{0, 1, 3}, Case{3, 1, 2}, Case{10, 0, 0}})
    {
        SCOPED_TRACE(c.version);
        const wxString path = file.Dir().FileW(wxString::Format("old%d.mvdb", c.version));
        SQLite::Database db;
        testlib::MakeOldExperimentFile(db, path, c.version);
        if (c.version < 13)
        {
            // These two tests account for the expected steps: version 3 counts 2 of them, version
            // 0 counts its one point table as well and reaches 3.
            for (const int id : {1, 2})
                ASSERT_EQ(SQLITE_OK,
                          db.Execute(wxString::Format(
                              "insert into Tests(Id, Title, IdProtocol) values (%d, 't', -1)", id)));
        }
        if (c.version == 0)
            testlib::CreateOldPointTable(db, 1);
        CExperiment experiment;
        WatchedUpgradeWindow window(frame);
        EXPECT_TRUE(UpgradeExperimentDb(db, experiment, &window));
        EXPECT_EQ(c.windows, window.GetWindowsMade());
        // The window object outlives the upgrade, but the dialog it put up must be gone by now.
        // That is why the title and the states were copied during the steps.
        EXPECT_EQ(nullptr, window.GetWindow());
        EXPECT_EQ(c.steps, window.m_steps);
        if (c.windows > 0)
        {
            EXPECT_EQ(LangString(IDS_UPGRADE_IN_PROGRESS), window.m_title);
            EXPECT_TRUE(window.m_shown);
            EXPECT_FALSE(window.m_cancelShown);
            EXPECT_GT(window.m_lastValue, 0);
        }
        EXPECT_TRUE(ui.Boxes().empty()) << ui.Boxes().front().text;
    }
}

// Gives null when the frame has no child view, so each test checks the result before using it.
CViewHome* HomeOf(CMainFrame* frame)
{
    return frame->GetChildView() ? frame->GetChildView()->GetHomePage() : nullptr;
}

TEST_F(AppFixture, TheProgramStartsOnTheHomePageWhoseButtonsFollowTheExperiment)
{
    ASSERT_TRUE(created);
    // The command areas and the home page are joined to the frame by hand here, before the page's
    // buttons are looked at.
    frame->SetCommandAreas(app->CommandAreas());
    app->InstallHomePage(*frame);
    CViewHome* home = HomeOf(frame);
    ASSERT_NE(nullptr, home);
    EXPECT_EQ(CChildView::PAGE_HOME, frame->GetPage());
    EXPECT_TRUE(home->IsShown());
    EXPECT_FALSE(home->GetButton(CViewHome::IDC_SAVE)->IsEnabled());
    EXPECT_FALSE(home->GetButton(CViewHome::IDC_CLOSE)->IsEnabled());
    // The program's options need no experiment.
    EXPECT_TRUE(home->GetButton(CViewHome::IDC_OPTIONS)->IsEnabled());
    EXPECT_EQ("Recent", home->GetButton(CViewHome::IDC_RECENT)->GetLabel());

    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    // No refresh is asked for in between: opening the experiment must itself switch the buttons
    // and fill the recent list.
    EXPECT_TRUE(home->GetButton(CViewHome::IDC_SAVE)->IsEnabled());
    EXPECT_TRUE(home->GetButton(CViewHome::IDC_CLOSE)->IsEnabled());
    ASSERT_EQ(app->GetRecentFiles(), home->GetRecentList()->GetFiles());

    // The close button goes through the application's command.
    ASSERT_TRUE(app->Experiment().FinishWorkingCopy());
    Click(home->GetButton(CViewHome::IDC_CLOSE));
    EXPECT_FALSE(app->Experiment().IsOpen());
    EXPECT_FALSE(home->GetButton(CViewHome::IDC_SAVE)->IsEnabled());
}

TEST_F(AppFixture, RecentListOpensItsFilesAndAsksAboutMissingOnes)
{
    ASSERT_TRUE(created);
    const wxString gone = file.Dir().FileW("gone.mvdb");
    // The list is set before the page is installed, so the page has both entries from the start.
    // The missing file is at index 0, the real one at index 1.
    app->SetRecentFiles({gone, file.Path()});
    app->InstallHomePage(*frame);
    CViewHome* home = HomeOf(frame);
    ASSERT_NE(nullptr, home);
    ASSERT_EQ(2u, home->GetRecentList()->GetItemCount());

    // No keeps the entry.
    ui.QueueAnswer(IDNO);
    home->OpenRecent(0);
    ASSERT_EQ(1u, ui.Boxes().size());
    EXPECT_EQ(FormatLang(IDS_MSG_RECENT_FILE_MISSING, gone), ui.Boxes()[0].text);
    EXPECT_EQ(2u, home->GetRecentList()->GetItemCount());
    // Yes takes it off the list, in the store too.
    ui.QueueAnswer(IDYES);
    home->OpenRecent(0);
    // The entry must go from the application's list, from the list on the page and from the
    // settings, each checked on its own.
    EXPECT_EQ(std::vector<wxString>{file.Path()}, app->GetRecentFiles());
    EXPECT_EQ(1u, home->GetRecentList()->GetItemCount());
    std::vector<wxString> stored;
    LoadRecentFiles(platform::SettingsStore::Get(), stored);
    EXPECT_EQ(std::vector<wxString>{file.Path()}, stored);
    EXPECT_FALSE(app->Experiment().IsOpen());

    ui.Clear();
    // With the missing entry gone the real file has moved up to index 0, and this time it opens
    // without a question.
    home->OpenRecent(0);
    EXPECT_TRUE(ui.Boxes().empty()) << ui.Boxes().front().text;
    EXPECT_EQ(file.Path(), app->Experiment().GetExperimentPath());
    // An index past the list does nothing.
    home->OpenRecent(5);
    EXPECT_TRUE(ui.Boxes().empty());
}

// The run that made a new experiment ended before its first save: the recent list still names the
// file, which does not exist, and the working copy beside it holds the work.
TEST_F(AppFixture, RecentNewExperimentNeverSavedOpensFromTheCopyItLeft)
{
    ASSERT_TRUE(created);
    const wxString unsaved = file.Dir().FileW("unsaved.mvdb");
    // Under the name an earlier version gave it, which no other file of the folder shares.
    const wxString left = file.Dir().FileW("unsaved.mvd~");
    // A complete experiment copied under the left-over name; no file exists at the path in the
    // recent list.
    ASSERT_TRUE(wxCopyFile(file.Path(), left));
    app->SetRecentFiles({unsaved});
    app->InstallHomePage(*frame);
    CViewHome* home = HomeOf(frame);
    ASSERT_NE(nullptr, home);

    ui.QueueAnswer(IDYES);
    home->OpenRecent(0);
    ASSERT_FALSE(ui.Boxes().empty());
    EXPECT_TRUE(ui.Boxes()[0].text.Contains(unsaved)) << ui.Boxes()[0].text;
    // The question must be a different one from that for a missing file, because a Yes there takes
    // the entry off the list instead of opening anything.
    EXPECT_NE(FormatLang(IDS_MSG_RECENT_FILE_MISSING, unsaved), ui.Boxes()[0].text);
    ASSERT_TRUE(app->Experiment().IsOpen());
    EXPECT_EQ(unsaved, app->Experiment().GetExperimentPath());
    // The copy was found under the older name, yet the experiment now works on the path the
    // program uses today.
    EXPECT_EQ(LocalWorkingCopyPath(unsaved), app->Experiment().GetWorkingPath());
    EXPECT_TRUE(app->Experiment().IsModified());
    EXPECT_EQ(std::vector<wxString>{unsaved}, app->GetRecentFiles());
}

// Measures the home page in its two modes and then in a window too small for it. The footer's
// position is taken once in the first mode and used again in the second.
TEST_F(AppFixture, HomePageModesAndLayout)
{
    ASSERT_TRUE(created);
    app->SetRecentFiles({file.Path(), file.Dir().FileW("mice.mvdb")});
    app->InstallHomePage(*frame);
    frame->SetSize(wxSize(1280, 900));
    // The condition is never true, so this is a plain wait of 200 ms in which the resize is
    // dispatched and the page laid out.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    CViewHome* home = HomeOf(frame);
    ASSERT_NE(nullptr, home);
    CPPHtmlStatic* panel = home->GetPanel();
    CListBoxRecent* list = home->GetRecentList();

    // Recent mode: the header at most 700 wide, the list under it.
    EXPECT_EQ(CViewHome::MODE_RECENT, home->GetMode());
    EXPECT_TRUE(home->GetButton(CViewHome::IDC_RECENT)->GetCheck());
    EXPECT_TRUE(panel->GetLabel().Contains(LangString(IDS_RECENT_EXPERIMENTS)));
    EXPECT_EQ(CViewHome::kMaxPanelWidth, panel->GetSize().x);
    EXPECT_TRUE(list->IsShown());
    // GetBottom() is the last row still inside the rectangle, so adding 11 leaves ten free rows
    // between the panel and the list.
    EXPECT_EQ(panel->GetRect().GetBottom() + 11, list->GetPosition().y);
    EXPECT_EQ(panel->GetPosition().x + 10, list->GetPosition().x);
    const wxRect footer = home->GetFooter()->GetRect();
    EXPECT_EQ(home->GetForm()->GetClientSize().y, footer.GetBottom() + 1);
    EXPECT_TRUE(home->GetFooter()->GetLabel().Contains(app->GetVersionText(true)));
    SaveScreenScreenshot("home-recent-en");

    // Information mode: the list hidden, the panel down to the footer, the link and the texts.
    Click(home->GetButton(CViewHome::IDC_ABOUT));
    EXPECT_EQ(CViewHome::MODE_INFORMATION, home->GetMode());
    EXPECT_FALSE(home->GetButton(CViewHome::IDC_RECENT)->GetCheck());
    EXPECT_TRUE(home->GetButton(CViewHome::IDC_ABOUT)->GetCheck());
    EXPECT_FALSE(list->IsShown());
    // One past the panel's last row is the footer's first: the two touch, with neither a gap nor
    // an overlap.
    EXPECT_EQ(footer.GetTop(), panel->GetRect().GetBottom() + 1);
    for (const int text : {IDS_VISIT_WEB_SITE, IDS_ABOUT_PROGRAM, IDS_ABOUT_MAKER})
        EXPECT_TRUE(panel->GetLabel().Contains(EscapeHtmlText(LangString(text)))) << text;
    EXPECT_TRUE(panel->GetLabel().Contains("<a msg=3"));
    EXPECT_TRUE(panel->GetLabel().Contains("<a msg=2>" + EscapeHtmlText(LangString(IDS_CHECK_FOR_UPDATES))));
    SaveScreenScreenshot("home-about-en");
    // A second click on the checked button must not switch the mode off; the page stays on the
    // information.
    Click(home->GetButton(CViewHome::IDC_ABOUT));
    EXPECT_EQ(CViewHome::MODE_INFORMATION, home->GetMode());
    Click(home->GetButton(CViewHome::IDC_RECENT));
    EXPECT_TRUE(list->IsShown());

    // A window smaller than the form scrolls it.
    home->SetSize(wxSize(500, 400));
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    // The form keeps its full size, and the scrolled area equals it, while the visible part is
    // narrower.
    EXPECT_EQ(wxSize(CViewHome::kFormWidth, CViewHome::kFormHeight), home->GetForm()->GetSize());
    EXPECT_EQ(home->GetForm()->GetSize(), home->GetVirtualSize());
    EXPECT_LT(home->GetClientSize().x, CViewHome::kFormWidth);
}

TEST_F(AppFixture, HomePageInFrench)
{
    ASSERT_TRUE(created);
    AppCore().m_Language.SetInterfaceLanguage(1036);
    app->SetRecentFiles({file.Path()});
    app->InstallHomePage(*frame);
    // Changing the language setting is not enough for windows already built; the frame is told to
    // apply it before the texts are read.
    frame->ApplyLanguage(false);
    frame->SetSize(wxSize(1280, 900));
    CViewHome* home = HomeOf(frame);
    ASSERT_NE(nullptr, home);
    EXPECT_EQ("Récentes", home->GetButton(CViewHome::IDC_RECENT)->GetLabel());
    EXPECT_TRUE(home->GetPanel()->GetLabel().Contains(EscapeHtmlText("Expériences récentes")));
    SaveScreenScreenshot("home-recent-fr");
    home->SetMode(CViewHome::MODE_INFORMATION);
    EXPECT_TRUE(home->GetPanel()->GetLabel().Contains(EscapeHtmlText("À propos de Morvena")));
    SaveScreenScreenshot("home-about-fr");
    // The language is shared by the whole test program, so English is put back for the tests that
    // follow.
    AppCore().m_Language.SetInterfaceLanguage(1033);
    frame->ApplyLanguage(false);
}

// The tests list, the trees and the exports read the status names loaded with the language.
TEST_F(AppFixture, TestStatusNamesFollowTheInterfaceLanguage)
{
    ASSERT_TRUE(created);
    // English comes second on purpose: the loop ends with the language the other tests expect and
    // with its status names loaded.
    struct Case
    {
        int language;
        const char* pending;
        const char* completed;
    } cases[] = {{1036, "En attente", "Terminé"}, {1033, "Pending", "Completed"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        AppCore().m_Language.SetInterfaceLanguage(c.language);
        // As at start-up and when the frame applies the language.
        app->LoadCommonTexts();
        EXPECT_EQ(wxString::FromUTF8(c.pending), GetTestStatusText(TestStatus::Pending));
        EXPECT_EQ(wxString::FromUTF8(c.completed), GetTestStatusText(TestStatus::Analysed));
    }
}

// F1 without the help pages says so rather than doing nothing.
TEST_F(AppFixture, HelpWithoutItsPagesSaysSo)
{
    ASSERT_TRUE(created);
    // An empty path stands for an installation without help pages, whatever the application found
    // when it started.
    app->SetHelpFile(wxString());
    wxCommandEvent help(wxEVT_MENU, wxID_HELP);
    frame->ProcessWindowEvent(help);
    ASSERT_EQ(1u, ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_MSG_HELP_NOT_FOUND), ui.Boxes().front().text);
}

TEST_F(AppFixture, WebSiteLinkAsksTheApplication)
{
    ASSERT_TRUE(created);
    CViewHome* home = HomeOf(frame);
    ASSERT_NE(nullptr, home);
    int opened = 0;
    tHomeServices services;
    // Only the web site service is filled in, with a counter in place of a browser. Link 2 is the
    // check for updates and 7 is no known link, so neither may raise the count.
    services.m_OpenWebSite = [&] { ++opened; };
    home->SetServices(services);
    home->OnLink(2);
    home->OnLink(7);
    EXPECT_EQ(0, opened);
    home->OnLink(3);
    EXPECT_EQ(1, opened);
}

TEST_F(AppFixture, ApplicationMenuTabOpensItsMenuAndKeepsThePage)
{
    ASSERT_TRUE(created);
    CMainRibbon* ribbon = frame->GetRibbon();
    ASSERT_NE(nullptr, ribbon);
    EXPECT_EQ("File", ribbon->GetPage(CMainRibbon::CAT_APP_MENU)->GetLabel());
    std::vector<wxString> items;
    int exits = 0;
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++exits; }, ID_APP_EXIT);
    // Replaces the real popup, which would wait for the user. It notes the entries and then sends
    // the command of the last one through the menu itself.
    ribbon->m_PopupMenu = [&](wxMenu& menu)
    {
        for (const wxMenuItem* item : menu.GetMenuItems())
            items.push_back(item->GetItemLabelText());
        // Choosing Exit sends the frame the command of the Exit button.
        wxCommandEvent choose(wxEVT_MENU, menu.GetMenuItems().back()->GetId());
        menu.ProcessEvent(choose);
    };
    const int active = ribbon->GetActiveCategory();
    // The tab's click is imitated by the event the ribbon bar sends before it changes page. That
    // event can be refused, and the refusal is what keeps the present category.
    wxRibbonBarEvent changing(wxEVT_RIBBONBAR_PAGE_CHANGING, ribbon->GetBar()->GetId(),
                              ribbon->GetPage(CMainRibbon::CAT_APP_MENU));
    changing.SetEventObject(ribbon->GetBar());
    ribbon->GetBar()->ProcessWindowEvent(changing);
    EXPECT_FALSE(changing.IsAllowed());
    EXPECT_EQ(active, ribbon->GetActiveCategory());
    EXPECT_EQ(CChildView::PAGE_HOME, frame->GetPage());
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(LangString(IDS_EXIT), items.back());
    // The number of entries follows the ribbon: Save and Exit when it has the save command,
    // otherwise Exit alone.
    EXPECT_EQ(ribbon->HasSaveCommand() ? 2u : 1u, items.size());
    EXPECT_EQ(1, exits);
}

TEST_F(AppFixture, RenameDialogTakesAFileNameInBothLanguages)
{
    ASSERT_TRUE(created);
    struct Case
    {
        int language;
        const char* caption;
        const char* label;
        const char* shot;
    };
    for (const Case c : {Case{1033, "Rename the experiment", "New name :", "rename-en"},
                         Case{1036, "Renommer l'expérience", "Nouveau nom :", "rename-fr"}})
    {
        // Set before the dialog is built, so that the caption and label are made in this language.
        AppCore().m_Language.SetInterfaceLanguage(static_cast<std::uint16_t>(c.language));
        CDlgRenameExperiment dialog(frame, "mice");
        // Shown without a modal loop, so the test can go on reading the controls and needs no
        // driver to close it.
        dialog.Show();
        EXPECT_EQ(wxString::FromUTF8(c.caption), dialog.GetTitle());
        EXPECT_EQ(wxString::FromUTF8(c.label),
                  dialog.FindWindow(CDlgRenameExperiment::IDC_NAME_LABEL)->GetLabel());
        EXPECT_TRUE(dialog.GetEdit()->m_bTextMode);
        // The edit must be in text mode and limited to the characters of a file name, since what
        // is typed becomes one.
        EXPECT_TRUE(dialog.GetEdit()->m_bFileNameChars);
        EXPECT_EQ("mice", dialog.GetEdit()->GetValue());
        SaveScreenScreenshot(c.shot);
        dialog.Hide();
    }
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

} // namespace

// The ribbon's categories with their pictures in both languages.
TEST_F(AppFixture, RibbonCategoriesShots)
{
    ASSERT_TRUE(created);
    frame->SetSize(wxSize(1280, 900));
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    for (const auto& [language, suffix] : {std::pair{1033, "en"}, std::pair{1036, "fr"}})
    {
        AppCore().m_Language.SetInterfaceLanguage(static_cast<std::uint16_t>(language));
        frame->ApplyLanguage(false);
        int shown = 0;
        // A category that cannot be activated at the moment returns false and is passed over. The
        // check after the loop makes sure that at least one was shown in this language.
        for (int c = CMainRibbon::CAT_EXPERIMENT; c < CMainRibbon::CAT_COUNT; ++c)
            if (frame->GetRibbon()->ActivateCategory(c))
            {
                ++shown;
                EXPECT_EQ(c, frame->GetRibbon()->GetActiveCategory());
                SaveScreenScreenshot(wxString::Format("ribbon-%d-%s", c, suffix));
            }
        EXPECT_GT(shown, 0) << suffix;
    }
    AppCore().m_Language.SetInterfaceLanguage(1033);
    frame->ApplyLanguage(false);
}

// Saving closes the video the page has open. The test puts a video into the engine, saves and
// expects the engine to be open again without another command.
TEST_F(AppFixture, SaveReopensTheCurrentVideoItClosed)
{
    ASSERT_TRUE(created);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    ASSERT_TRUE(app->Experiment().FinishWorkingCopy());
    frame->SetCommandAreas(app->CommandAreas());
    // Gives the current video its engine; the view is read further down and must not be empty.
    app->AttachSourceViews(*frame);
    const auto path = file.Dir().File("mouse.avi");
    testlib::SyntheticVideo(testlib::SmallSpec(25, 20)).Write(path, testlib::VideoFormat::MjpgAvi);
    ui.QueueOpenPath(wxString::FromUTF8(path.string()));
    // The new file is stored by the video dialog's OK.
    DialogDriver ok([] { return FindShown<CDlgVideo>() != nullptr; },
                    [] { FindShown<CDlgVideo>()->Accept(); });
    wxCommandEvent add(wxEVT_MENU, ID_BT_RIBB_ADD_VIDEO);
    frame->ProcessWindowEvent(add);
    ASSERT_TRUE(ok.Ran());
    const CVideoFile* video = app->Experiment().Videos().FindByFile(wxString::FromUTF8(path.string()));
    ASSERT_NE(nullptr, video);
    CVideoEngine* engine = app->Experiment().CurrentVideo().View().m_pEngine;
    ASSERT_NE(nullptr, engine);
    // The video is made current first, since opening the source works on whichever video is
    // current.
    app->Experiment().SetCurrentVideo(video->m_Id, -1, false, -1);
    app->Experiment().OpenCurrentVideoSource();
    ASSERT_TRUE(engine->IsOpened());

    // The save needs a change to work on, so the flag is set by hand. That it is clear afterwards
    // shows that the save went through.
    app->Experiment().Document().SetModifiedFlag(true);
    app->FileCommands().Save();
    EXPECT_FALSE(app->Experiment().IsModified());
    EXPECT_TRUE(engine->IsOpened());
}

namespace
{

// The experiment page of an experiment with one protocol and two animals, with the pages'
// commands joined as the application joins them.
CViewExperiment* OpenWithAnimals(AppFixture& f)
{
    // EXPECT is used throughout because an ASSERT cannot stand in a function that returns a value.
    // After a failure the function goes on, and the caller checks the page it gets.
    wxString error;
    EXPECT_TRUE(testlib::ExecuteSql(f.file.Path(),
                                    {"insert into Protocols(Id, Name) values (3, 'Maze')",
                                     "insert into Animals(Id, Name) values (1, 'Rex'), (2, 'Ada')"},
                                    &error))
        << error;
    EXPECT_TRUE(f.app->OpenExperimentFile(f.file.Path(), false));
    EXPECT_TRUE(f.app->Experiment().FinishWorkingCopy());
    // The pages' commands are installed before the summary is built at the end, so the page
    // already has them when its buttons are made.
    f.app->AnimalCommands().InstallPages(*f.frame);
    f.frame->SetCommandAreas(f.app->CommandAreas());
    f.app->TestCommands().InstallPages(*f.frame);
    auto* page =
        dynamic_cast<CViewExperiment*>(f.frame->GetChildView()->GetPageWindow(CChildView::PAGE_EXPERIMENT));
    if (page)
        page->BuildSummaryHtml();
    return page;
}

// Video 5 ("day 1", 320 x 240, a real file beside the experiment) and protocol 1 "open" of that
// size, with the rows given, opened in the application. Returns the video's path.
std::filesystem::path OpenWithVideoFive(AppFixture& f, std::vector<const char*> rows)
{
    const auto video = f.file.Dir().File("day 1.avi");
    testlib::SyntheticVideo(testlib::SmallSpec(25, 40)).Write(video, testlib::VideoFormat::Ffv1Avi);
    const wxString row = wxString::Format(
        "insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
        "(5, 'day 1', '%s', 1000, 40, 1600, 320, 240)",
        wxString::FromUTF8(video.string()));
    // The list of statements holds bare pointers, so this string has to live until the loop below
    // has run them.
    const std::string videoRow = row.utf8_string();
    // Put in front of the caller's rows, so the protocol and the video exist before any test
    // refers to them.
    rows.insert(rows.begin(), {"insert into Protocols(Id, Name, Width, Height) values (1, 'open', 320, 240)",
                               videoRow.c_str()});
    // One call for each statement, so a failure names the one that went wrong.
    for (const char* statement : rows)
        EXPECT_TRUE(testlib::ExecuteSql(f.file.Path(), {statement})) << statement;
    EXPECT_TRUE(f.app->OpenExperimentFile(f.file.Path(), false));
    EXPECT_TRUE(f.app->Experiment().FinishWorkingCopy());
    return video;
}

// Test 4 has analysed video 5 for the main arena of "open"; test 7 of the same protocol waits for
// a video. Its dialog offers the experiment's videos, and the file of video 5 leads to the same
// choice, which says why that video cannot be taken.
TEST_F(AppFixture, TheTestDialogOffersTheExperimentsVideosAndSaysWhyAnAnalysedOneCannotBeTaken)
{
    ASSERT_TRUE(created);
    const auto video = OpenWithVideoFive(
        *this,
        {"insert into Tests(Id, Title, IdProtocol, Source, DateAnalyse) values (4, 'four', 1, 5, 1700000000)",
         "insert into Tests(Id, Title, IdProtocol) values (7, 'seven', 1)",
         "insert into TestsPoints(Id) values (4)", "insert into TestsPoints(Id) values (7)"});
    // The helper reports with EXPECT and returns all the same, so its failures are caught here
    // before anything is built on them.
    ASSERT_FALSE(HasFailure());
    app->TestCommands().InstallPages(*frame);
    auto* list = dynamic_cast<CViewLstTests*>(frame->GetChildView()->GetPageWindow(CChildView::PAGE_TESTS));
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(list->m_Hooks.m_RunTestDialog);

    // These start at the opposite of what is expected, or at an id no video has, so the checks at
    // the end cannot pass unless both dialogs were really looked at.
    bool chooseEnabled = false;
    wxString why;
    bool okEnabled = true;
    int offered = -1;
    // The choice opens from inside the click made by the other driver. Both are therefore set up
    // before the test dialog is run, the inner one waiting for its turn.
    DialogDriver choice(
        [] { return FindShown<CDlgSelectVideo>() != nullptr; },
        [&]
        {
            CDlgSelectVideo* dialog = FindShown<CDlgSelectVideo>();
            why = dialog->GetMessage();
            if (const CVideoFile* selected = dialog->GetList()->GetVideo(dialog->GetList()->GetSelection()))
                offered = selected->m_Id;
            okEnabled = dialog->GetButton(IDOK) != nullptr && dialog->GetButton(IDOK)->IsEnabled();
            SaveScreenshot(dialog, "test-dialog-analysed-video");
            dialog->EndModal(wxID_CANCEL);
        });
    DialogDriver edit([] { return FindShown<CDlgTest>() != nullptr; },
                      [&]
                      {
                          CDlgTest* dialog = FindShown<CDlgTest>();
                          chooseEnabled = dialog->FindWindow(CDlgTest::IDC_SELECT_VIDEO)->IsEnabled();
                          // The answers are queued before the click: first the file, then the Yes
                          // to associating it, which leads on to the choice of videos.
                          ui.QueueOpenPath(wxString::FromUTF8(video.string()));
                          ui.QueueAnswer(IDYES);
                          // Returns after the inner choice has been cancelled; only then is the
                          // test dialog itself ended.
                          Click(dialog->FindWindow(CDlgTest::IDC_VIDEO_FILE));
                          dialog->EndModal(wxID_CANCEL);
                      });
    CTestRecord seven;
    // The record carries the id alone; this is all the hook is given to find test 7.
    seven.m_Id = 7;
    list->m_Hooks.m_RunTestDialog(seven, false);
    ASSERT_TRUE(edit.Ran());
    EXPECT_TRUE(chooseEnabled) << "the experiment has a video";
    ASSERT_EQ(1u, ui.Boxes().size());
    EXPECT_TRUE(ui.Boxes().front().text.Contains(LangString(IDS_MSG_WANT_ASSOCIATE_TEST)));
    ASSERT_TRUE(choice.Ran()) << "Yes leads to the choice among the experiment's videos";
    EXPECT_EQ(5, offered);
    EXPECT_FALSE(why.empty()) << "the reason is given";
    // The video is listed and selected, but OK stays off: test 4 has already analysed it for the
    // same arena.
    EXPECT_FALSE(okEnabled);
}

TEST_F(AppFixture, AssigningTheVideoToTestsEditsThePagesPictureAndIsAskedBeforeAnotherTestOrClosing)
{
    ASSERT_TRUE(created);
    const auto video = OpenWithVideoFive(
        *this, {"insert into Protocols(Id, Name, Width, Height) values (2, 'maze', 320, 240)",
                "insert into Tests(Id, Title, IdProtocol, Source) values (4, 'four', 1, 5)",
                "insert into Tests(Id, Title, IdProtocol) values (6, 'six', 2)",
                "insert into TestsPoints(Id) values (4)", "insert into TestsPoints(Id) values (6)"});
    // Stops here if any of the rows or the opening failed, since the helper goes on after a
    // failure.
    ASSERT_FALSE(HasFailure());
    app->AttachSourceViews(*frame);
    frame->GetChildView()->ShowPage(CChildView::PAGE_VIDEO, true);
    app->Experiment().SetCurrentVideo(5, 1, false, -1);
    app->Experiment().OpenCurrentVideoSource();
    ASSERT_EQ(5, app->Experiment().m_CurrentVideo.m_Id);
    ASSERT_EQ(1u, app->Experiment().m_CurrentVideo.m_Uses.size());
    auto* pane = dynamic_cast<CPaneVideo*>(frame->GetVideoPane());
    ASSERT_NE(nullptr, pane);
    CMyPict* picture = frame->GetChildView()->GetVideoPage()->GetPicture();
    // Used twice, so it checks the whole state of entry each time: the pane's selection, the
    // application's edit state, the picture's mode and the object the picture works for.
    const auto enter = [&]
    {
        pane->GetInfos()->OnLink(20);
        ASSERT_TRUE(pane->IsSelectionShown());
        EXPECT_EQ(1, app->m_nEditState);
        EXPECT_EQ(kPictVideoUsesEdit, picture->GetMode());
        EXPECT_EQ(static_cast<IPictCompanion*>(pane->GetUseTest()), picture->GetTarget());
    };
    enter();
    EXPECT_EQ(960, frame->GetHelpTopic(0, CMainFrame::HH_HELP_CONTEXT));
    {
        // The picture draws the copy's uses as the running program's host gives them.
        InstallAppPictHost(*app);
        picture->Refresh();
        // Asks for the paint at once. The wait that follows allows up to ten seconds for the uses
        // to arrive in the picture.
        picture->Update();
        // A loaded machine may paint later than at once.
        testlib::PumpUntil([picture] { return picture->m_videoUses.GetUses().size() == 1u; },
                           std::chrono::seconds(10));
        EXPECT_EQ(1u, picture->m_videoUses.GetUses().size());
        SaveScreenshot(frame, "app-video-uses");
        // The host is global to the program, so it is taken away as soon as the picture has been
        // checked.
        RemoveAppPictHost();
    }

    // Another test chosen in the workspace: an unchanged copy ends at once.
    EXPECT_TRUE(frame->AskEditingPanels());
    EXPECT_TRUE(ui.Boxes().empty());
    EXPECT_FALSE(pane->IsSelectionShown());
    EXPECT_EQ(0, app->m_nEditState);
    EXPECT_EQ(kPictVideoUses, picture->GetMode());
    EXPECT_EQ(530, frame->GetHelpTopic(0, CMainFrame::HH_HELP_CONTEXT));

    // A changed one is asked about, before another test and on closing: Cancel stays.
    enter();
    // Takes away the one use the copy has, test 4's, which makes the copy differ from what is
    // stored.
    pane->GetUseTest()->OnHtmlLink(CViewVideoUseTest::kLinkFirstUse);
    ui.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(frame->AskEditingPanels());
    ui.QueueAnswer(IDCANCEL);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame->GetId());
    // A close event may be refused only when it is marked so. The mark lets Cancel keep the window
    // open, which GetVeto() then shows.
    close.SetCanVeto(true);
    close.SetEventObject(frame);
    frame->ProcessWindowEvent(close);
    EXPECT_TRUE(close.GetVeto());
    // One box from choosing another test and one from closing: both ways out ask the same
    // question, and Cancel leaves the editing as it was.
    ASSERT_EQ(2u, ui.Boxes().size());
    for (const auto& box : ui.Boxes())
        EXPECT_EQ(LangString(IDS_MSG_SAVE_VIDEO_USES), box.text);
    EXPECT_TRUE(pane->IsSelectionShown());
    EXPECT_EQ(1, app->m_nEditState);
    // Yes stores the copy and lets the other test be chosen.
    ui.QueueAnswer(IDYES);
    EXPECT_TRUE(frame->AskEditingPanels());
    EXPECT_EQ(0, app->m_nEditState);
    // The copy without its use is now the stored state, so the video has no use left and test 4
    // has no source.
    EXPECT_TRUE(app->Experiment().m_CurrentVideo.m_Uses.empty());
    EXPECT_EQ(-1, app->Experiment().FindTest(4)->m_Source);
}

} // namespace

// Presses the summary's buttons one after another, each with a driver ready beforehand, because
// the click returns only when the window it opened has closed.
TEST_F(AppFixture, TheSummaryButtonsOpenTheirWindows)
{
    ASSERT_TRUE(created);
    CViewExperiment* page = OpenWithAnimals(*this);
    ASSERT_NE(page, nullptr);
    for (const int id : {CViewExperiment::IDC_ADD_ANIMAL, CViewExperiment::IDC_IMPORT_ANIMALS,
                         CViewExperiment::IDC_ADD_TESTS, CViewExperiment::IDC_FIELDS})
        EXPECT_TRUE(page->GetButton(id)->IsEnabled()) << id;
    // Edit opens the experiment's settings sheet.
    DialogDriver settings([] { return FindShown<CDlgOptExperiment>() != nullptr; },
                          [] { Click(FindShown<CDlgOptExperiment>()->FindWindow(IDCANCEL)); });
    Click(page->GetButton(CViewExperiment::IDC_SETTINGS));
    EXPECT_TRUE(settings.Ran());

    DialogDriver create([] { return FindShown<CDlgCreateTests>() != nullptr; },
                        [] { Click(FindShown<CDlgCreateTests>()->FindWindow(IDOK)); });
    Click(page->GetButton(CViewExperiment::IDC_ADD_TESTS));
    ASSERT_TRUE(create.Ran());
    // One protocol for each of two animals makes two tests; the message at the end must name the
    // same number.
    EXPECT_EQ(app->Experiment().Tests().size(), 2u);
    ASSERT_FALSE(ui.Boxes().empty());
    EXPECT_EQ(ui.Boxes().back().text, LangString(1121) + "\n\n" + FormatLang(1120, 2));

    DialogDriver fields([] { return FindShown<CDlgFields>() != nullptr; },
                        [] { FindShown<CDlgFields>()->CloseDialog(IDCANCEL); });
    Click(page->GetButton(CViewExperiment::IDC_FIELDS));
    EXPECT_TRUE(fields.Ran());

    DialogDriver animal([] { return FindShown<CDlgAnimal>() != nullptr; },
                        [] { FindShown<CDlgAnimal>()->CloseDialog(IDCANCEL); });
    Click(page->GetButton(CViewExperiment::IDC_ADD_ANIMAL));
    EXPECT_TRUE(animal.Ran());
}

TEST_F(AppFixture, TheTestsRibbonMakesTestsInBulkOnceThereAreAnimalsAndProtocols)
{
    ASSERT_TRUE(created);
    ASSERT_NE(OpenWithAnimals(*this), nullptr);
    EXPECT_TRUE(CommandEnabled(frame, ID_BT_RIBB_TESTS_ADD_MULTIPLE));
    EXPECT_TRUE(CommandEnabled(frame, ID_BT_RIBB_EXP_ADD_MULTIPLE));
    // Cancelled, so that the empty list of tests below shows that opening the window creates
    // nothing by itself.
    DialogDriver cancel([] { return FindShown<CDlgCreateTests>() != nullptr; },
                        [] { FindShown<CDlgCreateTests>()->CloseDialog(IDCANCEL); });
    wxCommandEvent command(wxEVT_MENU, ID_BT_RIBB_TESTS_ADD_MULTIPLE);
    frame->ProcessWindowEvent(command);
    EXPECT_TRUE(cancel.Ran());
    EXPECT_TRUE(app->Experiment().Tests().empty());
}

// Test 4 of a protocol whose arena is (80, 60)-(240, 220) on a 320 x 240 video, shown on page 4.
void OpenTestOnPageFour(AppFixture& f)
{
    const auto video = f.file.Dir().File("mouse.avi");
    testlib::SyntheticVideo(testlib::SmallSpec(25, 40)).Write(video, testlib::VideoFormat::Ffv1Avi);
    const wxString rows = wxString::Format(
        "insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
        "(5, 'mouse', '%s', 1000, 40, 1600, 320, 240)",
        wxString::FromUTF8(video.string()));
    // ASSERT can be used because the function returns nothing. It leaves only this function, so
    // the callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(testlib::ExecuteSql(
        f.file.Path(),
        {"insert into Protocols(Id, Name, Width, Height) values (1, 'open', 320, 240)",
         "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values (1, 1, 'arena', 1, 2, "
         "'80;60;240;220')",
         "insert into Tests(Id, Title, IdProtocol, Source, ParamsDetection) values (4, 'four', 1, 5, "
         "'5|1|0|100|90|127|50|0|179|0|255|0|255|30|-1||1234|1|0|0|10|30|0')",
         "insert into TestsPoints(Id) values (4)", rows.utf8_str()}));
    ASSERT_TRUE(f.app->OpenExperimentFile(f.file.Path(), false));
    ASSERT_TRUE(f.app->Experiment().FinishWorkingCopy());
    f.frame->SetCommandAreas(f.app->CommandAreas());
    // The views come before the test is made current and its source opened, because the opening
    // needs the engine they bring. The page is shown in between.
    f.app->AttachSourceViews(*f.frame);
    f.app->Experiment().SetCurrentTest(4);
    f.frame->GetChildView()->ShowPage(CChildView::PAGE_TEST, true);
    f.app->Experiment().OpenCurrentTestSource(true);
}

// A mode chosen in the pane acts on the engine straight away, before anything is kept. Leaving
// with No must therefore undo it in both the test and the engine.
TEST_F(AppFixture, DetectionOpensTheTestsSettingsInItsPaneAndTheEngineFollowsThem)
{
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(OpenTestOnPageFour(*this));
    auto* pane = dynamic_cast<CPaneTest*>(frame->GetTestPane());
    ASSERT_NE(nullptr, pane);

    wxCommandEvent detect(wxEVT_MENU, ID_BT_RIBB_DETECT);
    frame->ProcessWindowEvent(detect);
    ASSERT_TRUE(pane->IsDetectionShown());
    EXPECT_EQ(1, app->m_nEditState);
    EXPECT_EQ(200, frame->GetHelpTopic(0, CMainFrame::HH_HELP_CONTEXT));
    CViewDetection* view = pane->GetDetectionView();
    // The fifth mode, simplified colour, reaches the page's engine at once.
    view->GetModeCombo()->SetSelection(4);
    // Called directly after the selection, so the change does not depend on an event from the
    // list.
    view->ApplyMode();
    CVideoEngine* engine = frame->PageEngine(CChildView::PAGE_TEST);
    ASSERT_NE(nullptr, engine);
    {
        // The engine's settings are read under its lock, as its threads may be using them. The
        // block releases the lock before messages are pumped, so that the engine and the picture
        // can go on.
        CRecursiveLockGuard guard(engine->GetLock(), INFINITE);
        EXPECT_EQ(DetectionMode::SimplifiedColour, engine->Detection().m_nMode);
    }
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    SaveScreenshot(frame, "app-detection-settings");

    // Leaving without keeping: the test's mode and the engine's are those of entry again.
    ui.QueueAnswer(IDNO);
    // True means that the caller may go on. After a No the pane is closed and the changes are
    // gone, so nothing holds it back.
    EXPECT_TRUE(view->CheckUnsavedChanges(true));
    EXPECT_FALSE(pane->IsDetectionShown());
    EXPECT_EQ(0, app->m_nEditState);
    // Grey is the mode the test's row was opened with, the second field of its parameters being 1.
    EXPECT_EQ(DetectionMode::Grey, app->Experiment().m_CurrentTest.m_ParamsDetection.m_nMode);
    CRecursiveLockGuard guard(engine->GetLock(), INFINITE);
    EXPECT_EQ(DetectionMode::Grey, engine->Detection().m_nMode);
}

// The commands that open a window reach their area from the frame's menu event, and their own
// guard refuses them while a pane edits, as the ribbon's rule does.
TEST_F(AppFixture, TheCurrentTestsWindowCommandsOpenFromTheirEventAndNotWhileBusy)
{
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(OpenTestOnPageFour(*this));
    struct Case
    {
        int id;
        std::function<wxDialog*()> shown;
    };
    const Case cases[] = {
        {ID_BT_RIBB_TEST_EDIT, [] { return FindShown<CDlgTest>(); }},
        {ID_BT_RIBB_FILE_CHECK, [] { return FindShown<CDlgCheck>(); }},
        {ID_NEW_PROTOCOL, [] { return FindShown<CDlgProtocol>(); }},
        {ID_BT_RIBB_TESTS_BATCH, [] { return FindShown<CDlgBatch>(); }},
    };
    for (const Case& c : cases)
        for (const bool busy : {false, true})
        {
            // The edit state is set by hand to stand for a pane being edited; the command is sent
            // all the same, so its own guard is what is tried.
            app->m_nEditState = busy ? 1 : 0;
            DialogDriver close([&c] { return c.shown() != nullptr; },
                               [&c] { c.shown()->EndModal(wxID_CANCEL); });
            wxCommandEvent command(wxEVT_MENU, c.id);
            frame->ProcessWindowEvent(command);
            // Idle, the window must have come up and been cancelled; busy, the driver must have
            // found nothing to close.
            EXPECT_EQ(!busy, close.Ran()) << c.id << (busy ? " busy" : " idle");
        }
    // The last pass leaves the state busy, so it is put back before the fixture takes the program
    // down.
    app->m_nEditState = 0;
}

// The display switches change the experiment's options and mark it changed; the analyse button
// stops an analysis under way instead of starting another.
TEST_F(AppFixture, TheCurrentTestsSwitchesAndTheAnalyseButtonActFromTheirEvent)
{
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(OpenTestOnPageFour(*this));
    const auto send = [this](int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    };
    // A reference, so the later checks see what the commands changed; the two values below are
    // copies of the state before.
    tDisplayOptions& options = app->Experiment().m_DisplayOptions;
    const int tracking = options.m_bShowTracking;
    const int curves = options.m_bShowCurves;
    ASSERT_FALSE(app->Experiment().IsModified());
    send(ID_BT_RIBB_TEST_SHOW_TRACKING);
    EXPECT_EQ(!tracking, options.m_bShowTracking != 0);
    EXPECT_EQ(curves, options.m_bShowCurves);
    EXPECT_TRUE(app->Experiment().IsModified());
    send(ID_BT_RIBB_TEST_SHOW_CURVES);
    EXPECT_EQ(!curves, options.m_bShowCurves != 0);
    // The same command a second time brings the first value back, which shows that it toggles and
    // does not merely set.
    send(ID_BT_RIBB_TEST_SHOW_TRACKING);
    EXPECT_EQ(tracking, options.m_bShowTracking);

    CVideoEngine* engine = frame->PageEngine(CChildView::PAGE_TEST);
    ASSERT_NE(nullptr, engine);
    // The page must use the application's own engine, otherwise the flags set below would be on an
    // engine the analyse command does not look at.
    ASSERT_EQ(engine, &app->Engine());
    // As if the run had started: the button now only asks the engine to stop.
    app->m_nAnalysisState = 1;
    engine->Run().SetAnalysing(true);
    engine->Run().SetStoppedByUser(false);
    send(ID_BT_RIBB_ANALYSE);
    EXPECT_TRUE(engine->Run().IsStoppedByUser());
    // The command only leaves the request to stop. The state stays 1, as it is not the button's
    // task to declare the run over.
    EXPECT_EQ(1, app->m_nAnalysisState);
    engine->Run().SetAnalysing(false);
    // Nothing runs meanwhile, so the pane's remove leaves the test's video where it is.
    send(ID_BT_RIBB_DEL_SRC);
    EXPECT_EQ(5, app->Experiment().m_CurrentTest.m_Source);
    // With the state back at 0 the same command goes through, so the refusal just before was due
    // to the analysis.
    app->m_nAnalysisState = 0;

    // The pane takes the video off the test and asks what becomes of it, now used by none.
    DialogDriver keep([] { return FindShown<CDlgMyMsgBox>() != nullptr; },
                      [] { FindShown<CDlgMyMsgBox>()->EndModal(0); });
    send(ID_BT_RIBB_DEL_SRC);
    EXPECT_TRUE(keep.Ran());
    EXPECT_EQ(-1, app->Experiment().m_CurrentTest.m_Source);
    // The dialog was ended with 0, and the video is still in the experiment although its last test
    // has let go of it.
    EXPECT_NE(nullptr, app->Experiment().FindVideo(5));
}

TEST_F(AppFixture, AdjustArenaMovesTheArenaOnThePagesPictureAndAnotherPageAsksFirst)
{
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(OpenTestOnPageFour(*this));
    // The pages learn the current test from the application, as when it runs.
    InstallAppPictHost(*app);
    // Used as a guard, not as an owner: the deleter ignores the pointer and removes the host at
    // the end of the test, even when an ASSERT leaves early. The pointer must not be null, or the
    // deleter would not be called.
    const std::unique_ptr<void, void (*)(void*)> host(app.get(), [](void*) { RemoveAppPictHost(); });
    auto* pane = dynamic_cast<CPaneTest*>(frame->GetTestPane());
    ASSERT_NE(nullptr, pane);
    EXPECT_TRUE(CommandEnabled(frame, ID_BT_RIBB_ADJUST));
    wxCommandEvent adjust(wxEVT_MENU, ID_BT_RIBB_ADJUST);
    frame->ProcessWindowEvent(adjust);
    ASSERT_TRUE(pane->IsArenaAdjustShown());
    EXPECT_EQ(1, app->m_nEditState);
    EXPECT_FALSE(CommandEnabled(frame, ID_BT_RIBB_ADJUST));
    CMyPict* picture = frame->GetChildView()->GetTestPicture();
    EXPECT_EQ(kPictArenaAdjust, picture->GetMode());
    ASSERT_EQ(1u, picture->GetSelection().size());
    CViewAdjustArena* page = pane->GetArenaView();
    // Three steps of one pixel take the arena's top from the stored 60 to 63.
    for (int i = 0; i < 3; ++i)
        page->Spin(CViewAdjustArena::IDC_SPIN_TOP, 1);
    // Looks the arena up afresh at each call, so it still reads the right object if leaving the
    // mode has replaced the zones.
    const auto arenaTop = [this]
    { return app->Experiment().m_CurrentTest.m_Protocol.m_Zones.FindArenaObject()->GetArenaRect().top; };
    EXPECT_EQ(63, arenaTop());
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    SaveScreenshot(frame, "app-adjust-arena");

    // Another page: Cancel keeps the test's page and the mode, No leaves both and drops the move.
    ui.QueueAnswer(IDCANCEL);
    // The category is changed by a direct call. With Cancel the frame has to stay on the test's
    // page, the arena mode still on.
    frame->OnRibbonCategoryChanged(CMainRibbon::CAT_HOME);
    EXPECT_EQ(CChildView::PAGE_TEST, frame->GetPage());
    EXPECT_TRUE(pane->IsArenaAdjustShown());
    ui.QueueAnswer(IDNO);
    frame->OnRibbonCategoryChanged(CMainRibbon::CAT_HOME);
    EXPECT_NE(CChildView::PAGE_TEST, frame->GetPage());
    EXPECT_FALSE(pane->IsArenaAdjustShown());
    EXPECT_EQ(0, app->m_nEditState);
    EXPECT_EQ(kPictDisplay, picture->GetMode());
    // The move was applied to the current test while editing, so a No has to bring the stored top
    // of 60 back.
    EXPECT_EQ(60, arenaTop());

    // The protocol's own parts enable their commands: its arena this one, a behaviour scoring.
    EXPECT_TRUE(CommandEnabled(frame, ID_BT_RIBB_ADJUST));
    EXPECT_FALSE(CommandEnabled(frame, ID_BT_RIBB_BEHAVIOR));
    auto behaviour = std::make_unique<CBehavior>();
    behaviour->m_Name = "Rearing";
    // Added to the protocol in memory, without a row in the file. The command's state must follow
    // the protocol as it is now, which the next check asks for.
    app->Experiment().FindProtocol(1)->m_Behaviors.m_Items.push_back(std::move(behaviour));
    EXPECT_TRUE(CommandEnabled(frame, ID_BT_RIBB_BEHAVIOR));
}
