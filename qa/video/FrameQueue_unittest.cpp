/*
 * Checks the queue that carries frames from a capturing thread to a consuming one: its limit of
 * five, its count of refused frames, its copying and its lock time-out. Each test frame is filled
 * with one number, so a popped frame tells which push it came from and whether its pixels were
 * overwritten. The first tests run on one thread; the last two add a second one, first to block
 * the lock and then to push while the test pops.
 */
#include "video/FrameQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// Uses 32-bit pixels, so that marks up to 399 fit, which 8 bits could not hold.
cv::Mat Frame(int mark)
{
    return cv::Mat(6, 8, CV_32SC1, cv::Scalar(mark));
}

// Reads the last pixel of the 6 x 8 frame; an empty frame gives -1, which no pushed mark uses.
int Mark(const cv::Mat& frame)
{
    return frame.empty() ? -1 : frame.at<int>(5, 7);
}

TEST(FrameQueue, KeepsFiveFramesAndReportsTheDroppedOnes)
{
    CFrameQueue queue;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(queue.Push(Frame(i), 25.0, 40.0 * i));
    EXPECT_FALSE(queue.Push(Frame(5), 25.0, 200.0)) << "a sixth frame is refused";
    EXPECT_EQ(queue.GetCount(), 5);

    cv::Mat frame;
    double fps = 0, timeMs = 0;
    int dropped = -1;
    ASSERT_TRUE(queue.Pop(frame, fps, timeMs, dropped));
    EXPECT_EQ(Mark(frame), 0);
    EXPECT_EQ(fps, 25.0);
    EXPECT_EQ(timeMs, 0.0);
    // The refused frame was number 5, but its loss is reported with the next frame popped, here
    // number 0.
    EXPECT_EQ(dropped, 1);
    ASSERT_TRUE(queue.Pop(frame, fps, timeMs, dropped));
    EXPECT_EQ(Mark(frame), 1);
    EXPECT_EQ(timeMs, 40.0);
    EXPECT_EQ(dropped, 0) << "the count is reported once";

    // The camera-lost marker goes through like a frame.
    EXPECT_TRUE(queue.Push(cv::Mat(), -1.0, -1.0));
    for (int expected : {2, 3, 4, -1})
    {
        ASSERT_TRUE(queue.Pop(frame, fps, timeMs, dropped));
        EXPECT_EQ(Mark(frame), expected);
    }
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(fps, -1.0);
    EXPECT_EQ(timeMs, -1.0);

    // Preset to a wrong value, to show that Pop sets the count to 0 even when the queue is empty.
    dropped = 7;
    EXPECT_FALSE(queue.Pop(frame, fps, timeMs, dropped));
    EXPECT_EQ(dropped, 0);
}

TEST(FrameQueue, ClearEmptiesAndForgetsTheDroppedCount)
{
    CFrameQueue queue;
    // Five frames are kept and two refused, so Clear has both frames and a count to forget.
    for (int i = 0; i < 7; ++i)
        queue.Push(Frame(i), 0.0, 0.0);
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    queue.Push(Frame(9), 0.0, 0.0);
    cv::Mat frame;
    double fps = 0, timeMs = 0;
    int dropped = -1;
    ASSERT_TRUE(queue.Pop(frame, fps, timeMs, dropped));
    EXPECT_EQ(Mark(frame), 9);
    EXPECT_EQ(dropped, 0);
}

TEST(FrameQueue, FramesShareNoBufferWithTheProducerOrTheConsumer)
{
    CFrameQueue queue;
    cv::Mat capture = Frame(1);
    queue.Push(capture, 0.0, 0.0);
    capture.setTo(cv::Scalar(2)); // the camera reuses its buffer

    // The consumer's matrix still shares its old buffer with a frame shown elsewhere.
    cv::Mat out = Frame(3);
    // Copying the matrix shares its pixels, so a Pop that wrote into the buffer of out would
    // change this one from 3 to 1.
    const cv::Mat shown = out;
    double fps = 0, timeMs = 0;
    int dropped = 0;
    ASSERT_TRUE(queue.Pop(out, fps, timeMs, dropped));
    EXPECT_EQ(Mark(out), 1);
    EXPECT_EQ(cv::countNonZero(out != 1), 0);
    EXPECT_EQ(cv::countNonZero(shown != 3), 0);
}

// Takes the queue's lock from outside, as a stalled consumer would.
class StalledQueue : public CFrameQueue
{
public:
    CRecursiveLock& Lock() { return m_lock; }
};

TEST(FrameQueue, WaitsAtMostHalfASecondForItsLock)
{
    StalledQueue queue;
    queue.Push(Frame(1), 0.0, 0.0);
    std::atomic<bool> held{false};
    std::atomic<bool> letGo{false};
    // The lock is held until both calls gave up: only a time-out can end them, however loaded
    // the machine is.
    std::thread stall(
        [&]
        {
            CRecursiveLockGuard guard(queue.Lock(), INFINITE);
            held = true;
            while (!letGo)
                std::this_thread::sleep_for(1ms);
        });
    while (!held)
        std::this_thread::sleep_for(1ms);

    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.Push(Frame(2), 0.0, 0.0));
    // Slightly less than half a second, to leave room for the coarseness of timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 490ms);

    // Preset values show that a timed-out Pop changes none of its outputs, unlike a Pop from an
    // empty queue, which sets the dropped count to 0.
    cv::Mat frame = Frame(5);
    double fps = 3, timeMs = 4;
    int dropped = 6;
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.Pop(frame, fps, timeMs, dropped));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 490ms);
    letGo = true;
    EXPECT_EQ(Mark(frame), 5);
    EXPECT_EQ(fps, 3);
    EXPECT_EQ(timeMs, 4);
    EXPECT_EQ(dropped, 6);
    stall.join();

    ASSERT_TRUE(queue.Pop(frame, fps, timeMs, dropped));
    EXPECT_EQ(Mark(frame), 1);
    EXPECT_EQ(dropped, 0) << "a frame lost to the time-out is not counted as refused";
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST(FrameQueue, ProducerAndConsumerThreads)
{
    CFrameQueue queue;
    constexpr int kFrames = 400;
    std::atomic<bool> done{false};
    // A plain int will do: the producer alone writes it, and it is read only after the join.
    int queued = 0;
    std::thread producer(
        [&]
        {
            for (int i = 0; i < kFrames; ++i)
            {
                if (queue.Push(Frame(i), 30.0, i))
                    ++queued;
                // A pause every 50 frames lets the consumer catch up now and then.
                if (i % 50 == 0)
                    std::this_thread::sleep_for(2ms);
            }
            done = true;
        });
    int received = 0, droppedTotal = 0, last = -1;
    bool ordered = true;
    for (;;)
    {
        // Read before Pop on purpose. Read after a failed Pop, it could be true for frames pushed
        // in between, and the loop would end with those still queued.
        const bool finished = done;
        cv::Mat frame;
        double fps = 0, timeMs = 0;
        int dropped = 0;
        if (queue.Pop(frame, fps, timeMs, dropped))
        {
            ++received;
            // No refusal goes missing at the end: a frame is refused when five others are waiting,
            // so a successful Pop still follows to report it.
            droppedTotal += dropped;
            // Marks may skip refused frames but must rise, and the time pushed with each frame
            // must still belong to it.
            ordered = ordered && Mark(frame) > last && timeMs == Mark(frame);
            last = Mark(frame);
        }
        else if (finished)
            break;
    }
    producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received, queued);
    EXPECT_EQ(received + droppedTotal, kFrames) << "every refused frame is reported";
}

} // namespace
