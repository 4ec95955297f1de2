#pragma once

// One of an engine's threads with its stop flag: started and stopped from the user-interface thread;
// a stop raises the flag and joins. A timed thread marks its end as its very last act, so that a stop
// that waits longer than 2 s for it is reported; it is still waited for, never killed.

#include <atomic>
#include <functional>
#include <thread>

class CEngineThread
{
public:
    // timed: the body calls Ended as its last act.
    explicit CEngineThread(bool timed) : m_bTimed(timed) {}
    ~CEngineThread() { Stop(); }
    CEngineThread(const CEngineThread&) = delete;
    CEngineThread& operator=(const CEngineThread&) = delete;

    // The flag is cleared and the end unmarked before the thread runs, so a stop that comes before
    // the body starts still counts. The previous thread must have been stopped.
    void Start(std::function<void()> body);
    // Nothing when no thread was started since the last stop.
    void Stop();
    bool IsStarted() const { return m_thread.joinable(); }
    bool StopAsked() const { return m_bStop; }
    // The body's own end, or a stop asked from anywhere without waiting.
    void AskStop() { m_bStop = true; }
    // For a run on the calling thread that polls the flag.
    void ClearStop() { m_bStop = false; }
    // True before the first start and after the body's end.
    bool IsDone() const { return m_bDone; }
    void Ended() { m_bDone = true; }

private:
    const bool m_bTimed;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bDone{true};
};
