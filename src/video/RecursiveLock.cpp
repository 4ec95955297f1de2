#include "video/RecursiveLock.h"

#include <chrono>
#include <thread>

std::uint32_t CurrentLockThreadId()
{
    static std::atomic<std::uint32_t> s_next{1};
    thread_local const std::uint32_t id = []
    {
        std::uint32_t v = s_next.fetch_add(1);
        while (v == 0)
            v = s_next.fetch_add(1);
        return v;
    }();
    return id;
}

CRecursiveLock::~CRecursiveLock()
{
    delete m_hSemaphore.exchange(nullptr);
}

bool CRecursiveLock::IsOwnedByCurrentThread() const
{
    // Only the owner can find its own id here, so a relaxed read is enough.
    return m_nOwner.load(std::memory_order_relaxed) == CurrentLockThreadId();
}

bool CRecursiveLock::TryTake(std::uint32_t self)
{
    std::uint32_t expected = 0;
    return m_nOwner.compare_exchange_strong(expected, self);
}

CRecursiveLock::Semaphore* CRecursiveLock::GetSemaphore()
{
    Semaphore* current = m_hSemaphore.load();
    if (current != nullptr)
        return current;
    auto* made = new Semaphore;
    if (m_hSemaphore.compare_exchange_strong(current, made))
        return made;
    delete made;
    return current;
}

bool CRecursiveLock::Lock(bool& acquired, std::uint32_t timeoutMs)
{
    const std::uint32_t self = CurrentLockThreadId();
    if (m_nOwner.load(std::memory_order_relaxed) == self)
    {
        acquired = false;
        return true;
    }
    if (TryTake(self))
    {
        acquired = true;
        return true;
    }
    if (timeoutMs == 0)
        return false;
    for (std::uint32_t i = 0; i < m_nSpinCount; ++i)
    {
        std::this_thread::yield();
        if (TryTake(self))
        {
            acquired = true;
            return true;
        }
    }

    Semaphore* sem = GetSemaphore();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool taken = false;
    {
        // Counting ourselves and trying again under the mutex, against a releaser that frees the
        // owner before it reads the count and takes the mutex before it wakes, loses no wake-up.
        std::unique_lock<std::mutex> hold(sem->m_mutex);
        m_nWaiters.fetch_add(1);
        for (;;)
        {
            if (TryTake(self))
            {
                taken = true;
                break;
            }
            if (timeoutMs == INFINITE)
                sem->m_wake.wait(hold);
            else if (sem->m_wake.wait_until(hold, deadline) == std::cv_status::timeout)
            {
                taken = TryTake(self);
                break;
            }
        }
        m_nWaiters.fetch_sub(1);
    }
    if (taken)
        acquired = true;
    return taken;
}

void CRecursiveLock::Release()
{
    m_nOwner.store(0);
    if (m_nWaiters.load() <= 0)
        return;
    Semaphore* sem = m_hSemaphore.load();
    if (sem == nullptr)
        return;
    {
        // A waiter holds the mutex from counting itself until it sleeps, so after this it sleeps.
        std::lock_guard<std::mutex> sync(sem->m_mutex);
    }
    // All of them: a waiter whose time ran out may swallow a single wake-up.
    sem->m_wake.notify_all();
}

void CRecursiveLockGuard::Unlock()
{
    if (!m_bAcquired || m_pLock == nullptr)
        return;
    m_bAcquired = false;
    m_bLocked = false;
    m_pLock->Release();
}
