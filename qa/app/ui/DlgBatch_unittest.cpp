// The batch dialogs and the batch command's road without the real queue's windows: the test
// choice, the rate, the refusals before anything runs, the report and the schedule date.
#include "app/ui/BatchCommands.h"
#include "app/ui/DlgBatch.h"

#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "detect/ParamsDetection.h"
#include "diagram/DiagramTestTexts.h"
#include "experiment/Experiment.h"
#include "experiment/VideoFile.h"
#include "experiment/VideoRows.h"
#include "reports/ui/ReportGridCtrl.h"
#include "results/BatchAnalysis.h"
#include "testlib/EngineRun.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include "LangIds.h"
#include "Screenshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/datectrl.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>

namespace
{
// How far right of the inside of the text box's left edge its first dark pixel lies, as drawn in
// the dialog; -1 while nothing is drawn there.
int TextOffsetFromTheLeftEdge(wxWindow& dialog, wxWindow& text)
{
    // Copies the dialog's picture again at each round of the event pump until both the white
    // inside and a dark pixel are found. With the inside starting at x = 12 and the first dark
    // column at 16 the result is 4. If the pump gives up first, -1 is returned.
    int offset = -1;
    testlib::PumpUntil(
        [&]
        {
            const wxSize size = dialog.GetClientSize();
            wxBitmap bitmap(size);
            {
                // The inner block ends the memory DC before the bitmap is converted, as a bitmap
                // should not be read while still selected into a DC.
                wxClientDC source(&dialog);
                wxMemoryDC target(bitmap);
                target.Blit(0, 0, size.x, size.y, &source, 0, 0);
            }
            const wxImage image = bitmap.ConvertToImage();
            // This rectangle is relative to the control's parent, so the control must be a direct
            // child of the dialog for it to fit the copied picture.
            const wxRect box = text.GetRect();
            // The sum of the three channels runs from 0 to 765. Above 720, an average over 240,
            // counts as white; below 240, an average under 80, counts as dark.
            const auto level = [&](int x, int y)
            { return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y); };
            // The inside starts at the first white column past the frame, on the box's lowest rows.
            int inside = -1;
            for (int x = box.x; x < box.GetRight() && inside < 0; ++x)
                if (level(x, box.GetBottom() - 4) > 3 * 240)
                    inside = x;
            if (inside < 0)
                return false;
            // Columns are the outer loop, so the first hit is the leftmost dark pixel of any text
            // line. Two rows at the top and bottom are left out to keep the frame from being taken
            // for text.
            for (int x = inside; x < box.GetRight() && offset < 0; ++x)
                for (int y = box.y + 2; y < box.GetBottom() - 2 && offset < 0; ++y)
                    if (level(x, y) < 3 * 80)
                        offset = x - inside;
            return offset >= 0;
        });
    return offset;
}

// The dialogs' texts come from the program's own language databases, as when it runs.
void UseProgramTexts(int language)
{
    AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
    AppCore().m_Language.SetInterfaceLanguage(language);
}

wxString ShotSuffix()
{
    // Taken from the language in force, not from the environment, so the name of a picture matches
    // the texts it shows.
    return AppCore().m_Language.GetInterfaceLanguage() == 1036 ? "fr" : "en";
}

