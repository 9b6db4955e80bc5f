/*
 * Exercises tasks, cancellation and the UI dispatcher together. Small coroutines await a task that
 * the test completes by hand through a completion source, and the checks look at when and on which
 * thread they go on. An await begun on the dispatcher's thread is resumed there, so after a
 * completion from another thread the test must run the dispatcher before the task can end. The
 * remaining tests cover how the dispatcher's loop sleeps and wakes, where errors of unawaited
 * coroutines go, and how tokens and delays end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/async/Delay.h"
#include "platform/async/Task.h"

using namespace Platform;
using namespace Platform::Async;
using namespace std::chrono_literals;

namespace {

// The log is held by reference across the suspension, so it must outlive the returned task.
Task<int> AddOneAfter(Task<int> input, std::vector<std::string>& log) {
    log.push_back("started");
    int value = co_await input;
    log.push_back("resumed");
    co_return value + 1;
}

Task<void> Fail(Task<void> input) {
    co_await input;
    throw std::runtime_error("boom");
}

// Returns the thread on which the code after the await ran, which is how the tests tell where a
// continuation was resumed.
Task<std::thread::id> ThreadAfter(Task<void> input) {
    co_await input;
    co_return std::this_thread::get_id();
}

class TaskTest : public ::testing::Test {
protected:
    // Awaits count as begun on the dispatcher only if the test's own thread is bound to it first.
    void SetUp() override { ui.BindToCurrentThread(); }
    Dispatcher& ui = Dispatcher::UI();
};

TEST_F(TaskTest, StartsEagerlyAndYieldsTheAwaitedValue) {
    TaskCompletionSource<int> source;
    std::vector<std::string> log;
    auto task = AddOneAfter(source.GetTask(), log);
    // The coroutine has already run up to its first await, before anyone asked for the result.
    EXPECT_EQ(log, std::vector<std::string>{"started"});
    EXPECT_FALSE(task.IsCompleted());
    source.TrySetResult(41);
    EXPECT_EQ(task.Get(), 42);
    EXPECT_EQ(task.Status(), TaskStatus::RanToCompletion);
    EXPECT_FALSE(source.TrySetResult(7)) << "a task ends once";
}

TEST_F(TaskTest, ErrorsPropagateThroughAwaits) {
    // The awaited task has already ended, so the coroutine runs straight through to its throw and
    // is faulted when the call returns. The error is stored in the task and not thrown at the
    // caller.
    auto task = Fail(CompletedTask());
    EXPECT_EQ(task.Status(), TaskStatus::Faulted);
    EXPECT_THROW(task.Get(), std::runtime_error);

    TaskCompletionSource<void> source;
    auto cancelled = Fail(source.GetTask());
    // The await itself throws here, so the line with "boom" is never reached and the task ends as
    // cancelled instead of faulted.
    source.TrySetCanceled();
    EXPECT_EQ(cancelled.Status(), TaskStatus::Canceled);
    EXPECT_THROW(cancelled.Get(), TaskCanceledException);
}

TEST_F(TaskTest, ResumesOnTheDispatcherThatAwaited) {
    TaskCompletionSource<void> source;
    auto task = ThreadAfter(source.GetTask());
    std::thread worker([&] { source.TrySetResult(); });
    worker.join();
    // The worker has been joined, so the source is surely complete; only the resumption is still
    // queued for this thread.
    EXPECT_FALSE(task.IsCompleted()) << "the continuation waits for the dispatcher to run it";
    EXPECT_TRUE(ui.RunUntilIdle(5s));
    EXPECT_EQ(task.Get(), std::this_thread::get_id());
}

TEST_F(TaskTest, ResumesOnTheCompletingThreadAwayFromTheDispatcher) {
    TaskCompletionSource<void> source;
    Task<std::thread::id> task;
    // The await begins on a thread that is not bound to the dispatcher, so nothing ties the
    // continuation to the UI thread.
    std::thread starter([&] { task = ThreadAfter(source.GetTask()); });
    starter.join();
    std::thread::id completer;
    std::thread worker([&] {
        completer = std::this_thread::get_id();
        source.TrySetResult();
    });
    // The join also makes it safe to read completer, which the worker wrote without a lock.
    worker.join();
    EXPECT_EQ(task.Get(), completer);
}

TEST_F(TaskTest, RunUntilIdleWaitsForOutstandingAwaits) {
    // Nothing is queued while the delay runs. The loop must count the pending await as work, or it
    // would return at once with the task unfinished.
    auto task = ThreadAfter(Delay(30ms));
    EXPECT_TRUE(ui.RunUntilIdle(5s));
    EXPECT_TRUE(task.IsCompleted());
}

TEST_F(TaskTest, RunUntilLooksAgainWhenWokenForAConditionMetElsewhere) {
    std::atomic<bool> flag{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(10ms);
        // The flag must be set before the wake. The other way round, the loop could look, find it
        // still false and sleep on until its deadline.
        flag = true;
        ui.Wake();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ui.RunUntil([&] { return flag.load(); }, 10s));
    // Well below the 10 s limit, so it was the wake and not the deadline that ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    worker.join();
}

TEST_F(TaskTest, AWakeWithTheConditionStillFalseKeepsTheLoopWaiting) {
    std::thread worker([&] { ui.Wake(); });
    EXPECT_FALSE(ui.RunUntil([] { return false; }, 50ms));
    worker.join();
}

TEST_F(TaskTest, RunUntilSleepsThroughAnIdleWaitAndWakesForEachPost) {
    // Clears work left in the queue, which could otherwise wake the loop during the measured wait.
    ASSERT_TRUE(ui.RunUntilIdle(5s));
    const auto before = ui.WakeUps();
    EXPECT_FALSE(ui.RunUntil([] { return false; }, 200ms));
    EXPECT_EQ(ui.WakeUps(), before) << "nothing but its deadline ended the wait";

    int ran = 0;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) ui.Post([&] { ++ran; });
    });
    poster.join();
    // Read after the join, when all three posts are queued. The loop then finds its work waiting
    // and has no need to sleep, so the count must not move.
    const auto posted = ui.WakeUps();
    EXPECT_TRUE(ui.RunUntil([&] { return ran == 3; }, 10s));
    EXPECT_EQ(ui.WakeUps(), posted) << "queued work runs without a wait";
}

TEST_F(TaskTest, RunUntilWithoutATimeOutEndsWhenAPostMeetsItsCondition) {
    // A plain bool is enough, because the posted function and the condition both run on this
    // thread.
    bool stopping = false;
    std::thread poster([&] {
        std::this_thread::sleep_for(10ms);
        ui.Post([&] { stopping = true; });
    });
    ui.RunUntil([&] { return stopping; });
    EXPECT_TRUE(stopping);
    poster.join();
}

TEST_F(TaskTest, RunUntilStopsAtTheTimeOut) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ui.RunUntil([] { return false; }, 20ms));
    // Guards against a loop that gives up early, for instance by rounding the time down.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

TEST_F(TaskTest, FireAndForgetErrorsReachTheHandler) {
    std::string seen;
    SetUnhandledExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            seen = ex.what();
        }
    });
    // The coroutine runs to its throw inside this call because its task has already ended, so the
    // handler has been called before it is taken away again below.
    [](Task<void> t) -> FireAndForget {
        co_await t;
        throw InvalidOperationException("lost");
    }(CompletedTask());
    SetUnhandledExceptionHandler(nullptr);
    EXPECT_EQ(seen, "lost");
}

TEST(Cancellation, TokenSourceCancelsOnceAndRunsCallbacks) {
    CancellationTokenSource source;
    auto token = source.Token();
    int calls = 0;
    auto kept = token.Register([&] { ++calls; });
    auto dropped = token.Register([&] { calls += 100; });
    // Had this registration survived, the count after the cancel would be 101 and not 1.
    dropped.Unregister();
    source.Cancel();
    // The second cancel must not run the callback again, or the count would be 2.
    source.Cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(token.ThrowIfCancellationRequested(), OperationCanceledException);
    token.Register([&] { ++calls; });
    EXPECT_EQ(calls, 2) << "a late registration runs at once";
    EXPECT_FALSE(CancellationToken::None().IsCancellationRequested());
}

TEST(Cancellation, TimeOutAndDelay) {
    CancellationTokenSource timed(20ms);
    auto delay = Delay(10s, timed.Token());
    // The delay alone would take 10 s, so ending within 5 s is possible only through the token.
    ASSERT_TRUE(delay.WaitFor(5s));
    EXPECT_EQ(delay.Status(), TaskStatus::Canceled);
    EXPECT_THROW(delay.Get(), TaskCanceledException);

    auto start = std::chrono::steady_clock::now();
    Delay(15ms).Get();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 15ms);

    EXPECT_THROW(CancellationTokenSource(-2ms), ArgumentOutOfRangeException);
    // Accepted where -2 ms is refused, and not treated as a time that has already run out.
    CancellationTokenSource never(-1ms);
    EXPECT_FALSE(never.IsCancellationRequested());
}

TEST_F(TaskTest, ManyThreadsCompleteAwaitsThatResumeOnTheDispatcher) {
    constexpr int kTasks = 2000;
    std::vector<TaskCompletionSource<int>> sources(kTasks);
    std::atomic<int> sum{0};
    std::vector<Task<void>> waiters;
    for (auto& s : sources) {
        // The lambda object is gone before the coroutine resumes, so it must capture nothing. The
        // task is a parameter and lives in the coroutine's frame; the total is a reference to sum,
        // which outlives the waiters.
        waiters.push_back([](Task<int> t, std::atomic<int>& total) -> Task<void> { total += co_await t; }(s.GetTask(), sum));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Each thread takes every eighth source from its own number on, thread 3 for example
            // 3, 11, 19, so no source is completed twice.
            for (int i = t; i < kTasks; i += 8) sources[i].TrySetResult(i);
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_TRUE(ui.RunUntilIdle(10s));
    for (auto& w : waiters) EXPECT_TRUE(w.IsCompleted());
    // Adding 0 to 1999 gives 1999000; a lost or doubled resumption would change the sum.
    EXPECT_EQ(sum.load(), kTasks * (kTasks - 1) / 2);
}

}  // namespace
