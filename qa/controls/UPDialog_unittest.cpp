/*
 * Runs CUPDialog modally with workers that succeed, fail, throw, wait for cancellation or flood it
 * with reports, and checks the end code and what the controls showed. In the driven tests, atomics
 * keep the worker and the user-interface thread in step: the worker signals a point and waits, and
 * a DialogDriver, given a condition and an action, examines the open dialog, presses Cancel where
 * wanted and lets the worker go on. What the action noted is compared after DoModal has returned.
 */
#include "controls/UPDialog.h"

#include "DialogDriver.h"
#include "core/AppCore.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace
{
using namespace std::chrono_literals;

enum class Work
{
    ReturnTrue,
    ReturnFalse,
    Throw,
    // Keeps going until cancellation is asked for, then reports success anyway.
    UntilCancelledThenTrue,
};

enum class Press
{
    Nothing,
    CancelWhileRunning,
    // Once the worker has returned and its end is on its way to the dialog.
    CancelAfterEnd,
};

// The worker waits at the gate until the test has looked at the dialog, so that each step happens
// at a known point of the run.
struct Shared
{
    // Stored before started is set, so code that has seen started as true can use the pointer.
    std::atomic<tUPWorkerData*> data{nullptr};
    std::atomic<bool> started{false};
    std::atomic<bool> gate{false};

    // Gives up after five seconds, so a driver that doesn't run leads to a failed check instead of
    // a hanging test.
    void WaitAtGate() const
    {
        for (auto end = std::chrono::steady_clock::now() + 5s;
             !gate && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(1ms);
    }
};

// An edit's text is its value, not its label. A missing control gives a marker text, so the
// comparison fails readably instead of crashing on null.
wxString ShownText(wxDialog* dialog, int id)
{
    wxWindow* control = dialog->FindWindow(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        return edit->GetValue();
    return control != nullptr ? control->GetLabel() : wxString("<missing>");
}

// One run and its outcome. showsCancelText tells whether the text control holds the dialog's
// cancel text right after the press; a press that comes too late doesn't change it.
struct EndCase
{
    const char* name;
    Work work;
    bool allowCancel;
    Press press;
    int expected;
    bool showsCancelText;
};

// The end code depends on what came first. A worker that returns true after being cancelled still
// gives UPD_CANCELLED, a press after the work has ended leaves UPD_SUCCESS, and an exception gives
// UPD_FAILURE.
TEST(CUPDialog, EndCodesSayWhatReallyHappened)
{
    const EndCase cases[] = {
        {"success", Work::ReturnTrue, true, Press::Nothing, UPD_SUCCESS, false},
        {"failure", Work::ReturnFalse, true, Press::Nothing, UPD_FAILURE, false},
        {"worker throws", Work::Throw, true, Press::Nothing, UPD_FAILURE, false},
        {"cancel before the end", Work::UntilCancelledThenTrue, true, Press::CancelWhileRunning,
         UPD_CANCELLED, true},
        {"cancel after the end", Work::ReturnTrue, true, Press::CancelAfterEnd, UPD_SUCCESS, false},
        {"no-cancel run", Work::ReturnTrue, false, Press::Nothing, UPD_SUCCESS, false},
        // The button is disabled, but a command with its id still asks for cancellation.
        {"no-cancel run, command anyway", Work::UntilCancelledThenTrue, false, Press::CancelWhileRunning,
         UPD_CANCELLED, true},
    };
    for (const EndCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shared shared;
        const Work work = c.work;
        CUPDialog dlg(
            nullptr,
            [&shared, work](tUPWorkerData* data)
            {
                shared.data = data;
                shared.started = true;
                shared.WaitAtGate();
                switch (work)
                {
                case Work::ReturnTrue:
                    return true;
                case Work::ReturnFalse:
                    return false;
                case Work::Throw:
                    throw std::runtime_error("disk full");
                case Work::UntilCancelledThenTrue:
                    for (auto end = std::chrono::steady_clock::now() + 5s;
                         !data->IsCancelled() && std::chrono::steady_clock::now() < end;)
                        std::this_thread::sleep_for(1ms);
                    return true;
                }
                return false;
            },
            nullptr, "Working", c.allowCancel, false);
        // The numbers are control ids: 1083 is the text, 1082 the progress bar and 2 the Cancel
        // button.
        dlg.SetDialogTemplate(IDD_UPDIALOG_PERCENT, 1083, 1082, 2);

        bool cancelEnabledAtStart = true;
        wxString textAfterPress;
        bool cancelEnabledAfterPress = true;
        DialogDriver driver([&] { return dlg.GetDialog() != nullptr && shared.started.load(); },
                            [&]
                            {
                                wxDialog* dialog = dlg.GetDialog();
                                wxWindow* cancel = dialog->FindWindow(2);
                                cancelEnabledAtStart = cancel->IsEnabled();
                                // Opened before the press: a worker that waits for cancellation
                                // can now enter its loop and is still running when the click
                                // comes, while the others may end at once.
                                shared.gate = true;
                                if (c.press == Press::CancelAfterEnd)
                                {
                                    // The user-interface thread is held here, so the end of the
                                    // run is still waiting in the queue when Cancel is pressed.
                                    while (shared.data.load()->m_bRunning.load())
                                        std::this_thread::sleep_for(1ms);
                                }
                                if (c.press != Press::Nothing)
                                    Click(cancel);
                                textAfterPress = ShownText(dialog, 1083);
                                cancelEnabledAfterPress = cancel->IsEnabled();
                            });
        const int code = dlg.DoModal();
        EXPECT_EQ(code, c.expected);
        // If the action didn't run, the noted values would still be the initial ones and the
        // checks below would prove nothing.
        ASSERT_TRUE(driver.Ran());
        EXPECT_EQ(cancelEnabledAtStart, c.allowCancel);
        EXPECT_EQ(textAfterPress == dlg.GetCancelText(), c.showsCancelText) << textAfterPress;
        if (c.showsCancelText)
        {
            EXPECT_FALSE(cancelEnabledAfterPress);
        }
        EXPECT_EQ(dlg.GetDialog(), nullptr);
    }
}

// Covers a cancellation that comes before the worker function is called: the run ends as cancelled
// and the function isn't entered.
TEST(CUPDialog, CancelBeforeTheWorkerStartsSkipsTheWork)
{
    std::atomic<bool> called = false;
    CUPDialog dlg(
        nullptr,
        [&](tUPWorkerData*)
        {
            called = true;
            return true;
        },
        nullptr, "Working");
    // Queued before the run, so it is handled ahead of the worker's start.
    wxTheApp->CallAfter(
        [&]
        {
            if (wxDialog* dialog = dlg.GetDialog())
                Click(dialog->FindWindow(2));
        });
    EXPECT_EQ(dlg.DoModal(), UPD_CANCELLED);
    EXPECT_FALSE(called.load());
}

struct FloodCase
{
    const char* name;
    bool cancel;
    int expected;
};

// A worker that ignores cancellation and floods the dialog: the run ends, nothing blocks, and what
// the dialog shows last is the real last state.
TEST(CUPDialog, FloodOfReportsNeitherBlocksNorLosesTheLastState)
{
    // Each step sends two reports, so 200000 go out before the final progress and text.
    constexpr int kUpdates = 100000;
    const FloodCase cases[] = {
        {"cancelled mid-way", true, UPD_CANCELLED},
        {"not cancelled", false, UPD_SUCCESS},
    };
    for (const FloodCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::atomic<int> posted = 0;
        std::atomic<bool> gate = false;
        CUPDialog dlg(
            nullptr,
            [&](tUPWorkerData* data)
            {
                for (int i = 0; i < kUpdates; ++i)
                {
                    if (i % 2 == 0)
                        data->SetProgress(i % 100);
                    else
                        data->SetText(wxString::Format("item %d", i));
                    data->SetLog(wxString::Format("line %d\n", i));
                    // Counted after the step's reports. At i = 1000 it becomes 1001, which meets
                    // the driver's condition just as the worker stops at the gate.
                    posted = i + 1;
                    if (i == 1000)
                        while (!gate)
                            std::this_thread::sleep_for(1ms);
                }
                data->SetProgress(100);
                data->SetText("done");
                return true;
            },
            nullptr, "Flood", true, false);
        dlg.SetDialogTemplate(IDD_UPDIALOG_LOG, 1533, 1510, 1082, 2);

        wxString lastText;
        int lastProgress = -1;
        DialogDriver driver([&] { return dlg.GetDialog() != nullptr && posted.load() > 1000; },
                            [&]
                            {
                                wxDialog* dialog = dlg.GetDialog();
                                // Held here, the user-interface thread lets reports pile up in
                                // the queue, so that some are still waiting behind the Cancel.
                                gate = true;
                                // This thread handles no events while it waits, so the worker can
                                // get to 5000 only if sending a report doesn't wait for the
                                // dialog. A blocking report would leave both threads stuck here.
                                while (posted.load() < 5000)
                                    std::this_thread::sleep_for(1ms);
                                if (c.cancel)
                                    Click(dialog->FindWindow(2));
                                // What the window shows when it goes is the final state.
                                dialog->Bind(
                                    wxEVT_DESTROY,
                                    [&, dialog](wxWindowDestroyEvent& event)
                                    {
                                        // Destroy events of child windows travel up to the dialog
                                        // too, so they are filtered out. The handler runs after
                                        // the action has returned, which is why it holds its own
                                        // copy of the dialog pointer.
                                        if (event.GetEventObject() == dialog)
                                        {
                                            lastText = ShownText(dialog, 1533);
                                            lastProgress =
                                                static_cast<wxGauge*>(dialog->FindWindow(1082))->GetValue();
                                        }
                                        event.Skip();
                                    });
                            });
        EXPECT_EQ(dlg.DoModal(), c.expected);
        // True for the cancelled run as well: this worker doesn't ask IsCancelled and finishes its
        // loop.
        EXPECT_EQ(posted.load(), kUpdates);
        ASSERT_TRUE(driver.Ran());
        if (c.cancel)
        {
            // Reports sent after the press, "done" among them, must not replace the cancel text.
            EXPECT_EQ(lastText, dlg.GetCancelText());
        }
        else
        {
            EXPECT_EQ(lastText, "done");
            EXPECT_EQ(lastProgress, 100);
        }
    }
}

// Sends one report of each kind, with two values beyond their limits: a progress of 140, shown as
// 100, and a title of 300 characters, cut to 255. After the run the worker's data must no longer
// have a dialog.
TEST(CUPDialog, ReportsReachTheirControlsAndStopWithTheDialog)
{
    std::atomic<bool> reported = false;
    std::atomic<bool> release = false;
    // Written by the worker before it sets reported, and read here once DoModal has returned.
    tUPWorkerData* seen = nullptr;
    CUPDialog dlg(
        nullptr,
        [&](tUPWorkerData* data)
        {
            seen = data;
            data->SetText("Reading");
            data->SetProgress(140);
            data->SetLog("one\ntwo\nthree");
            reported = true;
            // Keeps the run open until the action has read the controls; otherwise the dialog
            // could be gone by then.
            while (!release)
                std::this_thread::sleep_for(1ms);
            return true;
        },
        nullptr, wxString('x', 300), true, true);
    dlg.SetDialogTemplate(IDD_UPDIALOG_LOG, 1533, 1510, 1082, 2);
    wxString text, log, title;
    int progress = -1;
    // Reports are queued: wait until the last one has been shown.
    DialogDriver driver(
        [&]
        {
            wxDialog* dialog = dlg.GetDialog();
            // The log is sent last, so once it shows, the text and the progress have been handled
            // too.
            return reported.load() && dialog != nullptr && ShownText(dialog, 1510) == "one\ntwo\nthree";
        },
        [&]
        {
            wxDialog* dialog = dlg.GetDialog();
            text = ShownText(dialog, 1533);
            log = ShownText(dialog, 1510);
            title = dialog->GetTitle();
            progress = static_cast<wxGauge*>(dialog->FindWindow(1082))->GetValue();
            release = true;
        });
    EXPECT_EQ(dlg.DoModal(), UPD_SUCCESS);
    EXPECT_EQ(text, "Reading");
    EXPECT_EQ(log, "one\ntwo\nthree");
    // A percentage layout shows percentages even on a marquee run, clamped to the bar.
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(title.length(), 255u);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(seen->HasDialog());
}

} // namespace
