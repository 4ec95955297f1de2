/*
 * Checks the two forms of CDlgAbout: the About box, which has an OK button and no timer, and the
 * splash, which moves a bar with each tick and closes itself. The splash gets its duration and
 * close callback before it is created and shown; the test then pumps the event loop until the
 * callback has fired.
 */
#include "controls/AboutDlg.h"

#include "core/AppCore.h"
#include "platform/Version.h"
#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <chrono>
#include <vector>

namespace
{
using namespace std::chrono_literals;

TEST(CDlgAbout, AboutBoxKeepsItsOkButtonAndNeverTicks)
{
    // The box is never shown. IsShown() on a child tells its own flag, not whether its parent is
    // on screen.
    CDlgAbout about(nullptr);
    EXPECT_FALSE(about.IsTimerRunning());
    EXPECT_TRUE(about.GetOkButton()->IsShown());
    EXPECT_FALSE(about.GetProgress()->IsShown());
    EXPECT_FALSE(about.GetProgressText()->IsShown());
    EXPECT_TRUE(about.GetVersionText()->GetLabel().Contains(platform::GetProgramVersionText()))
        << about.GetVersionText()->GetLabel();
}

TEST(CDlgAbout, SplashAdvancesItsBarAndClosesItself)
{
    // A tenth of the display time per tick: 20 ms here, 300 ms for the program's 3000.
    constexpr int kDuration = 200;
    // On the heap and never deleted here, as the window destroys itself.
    auto* splash = new CDlgAbout;
    splash->SetDuration(kDuration);
    bool closed = false;
    int ticksAtClose = -1;
    int barAtClose = -1;
    std::vector<int> positions;
    splash->SetOnClosed(
        [&]
        {
            closed = true;
            // Copied while the window still exists; the pointer must not be followed afterwards.
            ticksAtClose = splash->GetTicks();
            barAtClose = splash->GetProgress()->GetValue();
        });
    ASSERT_TRUE(splash->Create(nullptr));
    EXPECT_FALSE(splash->GetOkButton()->IsShown());
    EXPECT_TRUE(splash->GetProgress()->IsShown());
    EXPECT_EQ(splash->GetProgressText()->GetLabel(), LangString(541));
    EXPECT_EQ(splash->GetProgress()->GetRange(), 10);
    splash->Show();

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(testlib::PumpUntil(
        [&]
        {
            // Reads the bar only before the close and keeps changes alone: 0, 1, 1, 2 is stored as
            // 0, 1, 2.
            if (!closed && (positions.empty() || positions.back() != splash->GetProgress()->GetValue()))
                positions.push_back(splash->GetProgress()->GetValue());
            return closed;
        },
        5s));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Ten ticks fill the range of 10 and the eleventh closes, so at least 11 * 200 / 10 = 220 ms
    // pass.
    EXPECT_EQ(ticksAtClose, 11);
    EXPECT_EQ(barAtClose, 10);
    EXPECT_GE(elapsed, std::chrono::milliseconds(11 * kDuration / 10));
    // The bar only ever moves forward.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // The window goes by itself; nothing of it is left among the top-level windows.
    EXPECT_TRUE(testlib::PumpUntil(
        [&]
        {
            // Compares addresses only, which is fine even when the window is gone.
            for (wxWindow* window : wxTopLevelWindows)
                if (window == splash)
                    return false;
            return true;
        },
        2s));
}

} // namespace
