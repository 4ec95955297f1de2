#include "video/FrameStepThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

// The way the analysis uses it: two slots in turn, the owner filling one while the step works on
// the other, each result read only after its Wait.
TEST(FrameStepThreadTest, StepsSeeTheirSlotAndEndInTheOrderHandedOver)
{
    struct Slot
    {
        std::vector<int> in;
        long long out = 0;
    };
    Slot slots[2];
    std::vector<long long> results;
    CFrameStepThread step;
    step.Start("test step",
               [&](int i)
               {
                   long long sum = 0;
                   for (const int v : slots[i].in)
                       sum += v;
                   slots[i].out = sum;
               });
    constexpr int kFrames = 5000;
    int pending = -1;
    for (int k = 0; k < kFrames; ++k)
    {
        const int current = k % 2;
        // Written while the other slot's step may run.
        slots[current].in.assign(static_cast<size_t>(1 + k % 7), k);
        if (pending >= 0)
        {
            step.Wait();
            results.push_back(slots[pending].out);
        }
        step.Post(current);
        pending = current;
    }
    step.Wait();
    results.push_back(slots[pending].out);
    step.Stop();
    ASSERT_EQ(results.size(), static_cast<size_t>(kFrames));
    for (int k = 0; k < kFrames; ++k)
        ASSERT_EQ(results[static_cast<size_t>(k)], static_cast<long long>(k) * (1 + k % 7)) << k;
}

TEST(FrameStepThreadTest, StopLetsTheStepUnderWayEndBeforeItJoins)
{
    std::atomic<int> ended{0};
    {
        CFrameStepThread step;
        step.Start("test step",
                   [&](int)
                   {
                       std::this_thread::sleep_for(std::chrono::milliseconds(30));
                       ++ended;
                   });
        step.Post(0);
        step.Stop();
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(step.IsRunning());
        // Stopped or never started, waiting and stopping return at once.
        step.Wait();
        step.Stop();
        // Started again after a stop, and left to the destructor with a step under way.
        step.Start("test step",
                   [&](int)
                   {
                       std::this_thread::sleep_for(std::chrono::milliseconds(30));
                       ++ended;
                   });
        step.Post(1);
    }
    EXPECT_EQ(ended, 2);
}

} // namespace