// Tests 1 and 3 acquired, 2 pending (its video has no date), 4 excluded, 5 analysed.
class BatchDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        // wxGetEnv leaves this value alone when the variable is not set, so the default is 1033.
        wxString language = "1033";
        wxGetEnv("MORVENA_SHOT_LANGUAGE", &language);
        long id = 1033;
        language.ToLong(&id);
        UseProgramTexts(static_cast<int>(id));
        const wxString protocol = wxString::Format("insert into Protocols(Id, Name, Width, Height, Diagram) "
                                                   "values (1, 'Open field', 640, 480, '%s')",
                                                   kDefaultFlow);
        wxString error;
        // The video paths lead nowhere on purpose of the data: choosing candidates goes by the
        // rows alone, without opening a file.
        ASSERT_TRUE(testlib::ExecuteSql(
            m_file.Path(),
            {protocol.utf8_str(),
             "insert into Videos(Id, Name, File, DateAcq) values (1, 'a', '/nowhere/a.mp4', 1700000000), "
             "(2, 'b', '/nowhere/b.mp4', 0)",
             "insert into Animals(Id, Name) values (1, 'Mouse')",
             "insert into Tests(Id, Title, IdAnimal, IdProtocol, Source, Status, DateAnalyse) values "
             "(1, 'Mouse 1', 1, 1, 1, 0, 0), (2, 'Mouse 2', 1, 1, 2, 0, 0), (3, 'Mouse 3', 1, 1, 1, 0, 0), "
             "(4, 'Mouse 4', 1, 1, 1, 1, 0), (5, 'Mouse 5', 1, 1, 1, 0, 1700000100)"},
            &error))
            << error;
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
    }
    void TearDown() override
    {
        // Cleared before closing, so the experiment closes as one with nothing left to save.
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"batch dialogs.mvdb"};
    CExperiment m_experiment;
};

TEST_F(BatchDialogs, CandidatesAreTheAcquiredTestsOnly)
{
    // All five tests are loaded, 5 - 1 = 4, so those missing from the candidates were left out by
    // the selection and not by the loading.
    ASSERT_EQ(4u, m_experiment.Tests().size() - 1);
    EXPECT_EQ((std::vector<int>{1, 3}), FindBatchCandidates(m_experiment));
}

TEST_F(BatchDialogs, TheChoiceKeepsTheCheckedTestsInOrderAndTheRateWhenAimedFor)
{
    struct
    {
        const char* name;
        // Ids left checked in the grid; the aim box.
        const char* checked;
        bool aim;
        // -1 leaves the edit as the dialog filled it, which is how the default rate gets tested.
        int rate;
        int answer;
        // What the caller's list must hold afterwards. It is emptied when nothing stays checked,
        // even though the dialog then ends as Cancel.
        std::vector<int> ids;
        int target;
    } cases[] = {
        // In the order they came in.
        {"all, default rate", ",1,3,", true, -1, IDOK, {3, 1}, CDlgBatch::kDefaultRate},
        {"one, rate 80", ",3,", true, 80, IDOK, {3}, 80},
        {"no aim: no rate, whatever the edit shows", ",1,3,", false, 70, IDOK, {3, 1}, 0},
        // A test outside the candidates never enters the list.
        {"none checked ends as Cancel", ",5,", true, -1, IDCANCEL, {}, CDlgBatch::kDefaultRate},
    };
    for (const auto& c : cases)
    {
        // Deliberately not in ascending order: a result of 3, 1 shows that the incoming order is
        // kept, although the grid is given ",1,3,".
        std::vector<int> ids = {3, 1};
        // The dialog works on the caller's list itself, which is why ids is compared after it
        // closes.
        CDlgBatch dialog(nullptr, m_experiment, ids);
        CReportGridModel& model = dialog.GetGrid()->GetModel();
        wxString shown;
        // Before any change the candidates are checked and test 5 is absent. The commas on both
        // sides keep 1 from matching inside a longer number.
        for (const auto& root : model.m_Roots)
            shown << model.GetCheckedTestIds(root.get());
        EXPECT_TRUE(shown.Contains(",1,") && shown.Contains(",3,") && !shown.Contains(",5,")) << shown;
        // Queued before ShowModal and run in its loop. The references it captures stay valid
        // because ShowModal blocks this pass until the dialog ends.
        wxTheApp->CallAfter(
            [&]
            {
                bool anyChecked = false, anyUnchecked = false;
                // Tests missing from the text lose their check: ",3," leaves test 1 unchecked, so
                // only 3 comes back. The two flags are required by the call and not used here.
                for (const auto& root : model.m_Roots)
                    model.CheckTestsInList(root.get(), c.checked, anyChecked, anyUnchecked);
                dialog.GetAimBox()->SetValue(c.aim);
                // Setting a check box from code sends no event, so the rate edit has to be shown
                // or hidden by hand.
                dialog.ShowRate(c.aim);
                if (c.rate >= 0)
                    dialog.GetRateEdit()->ChangeValue(wxString::Format("%d", c.rate));
                if (std::string(c.name) == "one, rate 80")
                    SaveScreenshot(&dialog, "batch-choice-" + ShotSuffix());
                dialog.Accept();
            });
        EXPECT_EQ(c.answer, dialog.ShowModal()) << c.name;
        EXPECT_EQ(c.ids, ids) << c.name;
        if (c.answer == IDOK)
        {
            EXPECT_EQ(c.target, dialog.m_nTargetRate) << c.name;
        }
        // IsShown reports the control's own state, so it can still be asked after the dialog has
        // closed.
        EXPECT_EQ(c.aim, dialog.GetRateEdit()->IsShown()) << c.name;
    }
}

