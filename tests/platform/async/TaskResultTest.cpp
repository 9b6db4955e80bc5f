// How a task's value reaches those who read it: moved to a reader that is the last to hold the task, copied
// to every other, so that no reader ever sees what another took.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/Task.h"

using namespace Platform;
using namespace Platform::Async;
using namespace std::chrono_literals;

namespace {

struct Counts {
    std::atomic<int> copies{0};
    std::atomic<int> moves{0};
};

// A value that counts how often it is copied and moved; a moved-from one has lost its text.
struct Counted {
    Counted(Counts& owner, std::string value) : counts(&owner), text(std::move(value)) {}
    Counted(const Counted& other) : counts(other.counts), text(other.text) { ++counts->copies; }
    Counted(Counted&& other) noexcept : counts(other.counts), text(std::move(other.text)) { ++counts->moves; }

    Counts* counts;
    std::string text;
};

// Long enough that a moved-from string is empty, never a short-string copy.
const std::string Text(200, 'q');

// Ends with a value once the gate opens.
Task<Counted> Produce(Task<void> gate, Counts& counts) {
    co_await gate;
    co_return Counted(counts, Text);
}

Task<Counted> ProduceFailure(Task<void> gate) {
    co_await gate;
    throw std::runtime_error("the reply broke off");
}

// The usual reader: awaits the task it was given and hands the value on.
Task<Counted> HandOn(Task<Counted> task) { co_return co_await std::move(task); }

Task<std::string> ReadShared(const Task<Counted>& task) { co_return (co_await task).text; }

Task<std::string> ReadOwnCopy(Task<Counted> task) { co_return (co_await std::move(task)).text; }

Task<void> Fail(Task<void> gate) {
    co_await gate;
    throw std::runtime_error("the write broke off");
}

Task<void> PassOn(Task<void> task) { co_await std::move(task); }

class TaskResultTest : public ::testing::Test {
protected:
    void SetUp() override { ui.BindToCurrentThread(); }
    Dispatcher& ui = Dispatcher::UI();
    Counts counts;
};

TEST_F(TaskResultTest, ASoleTaskHandsItsValueOverWithoutACopy) {
    auto ready = Task<Counted>::FromResult(Counted(counts, Text));
    EXPECT_EQ(std::move(ready).Get().text, Text);
    EXPECT_EQ(counts.copies, 0) << "Get on the only handle";

    EXPECT_EQ(HandOn(Task<Counted>::FromResult(Counted(counts, Text))).Get().text, Text);
    EXPECT_EQ(counts.copies, 0) << "an await of an ended task, then Get";

    TaskCompletionSource<void> gate;
    auto pending = HandOn(Produce(gate.GetTask(), counts));
    EXPECT_FALSE(pending.IsCompleted());
    gate.TrySetResult();
    ASSERT_TRUE(pending.IsCompleted());
    EXPECT_EQ(std::move(pending).Get().text, Text);
    EXPECT_EQ(counts.copies, 0) << "an await resumed by the producer as it ends";
    EXPECT_FALSE(pending.Valid()) << "an rvalue Get gives the handle up";
}

// Started away from the dispatcher, so that it goes on, and ends, on the thread that opens the gate.
Task<Counted> ProduceOnAnotherThread(const TaskCompletionSource<void>& gate, Counts& counts) {
    Task<Counted> task;
    std::thread([&] { task = Produce(gate.GetTask(), counts); }).join();
    return task;
}

TEST_F(TaskResultTest, AnAwaitResumedOnTheDispatcherFromAnotherThreadTakesTheValue) {
    TaskCompletionSource<void> gate;
    auto produced = ProduceOnAnotherThread(gate, counts);
    auto reader = ReadOwnCopy(std::move(produced));
    std::thread worker([&] { gate.TrySetResult(); });
    worker.join();
    ASSERT_TRUE(ui.RunUntil([&] { return reader.IsCompleted(); }, 10s));
    EXPECT_EQ(reader.Get(), Text);
    EXPECT_EQ(counts.copies, 0) << "the producer let go of the task before the awaiter was resumed";
}

TEST_F(TaskResultTest, EveryReaderOfASharedTaskGetsTheWholeValue) {
    TaskCompletionSource<void> gate;
    auto task = Produce(gate.GetTask(), counts);
    std::vector<Task<std::string>> readers;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(ReadShared(task));
        readers.push_back(ReadOwnCopy(task));
    }
    auto handedOn = HandOn(task);
    gate.TrySetResult();

