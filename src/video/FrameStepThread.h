#pragma once

// Runs one step of a frame on a thread of its own while its owner works on the next frame: the owner
// hands a frame over, goes on, then waits for that step's end before it uses the frame's results. One
// frame is in the step at a time, so results come back in the order the frames were handed over.
// Each side spins a little before it sleeps, so a steady run hands frames over without a system
// call when the other side is about to finish.
//
// Start, Post, Wait and Stop are called by one owner thread. A step handed over always runs to its
// end: Stop waits for it, then joins.

#include <atomic>
#include <functional>
#include <thread>

class CFrameStepThread
{
public:
    // The step of the frame at slot (the owner's numbering). It must not throw.
    using Step = std::function<void(int slot)>;

    CFrameStepThread() = default;
    ~CFrameStepThread() { Stop(); }
    CFrameStepThread(const CFrameStepThread&) = delete;
    CFrameStepThread& operator=(const CFrameStepThread&) = delete;

    // name: the thread's name in the system's lists (15 bytes at most).
    void Start(const char* name, Step step);
    bool IsRunning() const { return m_thread.joinable(); }
    // Hands the frame at slot over; the previous one's step must have been waited for.
    void Post(int slot);
    // Returns once the step handed over last has ended (at once when none is under way).
    void Wait();
    void Stop();

private:
    enum : int
    {
        kIdle,
        kPosted,
        kQuit
    };
    void Run();

    std::atomic<int> m_state{kIdle};
    // Written by the owner before kPosted is published, read by the thread after it sees it.
    int m_nSlot = 0;
    Step m_step;
    const char* m_pName = "";
    std::thread m_thread;
};