TEST_F(BatchDialogs, NothingRunsWithoutCandidatesOnCancelOrReadOnly)
{
    // The functions given to the batch only count their calls, so each refusal can be placed
    // before or after the choice, the run and the report.
    int chosen = 0, ran = 0, reports = 0;
    tBatchUi ui;
    std::vector<wxString> told;
    ui.m_Inform = [&](const wxString& text) { told.push_back(text); };
    bool accept = false;
    ui.m_ChooseTests = [&](tBatchJob&)
    {
        ++chosen;
        return accept;
    };
    // The work is never called, so even a batch that got this far would analyse nothing.
    ui.m_RunQueue = [&](const std::function<void(tBatchHost&)>&) { ++ran; };
    ui.m_ShowReport = [&](const wxString&) { ++reports; };

    tBatchJob job;
    EXPECT_FALSE(RunBatchAnalysis(m_experiment, job, ui)) << "the dialog cancelled";
    EXPECT_EQ(1, chosen);
    // From here the choice would be accepted, which leaves the read-only flag as the only reason
    // to refuse.
    accept = true;
    m_experiment.Document().SetReadOnlyFlag(true);
    EXPECT_FALSE(RunBatchAnalysis(m_experiment, job, ui)) << "read-only";
    EXPECT_EQ(0, ran);
    EXPECT_EQ(0, reports);
    ASSERT_FALSE(m_ui.Boxes().empty());
    // This refusal arrives as a message box, while the one for missing candidates below goes
    // through m_Inform. Hence the two places to look.
    EXPECT_EQ(LangString(IDS_MSG_READ_ONLY), m_ui.Boxes().back().text);
    // Lifted so that the next refusal has its own cause.
    m_experiment.Document().SetReadOnlyFlag(false);

    // Excluded in the loaded records only, without touching the database, which is enough as the
    // candidates are picked from those records.
    for (int id : {1, 3})
        m_experiment.Tests().at(id)->m_bExcluded = true;
    chosen = 0;
    EXPECT_FALSE(RunBatchAnalysis(m_experiment, job, ui));
    EXPECT_EQ(0, chosen) << "no dialog without a candidate";
    ASSERT_EQ(1u, told.size());
    EXPECT_EQ(LangString(IDS_MSG_NO_TEST_TO_ANALYSE), told[0]);
}

