/*
 * Checks how application messages reach a wxEvtHandler. A message posted from a worker thread
 * waits in a queue until the UI thread handles events, which PumpUntil does here until its
 * condition holds. The bound handlers then unpack each event with GetAppMessage and record it for
 * comparison. A null target must swallow both posted and sent messages.
 */
#include "platform/AppMessage.h"

#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

namespace
{
using testlib::PumpUntil;

TEST(AppMessage, PostedFromAWorkerArrivesIntactOnTheUiThread)
{
    wxEvtHandler target;
    std::vector<platform::AppMessage> received;
    bool allOnUiThread = true;
    target.Bind(platform::EVT_APP_MESSAGE,
                [&](wxThreadEvent& event)
                {
                    allOnUiThread = allOnUiThread && wxIsMainThread();
                    received.push_back(platform::GetAppMessage(event));
                });

    // The extremes of the pointer-sized type: on a 64-bit platform they would not survive being
    // squeezed through an int.
    constexpr auto kMin = std::numeric_limits<std::intptr_t>::min();
    constexpr auto kMax = std::numeric_limits<std::intptr_t>::max();
    std::thread worker(
        [&]
        {
            // The texts die with the worker before the UI thread reads them.
            wxString text = wxString::FromUTF8("Zone \"B\" | Zürich ✓");
            platform::PostAppMessage(&target, WM_APP + 5, -1, kMax, text);
            // Changing the string after posting shows that the message holds its own text and does
            // not refer to the caller's variable.
            text = "changed after posting";
            platform::PostAppMessage(&target, WM_APP + 6, kMin, 0);
            platform::PostAppMessage(&target, WM_APP + 7, 42, -42, wxString(100000, 'x'));
        });
    // After the join nothing else touches the results, and this thread has not handled events yet,
    // so the list must still be empty.
    worker.join();
    EXPECT_TRUE(received.empty()) << "queued, not sent";

    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 3; }));
    EXPECT_TRUE(allOnUiThread);
    // The wait ends at three or more messages; this line rules out a duplicate.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].message, WM_APP + 5);
    EXPECT_EQ(received[0].wParam, -1);
    EXPECT_EQ(received[0].lParam, kMax);
    EXPECT_EQ(received[0].text, wxString::FromUTF8("Zone \"B\" | Zürich ✓"));
    EXPECT_EQ(received[1].message, WM_APP + 6);
    EXPECT_EQ(received[1].wParam, kMin);
    EXPECT_EQ(received[1].lParam, 0);
    EXPECT_TRUE(received[1].text.empty());
    EXPECT_EQ(received[2].message, WM_APP + 7);
    EXPECT_EQ(received[2].wParam, 42);
    EXPECT_EQ(received[2].lParam, -42);
    EXPECT_EQ(received[2].text, wxString(100000, 'x'));
}

TEST(AppMessage, NullTargetIsDropped)
{
    std::thread worker([] { platform::PostAppMessage(nullptr, WM_APP + 1, 1, 2, "lost"); });
    worker.join();
    platform::PostAppMessage(nullptr, WM_APP + 1);
    platform::SendAppMessage(nullptr, WM_APP + 2);
    // Dropped, not queued: a crash would end the program; a message to a real target still
    // arrives alone.
    wxEvtHandler target;
    std::vector<int> received;
    target.Bind(platform::EVT_APP_MESSAGE,
                [&](wxThreadEvent& event) { received.push_back(platform::GetAppMessage(event).message); });
    platform::PostAppMessage(&target, WM_APP + 3);
    ASSERT_TRUE(PumpUntil([&] { return !received.empty(); }));
    // Comparing the whole list shows that none of the messages to null ended up here.
    EXPECT_EQ(received, std::vector<int>{WM_APP + 3});
}

} // namespace
