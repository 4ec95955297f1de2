#include "platform/ui/WxUiServices.h"

#include "testlib/GuiPump.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using testlib::PumpUntil;

class Journal
{
public:
    void Add(const std::string& step)
    {
        std::lock_guard lock(m_mutex);
        m_steps.push_back(step);
    }
    std::vector<std::string> Steps() const
    {
        std::lock_guard lock(m_mutex);
        return m_steps;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_steps;
};

// The UI thread starts pumping only a while after the worker asked, so a call that did not wait
// would let the worker run ahead.
void WaitUntilAskedThenPump(const std::atomic<bool>& asked, const std::atomic<bool>& finished)
{
    while (!asked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
}

TEST(WxUiServices, RunOnUiThreadFromAWorkerRunsThereAndWaits)
{
    Journal journal;
    std::atomic<bool> asked = false;
    std::atomic<bool> finished = false;
    bool onUiThread = false;
    std::thread worker(
        [&]
        {
            journal.Add("before");
            asked = true;
            platform::RunOnUiThread(
                [&]
                {
                    onUiThread = wxIsMainThread();
                    journal.Add("on ui thread");
                });
            journal.Add("after");
            finished = true;
        });
    WaitUntilAskedThenPump(asked, finished);
    worker.join();
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(journal.Steps(), (std::vector<std::string>{"before", "on ui thread", "after"}));
}

TEST(WxUiServices, RunOnUiThreadOnTheUiThreadRunsAtOnce)
{
    bool ran = false;
    platform::RunOnUiThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(WxUiServices, RefreshMainTitleFromAWorkerCallsTheRefresherOnTheUiThread)
{
    platform::WxUiServices services;
    std::atomic<int> calls = 0;
    std::atomic<bool> onUiThread = false;
    services.SetTitleRefresher(
        [&]
        {
            onUiThread = wxIsMainThread();
            ++calls;
        });
    std::atomic<bool> asked = false;
    std::atomic<bool> finished = false;
    int callsWhenReturned = -1;
    std::thread worker(
        [&]
        {
            asked = true;
            services.RefreshMainTitle();
            callsWhenReturned = calls;
            finished = true;
        });
    WaitUntilAskedThenPump(asked, finished);
    worker.join();
    EXPECT_EQ(callsWhenReturned, 1);
    EXPECT_TRUE(onUiThread);

    services.RefreshMainTitle();
    EXPECT_EQ(calls, 2);
}

TEST(WxUiServices, RefreshMainTitleWithoutRefresherDoesNothing)
{
    platform::WxUiServices services;
    std::atomic<bool> finished = false;
    std::thread worker(
        [&]
        {
            services.RefreshMainTitle();
            finished = true;
        });
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
    worker.join();
    services.RefreshMainTitle();
}

} // namespace