TEST_F(BatchDialogs, TheReportIsCopiedWholeAndTheScheduleDateTaken)
{
    const wxString report =
        "Test Mouse 1 (1 of 2)\r\nAnalysed in 3 s. Detection rate: 99.2 %\r\n\r\n"
        "Test Mouse 3 (2 of 2)\r\nThe video of this test is missing or cannot be read.\r\n";
    {
        CDlgTaskQueueReport dialog(nullptr, report);
        dialog.Show();
        testlib::PumpUntil([&] { return dialog.IsShownOnScreen(); });
        // A partial selection, set so that copying can be shown to take the whole text and still
        // leave characters 5 to 10 selected.
        dialog.GetReport()->SetSelection(5, 10);
        SaveScreenshot(&dialog, "batch-report-" + ShotSuffix());
        // The margin is scaled to the screen: 3 becomes 6 pixels at 200 %. A result of -1, no text
        // found, fails here too.
        EXPECT_GE(TextOffsetFromTheLeftEdge(dialog, *dialog.GetReport()), dialog.FromDIP(3))
            << "the text keeps off its box's edge";
        dialog.CopyToClipboard();
        long from = 0, to = 0;
        dialog.GetReport()->GetSelection(&from, &to);
        EXPECT_EQ(5, from);
        EXPECT_EQ(10, to);
        wxTextDataObject data;
        // If the clipboard cannot be opened, data stays empty and the comparison below fails.
        if (wxTheClipboard->Open())
        {
            wxTheClipboard->GetData(data);
            wxTheClipboard->Close();
        }
        wxString copied = data.GetText();
        // Line ends are made alike on both sides, since the text control or the clipboard may
        // change them.
        copied.Replace("\r\n", "\n");
        wxString expected = report;
        expected.Replace("\r\n", "\n");
        EXPECT_EQ(expected, copied);
        dialog.Destroy();
    }
    CDlgSchedule dialog(nullptr);
    dialog.Show();
    testlib::PumpUntil([&] { return dialog.IsShownOnScreen(); });
    SaveScreenshot(&dialog, "schedule-" + ShotSuffix());
    const wxDateTime when(14, wxDateTime::Mar, 2027, 9, 30, 0);
    // Both pickers get the same moment, but the day is taken from one and 9:30 from the other.
    dialog.GetDatePicker()->SetValue(when);
    dialog.GetTimePicker()->SetValue(when);
    // This call joins the two pickers into m_Date, held as seconds since 1970 like GetTicks.
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(when.GetTicks(), dialog.m_Date);
    dialog.Destroy();
}

} // namespace

