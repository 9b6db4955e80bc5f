#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "utility/data/AsyncLock.h"

using Halvo::Utils::Data::AsyncLock;
using Platform::Async::Dispatcher;
using Platform::Async::Task;
using namespace std::chrono_literals;

namespace {

class AsyncLockTest : public ::testing::Test {
protected:
    // Worker threads must never become the UI thread by being the first to ask for it.
    void SetUp() override { Dispatcher::UI().BindToCurrentThread(); }
};

TEST_F(AsyncLockTest, FreeLockHandsOutTheSameCompletedTaskEveryTime) {
    AsyncLock lock;
    Task<AsyncLock::Releaser> first = lock.LockAsync();
    ASSERT_TRUE(first.IsCompleted());
    first.Get().Dispose();
    Task<AsyncLock::Releaser> again = lock.LockAsync();
    EXPECT_EQ(again.SharedState(), first.SharedState());
    again.Get().Dispose();

    // After a contended hand-over the lock is free again, and the shared task is back.
    Task<AsyncLock::Releaser> holder = lock.LockAsync();
    Task<AsyncLock::Releaser> waiter = lock.LockAsync();
    EXPECT_NE(waiter.SharedState(), first.SharedState());
    holder.Get().Dispose();
    waiter.Get().Dispose();
    EXPECT_EQ(lock.LockAsync().SharedState(), first.SharedState());
}

TEST_F(AsyncLockTest, SecondTakerIsGrantedInsideTheHoldersDispose) {
    AsyncLock lock;
    AsyncLock::Releaser holder = lock.LockAsync().Get();
    Task<AsyncLock::Releaser> second = lock.LockAsync();
    EXPECT_FALSE(second.IsCompleted());

    bool disposing = false;
    bool grantedInsideDispose = false;
    second.SharedState()->OnCompleted([&] { grantedInsideDispose = disposing; });
    disposing = true;
    holder.Dispose();
    disposing = false;
    EXPECT_TRUE(grantedInsideDispose);
    ASSERT_TRUE(second.IsCompleted());

    // The new releaser is bound to the same lock: disposing it lets the next taker in at once.
    Task<AsyncLock::Releaser> third = lock.LockAsync();
    EXPECT_FALSE(third.IsCompleted());
    second.Get().Dispose();
    EXPECT_TRUE(third.IsCompleted());
}

TEST_F(AsyncLockTest, DefaultReleaserReleasesNothing) {
    AsyncLock lock;
    AsyncLock::Releaser holder = lock.LockAsync().Get();
    AsyncLock::Releaser unbound;
    unbound.Dispose();
    Task<AsyncLock::Releaser> waiter = lock.LockAsync();
    EXPECT_FALSE(waiter.IsCompleted()) << "the lock is still held";
    holder.Dispose();
    EXPECT_TRUE(waiter.IsCompleted());
}

TEST_F(AsyncLockTest, EveryDisposalOfAReleaserOrItsCopyReleasesOnceMore) {
    AsyncLock lock;
    AsyncLock::Releaser holder = lock.LockAsync().Get();
    const AsyncLock::Releaser copy = holder;
    Task<AsyncLock::Releaser> second = lock.LockAsync();
    Task<AsyncLock::Releaser> third = lock.LockAsync();
    holder.Dispose();
    copy.Dispose();
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_TRUE(third.IsCompleted()) << "two holders at once: the caller broke the exactly-once rule";
}

Task<std::thread::id> TakeAndNote(AsyncLock& lock, std::thread::id& grantedOn) {
    Task<AsyncLock::Releaser> take = lock.LockAsync();
    // The task completes on the releasing thread, before the dispatcher gets to run anything.
    take.SharedState()->OnCompleted([&grantedOn] { grantedOn = std::this_thread::get_id(); });
    AsyncLock::Releaser releaser = co_await take;
    releaser.Dispose();
    co_return std::this_thread::get_id();
}

TEST_F(AsyncLockTest, GrantHappensOnTheReleasingThreadEvenForADispatcherCaller) {
    AsyncLock lock;
    AsyncLock::Releaser holder = lock.LockAsync().Get();
    std::thread::id grantedOn;
    Task<std::thread::id> taker = TakeAndNote(lock, grantedOn);

    std::thread worker([&] { holder.Dispose(); });
    const auto workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(grantedOn, workerId) << "the continuation was not moved onto the UI dispatcher";
    EXPECT_FALSE(taker.IsCompleted()) << "the awaiting coroutine itself resumes where it awaited";

    ASSERT_TRUE(Dispatcher::UI().RunUntilIdle(5s));
    EXPECT_EQ(taker.Get(), std::this_thread::get_id());
    EXPECT_TRUE(lock.LockAsync().IsCompleted()) << "the coroutine released the lock";
}

// Many threads and coroutines taking and releasing one lock at once.
struct StressShape {
    int threads;
    int coroutinesPerThread;  // 0: the thread takes the lock itself, blocking on each take
    int rounds;
};

class AsyncLockStressTest : public ::testing::TestWithParam<StressShape> {
protected:
    void SetUp() override { Dispatcher::UI().BindToCurrentThread(); }

