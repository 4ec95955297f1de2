/*
 * Reads a small workbook through ReadWorkbookUnderProgress twice, once to the end and once
 * cancelled. WriteBook makes the file; the caller's progress callback then holds the read while
 * the DialogDriver inspects the progress window, clicks Cancel in the second pass and opens the
 * gate. The driver has to exist before the read starts, because the call returns only with the
 * read's result.
 */
#include "controls/WorkbookProgress.h"

#include "DialogDriver.h"
#include "Screenshot.h"
#include "controls/DlgProgress.h"
#include "core/AppCore.h"
#include "platform/WorkbookWriter.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace std::chrono_literals;

wxString WriteBook(const testlib::TempDir& dir)
{
    const wxString path = dir.FileW("positions.xlsx");
    platform::WorkbookWriter book;
    platform::WorksheetWriter& sheet = book.AddSheet("Sheet1");
    sheet.WriteText(0, 0, "frame");
    // Row 50 holds 50 * 2.5 = 125.0, which the test reads back. Multiples of 2.5 this small are
    // exact in a double, so comparing with EXPECT_EQ works.
    for (int row = 1; row <= 50; ++row)
        sheet.WriteNumber(row, 0, row * 2.5);
    wxString error;
    EXPECT_TRUE(book.Save(path, error)) << error;
    return path;
}

// The read runs under the program's progress window; Cancel stops it as a cancellation, never as
// a damaged file, and leaves nothing read.
TEST(WorkbookProgress, ReadsUnderTheProgressWindowAndCancelStopsIt)
{
    testlib::TempDir dir;
    const std::string path = WriteBook(dir).utf8_string();
    for (const bool cancel : {false, true})
    {
        SCOPED_TRACE(cancel ? "cancelled" : "read");
        // Read in French, cancelled in English.
        AppCore().m_Language.SetInterfaceLanguage(cancel ? 1033 : 1036);
        const char* reading = cancel ? "Reading 'positions.xlsx'" : "Lecture de 'positions.xlsx'";
        // The caller's own progress holds the reader until the test has looked at the window.
        std::atomic<bool> gate{false};
        platform::WorkbookReadOptions options;
        // Waits at most 5 seconds per call, so a window that never appears ends in a failed check
        // and not in a hang. It returns true in both passes, so the cancellation has to come from
        // the button.
        options.progress = [&gate](double)
        {
            for (auto end = std::chrono::steady_clock::now() + 5s;
                 !gate && std::chrono::steady_clock::now() < end;)
                std::this_thread::sleep_for(1ms);
            return true;
        };
        bool shown = false;
        // The first function also waits for a non-empty label, so that the second does not look at
        // a window that has no text yet.
        DialogDriver driver(
            []
            {
                CDlgProgress* window = FindShown<CDlgProgress>();
                return window != nullptr && !window->GetText()->GetLabel().empty();
            },
            [&]
            {
                CDlgProgress* window = FindShown<CDlgProgress>();
                // The title is the caller's own string and stays English in both passes; the label
                // follows the interface language.
                shown = window->GetTitle() == "Reading" &&
                        window->GetText()->GetLabel().StartsWith(wxString::FromUTF8(reading));
                SaveScreenshot(window, cancel ? "workbook-progress-en" : "workbook-progress-fr");
                // The click comes before the gate opens: once released, a book this small could be
                // read to its end before the cancellation arrives.
                if (cancel)
                    Click(window->GetCancel());
                gate = true;
            });
        platform::Workbook book;
        std::string reason;
        platform::WorkbookFailure failure = platform::WorkbookFailure::None;
        const bool read =
            ReadWorkbookUnderProgress(nullptr, "Reading")(path, book, &reason, options, &failure);
        EXPECT_TRUE(shown);
        if (cancel)
        {
            EXPECT_FALSE(read);
            EXPECT_EQ(failure, platform::WorkbookFailure::Cancelled);
            EXPECT_TRUE(book.sheets.empty());
            continue;
        }
        ASSERT_TRUE(read) << reason;
        EXPECT_EQ(failure, platform::WorkbookFailure::None);
        ASSERT_EQ(book.sheets.size(), 1u);
        EXPECT_EQ(book.sheets[0].Cell(0, 0).text, "frame");
        double value = 0;
        ASSERT_TRUE(book.sheets[0].Number(50, 0, value));
        EXPECT_EQ(value, 125.0);
    }
}

} // namespace
