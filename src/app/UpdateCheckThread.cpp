/*
 * Runs one update check on its own thread, started by the constructor, and posts the result code
 * to a target window. The thread and the object share a state block guarded by a mutex, and the
 * full result is read from there.
 */
#include "app/UpdateCheckThread.h"

#include "core/AppMessages.h"
#include "platform/AppMessage.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

struct CUpdateCheckThread::tShared
{
    std::mutex mutex;
    std::condition_variable ended;
    bool bEnded = false;
    wxEvtHandler* pTarget = nullptr;
    tUpdateCheck result;
    std::atomic<bool> bCancel{false};
    std::atomic<bool> bRunning{true};
};

CUpdateCheckThread::CUpdateCheckThread(tUpdateSite site, wxEvtHandler* target)
    : m_shared(std::make_shared<tShared>())
{
    m_shared->pTarget = target;
    // The thread holds its own reference to the shared state and its own copy of the site, so it
    // can outlive the object when Stop detaches it.
    m_thread = std::thread(
        [shared = m_shared, site = std::move(site)]
        {
            tUpdateCheck result;
            {
                CAutoUpdater updater(&shared->bCancel);
                result = CheckForUpdate(updater, site);
            }
            std::lock_guard lock(shared->mutex);
            shared->result = result;
            // Posted under the mutex, so once ForgetTarget has returned no message can go to the
            // old target.
            if (shared->pTarget && !shared->bCancel)
                platform::PostAppMessage(shared->pTarget, kMsgUpdateCheckResult, result.nCode);
            shared->bEnded = true;
            shared->bRunning = false;
            shared->ended.notify_all();
        });
}

CUpdateCheckThread::~CUpdateCheckThread()
{
    Stop(kExitWait);
}

bool CUpdateCheckThread::IsRunning() const
{
    return m_shared->bRunning;
}

void CUpdateCheckThread::ForgetTarget()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->pTarget = nullptr;
}

// Cancels the transfer and waits for the end at most timeout; a thread still busy then is
// detached, so that the caller is not held up. A second call finds nothing to join and returns.
void CUpdateCheckThread::Stop(std::chrono::milliseconds timeout)
{
    if (!m_thread.joinable())
        return;
    ForgetTarget();
    m_shared->bCancel = true;
    std::unique_lock lock(m_shared->mutex);
    const bool ended = m_shared->ended.wait_for(lock, timeout, [this] { return m_shared->bEnded; });
    lock.unlock();
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
}

tUpdateCheck CUpdateCheckThread::Result() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->result;
}