    // Called by the holder as its first act: holders enter one at a time, so the log is the grant order.
    void Enter(long ticket) {
        if (holders.fetch_add(1) != 0) overlaps.fetch_add(1);
        {
            std::lock_guard guard(logMutex);
            grants.push_back(ticket);
        }
        ++unguardedCounter;  // a plain int: only exclusion keeps this exact
        std::this_thread::yield();
        holders.fetch_sub(1);
    }

    // Tickets are drawn in the order in which the takes reach the lock.
    Task<AsyncLock::Releaser> Take(long& ticket) {
        std::lock_guard guard(arrivalMutex);
        ticket = nextTicket++;
        return lock.LockAsync();
    }

    Task<> Worker(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            long ticket = 0;
            AsyncLock::Releaser releaser = co_await Take(ticket);
            Enter(ticket);
            releaser.Dispose();
        }
    }

    AsyncLock lock;
    std::mutex arrivalMutex;
    long nextTicket = 0;
    std::mutex logMutex;
    std::vector<long> grants;
    std::atomic<int> holders{0};
    std::atomic<int> overlaps{0};
    int unguardedCounter = 0;
};

TEST_P(AsyncLockStressTest, OneHolderAtATimeGrantedInArrivalOrder) {
    const auto [threadCount, coroutinesPerThread, rounds] = GetParam();
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Copied in by name: clang 14 cannot capture a structured binding.
        threads.emplace_back([&, t, coroutinesPerThread = coroutinesPerThread, rounds = rounds] {
            if (coroutinesPerThread == 0 || t % 2 == 0) {
                for (int i = 0; i < rounds; ++i) {
                    long ticket = 0;
                    AsyncLock::Releaser releaser = Take(ticket).Get();
                    Enter(ticket);
                    releaser.Dispose();
                }
            } else {
                // Each coroutine resumes inside whichever Dispose grants it, on that thread.
                std::vector<Task<>> workers;
                for (int c = 0; c < coroutinesPerThread; ++c) workers.push_back(Worker(rounds));
                for (auto& w : workers) ASSERT_TRUE(w.WaitFor(60s));
            }
        });
    }
    for (auto& thread : threads) thread.join();

    const int blockingThreads = coroutinesPerThread == 0 ? threadCount : (threadCount + 1) / 2;
    const int total = rounds * (blockingThreads + (threadCount - blockingThreads) * coroutinesPerThread);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(unguardedCounter, total);
    ASSERT_EQ(static_cast<int>(grants.size()), total);
    EXPECT_TRUE(std::is_sorted(grants.begin(), grants.end())) << "a later take overtook an earlier one";
    EXPECT_TRUE(lock.LockAsync().IsCompleted()) << "the lock ends free";
}

INSTANTIATE_TEST_SUITE_P(Shapes, AsyncLockStressTest,
                         ::testing::Values(StressShape{8, 0, 2000}, StressShape{8, 16, 300}, StressShape{16, 4, 500},
                                           StressShape{2, 64, 200}));

// Exclusion without the arrival mutex, so that takes and releases race freely.
TEST_F(AsyncLockTest, UnorderedTakesFromManyThreadsNeverOverlap) {
    AsyncLock lock;
    std::atomic<int> holders{0};
    std::atomic<int> overlaps{0};
    long counter = 0;
    constexpr int Threads = 12, Rounds = 3000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i) {
                AsyncLock::Releaser releaser = lock.LockAsync().Get();
                if (holders.fetch_add(1) != 0) overlaps.fetch_add(1);
                ++counter;
                holders.fetch_sub(1);
                releaser.Dispose();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, static_cast<long>(Threads) * Rounds);
}

}  // namespace
