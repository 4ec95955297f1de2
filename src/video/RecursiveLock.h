#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Wait for ever.
inline constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;

// Id of the calling thread for the lock: never 0, not reused while the process lives.
std::uint32_t CurrentLockThreadId();

// The engine's lock: any thread may take it, the owner may take it again. It keeps no recursion
// count: a nested Lock tells the owner it already held it (acquired false), and only the guard that
// took the free lock releases it. The wait object is made at the first contention, so the
// uncontended path is one compare-exchange. Waiters are not served in order.
// Must not be destroyed while a thread waits on it.
class CRecursiveLock
{
public:
    struct Semaphore
    {
        std::mutex m_mutex;
        std::condition_variable m_wake;
    };

    CRecursiveLock() = default;
    ~CRecursiveLock();
    CRecursiveLock(const CRecursiveLock&) = delete;
    CRecursiveLock& operator=(const CRecursiveLock&) = delete;

    // True when the calling thread holds the lock on return. acquired: true when this call took a
    // free lock, false when the thread already owned it; untouched on failure. timeoutMs 0 tries
    // once, INFINITE waits for ever.
    bool Lock(bool& acquired, std::uint32_t timeoutMs);
    // Only by the thread whose Lock took the free lock (its guard does it).
    void Release();
    bool IsOwnedByCurrentThread() const;
    bool HasSemaphore() const { return m_hSemaphore.load() != nullptr; }

    std::atomic<std::uint32_t> m_nOwner{0};
    // Extra compare-exchange tries before waiting.
    std::uint32_t m_nSpinCount = 0;
    std::atomic<Semaphore*> m_hSemaphore{nullptr};
    // Threads inside the waiting part of Lock.
    std::atomic<std::int32_t> m_nWaiters{0};

private:
    bool TryTake(std::uint32_t self);
    Semaphore* GetSemaphore();
};

// Takes a lock for a scope. Releases it only when this guard took it free, so nested guards of the
// owner leave it held. Belongs to one thread.
class CRecursiveLockGuard
{
public:
    CRecursiveLockGuard() = default;
    explicit CRecursiveLockGuard(CRecursiveLock& lock, std::uint32_t timeoutMs = INFINITE) : m_pLock(&lock)
    {
        m_bLocked = lock.Lock(m_bAcquired, timeoutMs);
    }
    ~CRecursiveLockGuard() { Unlock(); }
    CRecursiveLockGuard(const CRecursiveLockGuard&) = delete;
    CRecursiveLockGuard& operator=(const CRecursiveLockGuard&) = delete;

    // Clears the flags before releasing, so a second call (or the destructor after an explicit one)
    // can never release a lock that another thread has taken meanwhile.
    void Unlock();

    CRecursiveLock* m_pLock = nullptr;
    bool m_bLocked = false;
    bool m_bAcquired = false;
};
