#pragma once

#include "video/RecursiveLock.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <deque>

// One queued camera frame. The camera-lost marker has an empty frame and -1.0 for both numbers.
struct tFifoElement
{
    // Owned by the element: never shares pixels with the capture buffer.
    cv::Mat m_frame;
    // Capture rate measured at the push; 0 until measured.
    double m_dFps = 0.0;
    // Milliseconds since the capture started.
    double m_dTimeMs = 0.0;
};

// Bounded queue from the capture thread (sole producer) to the recording thread (sole consumer).
// A push never blocks the producer for more than the lock time-out; a full queue refuses the frame
// and counts it, and the next pop reports the count.
class CFrameQueue
{
public:
    static constexpr int kCapacity = 5;
    static constexpr std::uint32_t kLockTimeoutMs = 500;

    CFrameQueue() = default;
    ~CFrameQueue();
    CFrameQueue(const CFrameQueue&) = delete;
    CFrameQueue& operator=(const CFrameQueue&) = delete;

    // Queues a deep copy. False when the frame was not queued: the queue was full (counted) or
    // the lock was not had within the time-out (not counted).
    bool Push(const cv::Mat& frame, double fps, double timeMs);
    // Takes the oldest frame. dropped: frames refused since the previous successful pop, 0 when
    // the queue is empty. Without the lock in time returns false and leaves the outputs alone.
    bool Pop(cv::Mat& frame, double& fps, double& timeMs, int& dropped);
    void Clear();
    int GetCount();

protected:
    std::deque<tFifoElement> m_elements;
    CRecursiveLock m_lock;
    std::int32_t m_nDropped = 0;
};
