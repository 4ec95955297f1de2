#pragma once

#include "app/AutoUpdater.h"

#include <chrono>
#include <memory>
#include <thread>

class wxEvtHandler;

// The start-up check on a thread of its own: it never waits for the window, and its code reaches
// the target as kMsgUpdateCheckResult (wParam the code). The thread touches only what it shares
// with this object, so a check still running at exit can be left to end alone.
class CUpdateCheckThread
{
public:
    CUpdateCheckThread(tUpdateSite site, wxEvtHandler* target);
    // Stop with the program's wait at exit.
    ~CUpdateCheckThread();
    CUpdateCheckThread(const CUpdateCheckThread&) = delete;
    CUpdateCheckThread& operator=(const CUpdateCheckThread&) = delete;

    static constexpr std::chrono::milliseconds kExitWait{500};

    bool IsRunning() const;
    // Nothing is posted once this returns: the target is going away.
    void ForgetTarget();
    // Asks the check to end and waits at most timeout; a check that has not ended by then ends on
    // its own, posting nothing.
    void Stop(std::chrono::milliseconds timeout);
    // What the check found, once its message is posted.
    tUpdateCheck Result() const;

private:
    struct tShared;
    std::shared_ptr<tShared> m_shared;
    std::thread m_thread;
};
