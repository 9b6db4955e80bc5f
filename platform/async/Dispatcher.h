#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Platform::Async {

// A single-threaded work queue: the UI thread of the process. Tests pump it with RunUntilIdle / RunUntil;
// a window backend pumps it from its own event loop with RunPending and a wake-up handler.
class Dispatcher {
public:
    Dispatcher() = default;
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // The process's UI dispatcher. Its thread is the first thread that asks for it, until a Run call or
    // BindToCurrentThread moves it.
    static Dispatcher& UI();

    // The dispatcher whose thread the caller is on, or null on any other thread.
    static Dispatcher* Current();

    void BindToCurrentThread();
    bool HasThreadAccess() const;

    // Queues work from any thread.
    void Post(std::function<void()> work);

    // Runs queued work until the queue is empty and no awaiting coroutine of this dispatcher is still
    // waiting for its operation; false if that did not happen within the time-out.
    bool RunUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Runs queued work, sleeping until more is posted, until done() holds; false on time-out. done() is looked at
    // after each piece of work and after each Wake, never on a clock: whatever makes it true on another thread
    // posts or wakes.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // The same with no time-out: the run loop of a process, which something posted ends.
    void RunUntil(const std::function<bool()>& done);

    // From any thread: a waiting RunUntil looks at its condition again, with nothing queued.
    void Wake();

    // Runs the work queued right now and returns how much ran.
    std::size_t RunPending();

    // Runs queued work, including what it posts, until the queue is empty; waits for nothing else.
    std::size_t RunQueued();

    // Called on the posting thread after each Post, so that another event loop can wake up and pump.
    void SetWakeUpHandler(std::function<void()> handler);

    // Awaits that will resume on this dispatcher; kept by the task awaiters.
    void AddPendingAwait() { ++_pendingAwaits; }
    void RemovePendingAwait();

    // How many times a waiting run loop has come back from a wait (for work, a Wake or an await that ended),
    // the return at its own deadline not counted: an idle loop keeps it still.
    std::uint64_t WakeUps() const { return _wakeUps.load(); }
    // How much work has been posted since the start: what wakes a loop that another event loop pumps.
    std::uint64_t Posted() const { return _posted.load(); }

private:
    bool RunOne();
    bool RunUntilDeadline(const std::function<bool()>& done, const std::chrono::steady_clock::time_point* deadline);

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::function<void()>> _queue;
    std::function<void()> _wakeUp;
    std::atomic<std::thread::id> _owner{};
    std::atomic<std::size_t> _pendingAwaits{0};
    bool _woken = false;
    std::atomic<std::uint64_t> _wakeUps{0};
    std::atomic<std::uint64_t> _posted{0};
};

}  // namespace Platform::Async