    for (auto& reader : readers) EXPECT_EQ(reader.Get(), Text);
    EXPECT_EQ(std::move(handedOn).Get().text, Text);
    auto copy = task;
    EXPECT_EQ(std::move(copy).Get().text, Text) << "another handle still holds the task";
    EXPECT_EQ(task.Get().text, Text);
    EXPECT_EQ(task.Get().text, Text) << "read again";
}

TEST_F(TaskResultTest, ReadersThatEachOwnACopyOfTheHandleAllGetTheWholeValue) {
    // No one else keeps the task: the last of them to read may take the value, none before.
    TaskCompletionSource<void> gate;
    std::vector<Task<std::string>> readers;
    {
        auto task = Produce(gate.GetTask(), counts);
        for (int i = 0; i < 4; ++i) readers.push_back(ReadOwnCopy(task));
    }
    gate.TrySetResult();
    for (auto& reader : readers) EXPECT_EQ(reader.Get(), Text);
}

TEST_F(TaskResultTest, AValueKeptByItsCompletionSourceIsCopied) {
    // The source can hand out a new task at any time, so the value stays whole in it.
    TaskCompletionSource<Counted> source;
    source.TrySetResult(Counted(counts, Text));
    EXPECT_EQ(HandOn(source.GetTask()).Get().text, Text);
    EXPECT_EQ(source.GetTask().Get().text, Text);
    EXPECT_EQ(source.GetTask().Get().text, Text);
}

TEST_F(TaskResultTest, HandlesReadOnOtherThreadsAllGetTheWholeValue) {
    for (int round = 0; round < 200; ++round) {
        TaskCompletionSource<void> gate;
        auto task = ProduceOnAnotherThread(gate, counts);
        std::vector<std::string> seen(3);
        std::vector<std::thread> threads;
        for (auto& text : seen) {
            threads.emplace_back([&text, copy = task]() mutable { text = std::move(copy).Get().text; });
        }
        task = {};
        std::thread producer([&] { gate.TrySetResult(); });
        producer.join();
        for (auto& t : threads) t.join();
        for (const auto& text : seen) ASSERT_EQ(text, Text) << "round " << round;
    }
}

TEST_F(TaskResultTest, AnErrorReachesEveryReader) {
    TaskCompletionSource<void> gate;
    std::vector<Task<std::string>> readers;
    Task<Counted> handedOn;
    {
        auto task = ProduceFailure(gate.GetTask());
        for (int i = 0; i < 2; ++i) {
            readers.push_back(ReadShared(task));
            readers.push_back(ReadOwnCopy(task));
        }
        handedOn = HandOn(task);
        gate.TrySetResult();
        EXPECT_THROW(task.Get(), std::runtime_error);
        EXPECT_THROW(task.Get(), std::runtime_error) << "read again";
        auto copy = task;
        EXPECT_THROW(std::move(copy).Get(), std::runtime_error);
    }
    for (auto& reader : readers) {
        EXPECT_EQ(reader.Status(), TaskStatus::Faulted);
        EXPECT_THROW(reader.Get(), std::runtime_error);
    }
    EXPECT_THROW(std::move(handedOn).Get(), std::runtime_error) << "the last handle";
}

TEST_F(TaskResultTest, ATaskWithoutAValueGivenUpStillEndsAsItsProducerDid) {
    TaskCompletionSource<void> gate;
    auto failed = Fail(gate.GetTask());
    auto passedFailure = PassOn(failed);
    auto passed = PassOn(PassOn(gate.GetTask()));
    gate.TrySetResult();
    EXPECT_EQ(passedFailure.Status(), TaskStatus::Faulted);
    EXPECT_THROW(std::move(passedFailure).Get(), std::runtime_error);
    EXPECT_THROW(std::move(failed).Get(), std::runtime_error);
    EXPECT_EQ(passed.Status(), TaskStatus::RanToCompletion);
    EXPECT_NO_THROW(std::move(passed).Get());
}

TEST_F(TaskResultTest, ACancellationReachesEveryReader) {
    TaskCompletionSource<Counted> source;
    auto first = ReadOwnCopy(source.GetTask());
    auto second = HandOn(source.GetTask());
    source.TrySetCanceled();
    EXPECT_EQ(first.Status(), TaskStatus::Canceled);
    EXPECT_EQ(second.Status(), TaskStatus::Canceled);
    EXPECT_THROW(std::move(second).Get(), TaskCanceledException);
    EXPECT_THROW(source.GetTask().Get(), TaskCanceledException);
}

}  // namespace
