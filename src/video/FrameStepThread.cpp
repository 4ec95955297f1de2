/*
 * Passes one slot number at a time to a worker thread through a single atomic state. Post
 * publishes kPosted, Run carries out the step and puts kIdle back, and Stop publishes kQuit once
 * the state is idle. The release stores also publish the slot to the thread and the step's results
 * to the owner, whose acquire loads in WaitWhile see them.
 */
#include "video/FrameStepThread.h"

#include <emmintrin.h>
#include <pthread.h>

namespace
{

// About ten microseconds: longer than a hand-over takes, far shorter than a frame.
constexpr int kSpins = 200;

int WaitWhile(std::atomic<int>& state, int value)
{
    for (int i = 0; i < kSpins; ++i)
    {
        const int now = state.load(std::memory_order_acquire);
        if (now != value)
            return now;
        _mm_pause();
    }
    for (;;)
    {
        state.wait(value, std::memory_order_acquire);
        const int now = state.load(std::memory_order_acquire);
        if (now != value)
            return now;
    }
}

} // namespace

void CFrameStepThread::Start(const char* name, Step step)
{
    Stop();
    m_pName = name;
    m_step = std::move(step);
    m_state.store(kIdle, std::memory_order_relaxed);
    m_thread = std::thread(&CFrameStepThread::Run, this);
}

void CFrameStepThread::Post(int slot)
{
    m_nSlot = slot;
    m_state.store(kPosted, std::memory_order_release);
    m_state.notify_all();
}

void CFrameStepThread::Wait()
{
    if (m_thread.joinable())
        WaitWhile(m_state, kPosted);
}

void CFrameStepThread::Stop()
{
    if (!m_thread.joinable())
        return;
    // Without this wait, kQuit could replace a kPosted the thread has not seen, or be overwritten
    // by kIdle after a running step.
    Wait();
    m_state.store(kQuit, std::memory_order_release);
    m_state.notify_all();
    m_thread.join();
    m_step = nullptr;
}

void CFrameStepThread::Run()
{
    pthread_setname_np(pthread_self(), m_pName);
    while (WaitWhile(m_state, kIdle) == kPosted)
    {
        m_step(m_nSlot);
        m_state.store(kIdle, std::memory_order_release);
        m_state.notify_all();
    }
}