namespace
{

// The real progress window over two short synthetic videos: the log follows, the summaries are
// taken on this thread after each commit, and the report shows at the end.
TEST(BatchProgress, TheQueueRunsUnderItsWindowAndTheSummariesFollow)
{
    wxString language = "1033";
    wxGetEnv("MORVENA_SHOT_LANGUAGE", &language);
    UseProgramTexts(language == "1036" ? 1036 : 1033);
    testlib::UiRecorder ui;
    testlib::TempExperiment file("batch progress.mvdb");
    const auto video = file.Dir().File("mouse.avi");
    testlib::SyntheticVideo(testlib::WideCircleSpec(1500)).Write(video, testlib::VideoFormat::MjpgAvi);
    CVideoFile measured;
    // The date, frame count, duration and frame times stored below are measured from the written
    // file, so that the row agrees with it.
    ASSERT_TRUE(measured.InitFromFile(wxString::FromUTF8(video.string()), false));
    const CParamsDetection params = testlib::DarkAnimalParams();
    {
        // The block closes this connection before the experiment opens the same file.
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(file.Path()));
        db.Execute(
            "insert into Protocols(Id, Name, Width, Height, Diagram) values (1, 'Circle', 320, 240, ?)",
            {wxString(kDefaultFlow)});
        db.Execute("insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
                   "(1, 1, 'arena', 1, 2, '60;25;260;225')");
        db.Execute("insert into Animals(Id, Name) values (1, 'Mouse')");
        db.Execute("insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
                   "(1, 'mouse', ?, ?, ?, ?, 320, 240)",
                   {wxString::FromUTF8(video.string()), measured.m_DateAcq, measured.m_NbFrames,
                    measured.m_Duration});
        db.WriteBlob(
            "update Videos set ListePoints=? where Id=1",
            BuildFrameTimesBlob(measured, measured.m_FrameTimes.IsEmpty() ? nullptr : &measured.m_FrameTimes),
            {});
        // Both tests use the one video. Each needs its own detection parameters and its row in
        // TestsPoints.
        for (int id : {1, 2})
        {
            db.Execute("insert into Tests(Id, Title, IdAnimal, IdProtocol, Source, ParamsDetection) values "
                       "(?, ?, 1, 1, 1, ?)",
                       {id, wxString::Format("Mouse %d", id), FormatParamsDetection(params)});
            db.Execute("insert into TestsPoints(Id) values (?)", {id});
        }
    }
    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(file.Path(), false));
    ASSERT_TRUE(experiment.FinishWorkingCopy());

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Morvena", wxDefaultPosition, wxSize(800, 600));
    frame->Show();
    // Starts from the program's own functions. The choice and the report are replaced, while the
    // stored notice and the queue are wrapped and still run.
    tBatchUi batch = MakeBatchUi(frame, experiment);
    // Two engines: the shot shows both tests running, each on its own lines.
    batch.m_ChooseTests = [](tBatchJob& job)
    {
        job.m_nEngines = 2;
        return true;
    };
    wxString report;
    bool analysedWhenShown = false;
    // The views that show the tests' states hear of each commit while the batch still runs.
    int storedNotices = 0;
    int noticesWhenShown = 0;
    // Saved before the member is replaced: the wrapper must call this copy, as calling the member
    // would call itself without end.
    const auto testsStored = batch.m_TestsStored;
    ASSERT_TRUE(testsStored);
    batch.m_TestsStored = [&]
    {
        ++storedNotices;
        testsStored();
    };
    batch.m_ShowReport = [&](const wxString& text)
    {
        report = text;
        // Taken when the report appears and not after the run, to prove that the notices and the
        // analysed states came before it.
        noticesWhenShown = storedNotices;
        analysedWhenShown = experiment.Tests().at(1)->IsAnalysed() && experiment.Tests().at(2)->IsAnalysed();
        CDlgTaskQueueReport dialog(frame, text);
        dialog.Show();
        testlib::PumpUntil([&] { return dialog.IsShownOnScreen(); });
        SaveScreenScreenshot("batch-finished-" + ShotSuffix());
        dialog.Destroy();
    };
    // A look at the window while both tests run: the writer waits with its log shown until the
    // shot is taken on this thread.
    std::mutex progressMutex;
    std::vector<int> progress;
    const auto runQueue = batch.m_RunQueue;
    batch.m_RunQueue = [&](const std::function<void(tBatchHost & host)>& work)
    {
        // The real queue gets a work function that first swaps two of the host's callbacks and
        // then runs the original work with them.
        runQueue(
            [&](tBatchHost& host)
            {
                const auto setProgress = host.m_SetProgress;
                host.m_SetProgress = [&, setProgress](int percent)
                {
                    {
                        // Held only for the push, so that no lock is kept while the window is
                        // updated.
                        std::lock_guard lock(progressMutex);
                        progress.push_back(percent);
                    }
                    setProgress(percent);
                };
                const auto setLog = host.m_SetLog;
                bool shotTaken = false;
                host.m_SetLog = [&, setLog](const wxString& log)
                {
                    setLog(log);
                    const wxString analysing = LangString(IDS_BATCH_PASS_RUNNING);
                    const int running = log.Find(analysing);
                    // Waits for a log with two running tests: the text is searched again from just
                    // past its first hit. With one test running the second search finds nothing
                    // and the log passes without a shot.
                    if (shotTaken || running == wxNOT_FOUND || log.Mid(running + 1).Find(analysing) < 0)
                        return;
                    // Set before the wait, so later log updates do not ask for another picture.
                    shotTaken = true;
                    std::promise<void> taken;
                    frame->CallAfter(
                        [&]
                        {
                            SaveScreenScreenshot("batch-running-" + ShotSuffix());
                            taken.set_value();
                        });
                    taken.get_future().wait_for(std::chrono::seconds(20));
                };
                work(host);
            });
    };
    tBatchJob job;
    EXPECT_TRUE(RunBatchAnalysis(experiment, job, batch));
    EXPECT_TRUE(analysedWhenShown) << report;
    EXPECT_GE(noticesWhenShown, 1);
    // The bar never goes back. How often it moves while the tests run depends on how fast the
    // machine analyses them against the queue's 200 ms wake, so that is not asserted here.
    ASSERT_FALSE(progress.empty());
    // Equal neighbours are allowed: 10, 10, 40, 100 passes, 40, 10 does not.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << testing::PrintToString(progress);
    EXPECT_EQ(100, progress.back());
    EXPECT_NE(wxNOT_FOUND, report.Find("Mouse 2")) << report;
    EXPECT_EQ(-1, experiment.m_CurrentTest.m_Id) << "no test is current during a batch";
    // The frame goes before the experiment is closed, since the batch functions were made from
    // both.
    testlib::DestroyNow(frame);
    experiment.Document().SetModifiedFlag(false);
    experiment.Close(true);
}

} // namespace
