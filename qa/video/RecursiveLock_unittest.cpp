/*
 * Tests a recursive lock and its guard: who releases it, what a failed or timed-out attempt leaves
 * behind, and whether it excludes under contention. An owner can take the lock again, so other
 * threads are needed to see it as taken: FreeForOthers probes from a short-lived one, and Holder
 * keeps the lock on its own thread until LetGo.
 */
#include "video/RecursiveLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;

// Whether another thread could take the lock right now.
bool FreeForOthers(CRecursiveLock& lock)
{
    bool result = false;
    // On the caller's own thread the probe would succeed by recursion if the caller held the lock.
    // The join puts the write of result before the read below.
    std::thread(
        [&]
        {
            CRecursiveLockGuard probe(lock, 0);
            result = probe.m_bLocked;
        })
        .join();
    return result;
}

// Holds a lock on its own thread until told to let go.
class Holder
{
public:
    explicit Holder(CRecursiveLock& lock)
        : m_thread(
              [this, &lock]
              {
                  CRecursiveLockGuard guard(lock, INFINITE);
                  m_held = true;
                  while (!m_letGo)
                      std::this_thread::sleep_for(1ms);
              })
    {
        // Returns only once the thread owns the lock, so a test finds it taken from the next line
        // on.
        while (!m_held)
            std::this_thread::sleep_for(1ms);
    }
    ~Holder() { LetGo(); }
    void LetGo()
    {
        m_letGo = true;
        // A second call, as from the destructor after a test's own LetGo, finds nothing to join.
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_letGo{false};
    // Declared last, so both flags are initialised before the thread that uses them starts.
    std::thread m_thread;
};

TEST(RecursiveLock, OnlyTheGuardThatTookTheLockReleasesIt)
{
    CRecursiveLock lock;
    {
        CRecursiveLockGuard outer(lock, INFINITE);
        EXPECT_TRUE(outer.m_bLocked);
        EXPECT_TRUE(outer.m_bAcquired);
        {
            // Locked by recursion but not acquired, so the end of this guard must leave the lock
            // with outer.
            CRecursiveLockGuard inner(lock, 0);
            EXPECT_TRUE(inner.m_bLocked);
            EXPECT_FALSE(inner.m_bAcquired);
        }
        EXPECT_TRUE(lock.IsOwnedByCurrentThread());
        EXPECT_FALSE(FreeForOthers(lock));
    }
    EXPECT_FALSE(lock.IsOwnedByCurrentThread());
    EXPECT_TRUE(FreeForOthers(lock));
    EXPECT_FALSE(lock.HasSemaphore()) << "no thread ever waited";
}

TEST(RecursiveLock, ZeroTimeOutFailsAtOnceWithoutWaitObject)
{
    CRecursiveLock lock;
    Holder holder(lock);
    // Starts as true, so that a false written on failure would show.
    bool acquired = true;
    // The holder keeps the lock for good: returning at all is failing at once.
    EXPECT_FALSE(lock.Lock(acquired, 0));
    EXPECT_TRUE(acquired) << "left untouched on failure";
    EXPECT_FALSE(lock.HasSemaphore());
}

TEST(RecursiveLock, TimedWaitGivesUpThenTheFreedLockIsTaken)
{
    CRecursiveLock lock;
    Holder holder(lock);
    bool acquired = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(lock.Lock(acquired, 60));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
    // The semaphore made for the wait stays after it, but the waiter count must be back at zero.
    EXPECT_TRUE(lock.HasSemaphore());
    EXPECT_EQ(lock.m_nWaiters.load(), 0);

    std::thread release(
        [&]
        {
            std::this_thread::sleep_for(30ms);
            holder.LetGo();
        });
    EXPECT_TRUE(lock.Lock(acquired, INFINITE)) << "woken when the holder lets go";
    EXPECT_TRUE(acquired);
    release.join();
    lock.Release();
}

TEST(RecursiveLock, AGuardUnlockedTwiceLeavesTheNextOwnerAlone)
{
    CRecursiveLock lock;
    {
        CRecursiveLockGuard guard(lock, INFINITE);
        guard.Unlock();
        // The first Unlock has freed the lock, or this would never return; the second must not
        // take it from the new owner.
        Holder other(lock);
        guard.Unlock();
        EXPECT_FALSE(FreeForOthers(lock));
    }
    EXPECT_TRUE(FreeForOthers(lock));
}

TEST(RecursiveLock, ExcludesUnderContention)
{
    for (std::uint32_t spin : {0u, 100u})
    {
        SCOPED_TRACE(spin);
        CRecursiveLock lock;
        lock.m_nSpinCount = spin;
        constexpr int kThreads = 6;
        constexpr int kRounds = 20000;
        long long counter = 0; // guarded by lock only
        std::atomic<long long> timedTakes{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    for (int i = 0; i < kRounds; ++i)
                    {
                        // Threads 0 and 3 make one take in seven a timed one, which may fail after
                        // 1 ms; only successes are counted.
                        if (t % 3 == 0 && i % 7 == 0)
                        {
                            CRecursiveLockGuard timed(lock, 1);
                            if (timed.m_bLocked)
                            {
                                ++counter;
                                ++timedTakes;
                            }
                            continue;
                        }
                        CRecursiveLockGuard guard(lock, INFINITE);
                        CRecursiveLockGuard nested(lock, INFINITE);
                        ++counter;
                    }
                });
        for (std::thread& t : threads)
            t.join();
        // Timed tries are i = 0, 7, ..., 19999, so (20000 + 6) / 7 = 2858 for each of two threads:
        // 120000 - 5716 = 114284 untimed takes.
        const long long untimed = static_cast<long long>(kThreads) * kRounds - 2LL * ((kRounds + 6) / 7);
        EXPECT_EQ(counter, untimed + timedTakes.load());
        EXPECT_EQ(lock.m_nOwner.load(), 0u);
        EXPECT_EQ(lock.m_nWaiters.load(), 0);
    }
}

} // namespace
