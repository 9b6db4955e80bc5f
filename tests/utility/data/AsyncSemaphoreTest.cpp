/*
 * Pins down how AsyncSemaphore hands out slots: a wait takes a free slot at once or joins a queue,
 * and a release completes the oldest waiter or, with nobody waiting, raises the count. Because
 * waiters complete inside Release, the tests read IsCompleted right after the call and need no
 * dispatcher. Only the last test adds a second thread, to tell where a continuation runs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

#include "platform/core/Exceptions.h"
#include "utility/data/AsyncSemaphore.h"

using Halvo::Utils::Data::AsyncSemaphore;
using Platform::Async::Task;

namespace {

class NegativeCountTest : public ::testing::TestWithParam<int> {};

TEST_P(NegativeCountTest, IsRejectedNamingTheParameter) {
    try {
        AsyncSemaphore semaphore(GetParam());
        FAIL() << "a semaphore was made";
    } catch (const Platform::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "initialCount");
    }
}

// The negative values nearest to and farthest from zero.
INSTANTIATE_TEST_SUITE_P(Counts, NegativeCountTest, ::testing::Values(-1, INT_MIN));

TEST(AsyncSemaphoreTest, WithoutSlotsTheFirstWaitPendsUntilTheFirstRelease) {
    AsyncSemaphore semaphore(0);
    Task<> first = semaphore.WaitAsync();
    EXPECT_FALSE(first.IsCompleted());
    semaphore.Release();
    EXPECT_TRUE(first.IsCompleted()) << "completed inside Release";
    EXPECT_EQ(first.Status(), Platform::Async::TaskStatus::RanToCompletion);
    EXPECT_FALSE(semaphore.WaitAsync().IsCompleted()) << "the slot went to the waiter, not to the count";
}

TEST(AsyncSemaphoreTest, AReleaseWithoutAWaitAddsASlotWithNoUpperLimit) {
    AsyncSemaphore semaphore(1);
    // One initial slot plus this one makes two, so the next two waits are granted and the third
    // pends.
    semaphore.Release();
    EXPECT_TRUE(semaphore.WaitAsync().IsCompleted());
    EXPECT_TRUE(semaphore.WaitAsync().IsCompleted());
    EXPECT_FALSE(semaphore.WaitAsync().IsCompleted());
}

TEST(AsyncSemaphoreTest, ImmediateGrantsShareOneCompletedTask) {
    AsyncSemaphore one(2), other(1);
    // Only the address is kept, for comparison. Each wait below also uses up a slot: two empty
    // `one`, the next empties `other`, and so the last has to queue.
    const auto* shared = one.WaitAsync().SharedState().get();
    EXPECT_EQ(one.WaitAsync().SharedState().get(), shared);
    EXPECT_EQ(other.WaitAsync().SharedState().get(), shared) << "one object for every semaphore";
    EXPECT_NE(other.WaitAsync().SharedState().get(), shared) << "a pending wait gets its own waiter";
}

TEST(AsyncSemaphoreTest, WaitersAreGrantedOneReleaseEachInArrivalOrder) {
    AsyncSemaphore semaphore(0);
    std::vector<Task<>> waits{semaphore.WaitAsync(), semaphore.WaitAsync(), semaphore.WaitAsync()};
    for (std::size_t released = 1; released <= waits.size(); ++released) {
        semaphore.Release();
        for (std::size_t i = 0; i < waits.size(); ++i) {
            // After two releases, waiters 0 and 1 must be complete and waiter 2 still pending.
            EXPECT_EQ(waits[i].IsCompleted(), i < released) << "waiter " << i << " after " << released << " releases";
        }
    }
    EXPECT_FALSE(semaphore.WaitAsync().IsCompleted()) << "no slot was left over";
}

TEST(AsyncSemaphoreTest, ContinuationRunsInsideReleaseAndMayUseTheSemaphoreAgain) {
    AsyncSemaphore semaphore(0);
    Task<> first = semaphore.WaitAsync();
    Task<> second = semaphore.WaitAsync();
    bool releasing = false;
    bool ranInsideRelease = false;
    std::thread::id ranOn;
    Task<> third;
    // The mutex is not held while the waiter completes, so this neither deadlocks nor breaks the queue.
    first.SharedState()->OnCompleted([&] {
        ranInsideRelease = releasing;
        ranOn = std::this_thread::get_id();
        // Queued before the nested Release, so that Release has to choose between `second` and
        // `third`.
        third = semaphore.WaitAsync();
        semaphore.Release();
    });
    std::thread releaser([&] {
        // A plain bool is enough: the continuation reads it on this same thread, and the test
        // thread looks at the results only after the join.
        releasing = true;
        semaphore.Release();
        releasing = false;
    });
    const auto releaserId = releaser.get_id();
    releaser.join();
    EXPECT_TRUE(ranInsideRelease);
    EXPECT_EQ(ranOn, releaserId);
    EXPECT_TRUE(second.IsCompleted()) << "the nested Release went to the next waiter in line";
    ASSERT_TRUE(third.Valid());
    EXPECT_FALSE(third.IsCompleted()) << "the wait made inside queued behind the second";
    semaphore.Release();
    EXPECT_TRUE(third.IsCompleted());
}

}  // namespace
