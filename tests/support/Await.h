#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/async/Dispatcher.h"
#include "platform/async/Task.h"

namespace TestSupport {

// The test's thread is the UI thread: coroutines started there resume through the dispatcher's queue, so a
// test pumps that queue until what it waits for holds. False on time-out. The dispatcher sleeps until work is
// posted: what `done` looks at must change on the UI thread, or its changer must wake the dispatcher.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    auto& ui = Platform::Async::Dispatcher::UI();
    ui.BindToCurrentThread();
    return ui.RunUntil(done, timeout);
}

// For a condition that only a clock moves on another thread (a player's position), with nothing posted when it
// turns true: the dispatcher is woken at each interval to look again.
inline bool PumpUntilPolled(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                            std::chrono::milliseconds interval = std::chrono::milliseconds(50)) {
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::thread waker([&] {
        std::unique_lock lock(mutex);
        while (!stopped.wait_for(lock, interval, [&] { return stopping; })) Platform::Async::Dispatcher::UI().Wake();
    });
    const bool met = PumpUntil(done, timeout);
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    stopped.notify_all();
    waker.join();
    return met;
}

// Pumps for a while, whatever happens: for what must not happen within that time.
inline void PumpFor(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
}

// Wakes the UI dispatcher when the task ends, whichever thread ends it.
template <class T>
void WakeWhenDone(const Platform::Async::Task<T>& task) {
    task.SharedState()->OnCompleted([] { Platform::Async::Dispatcher::UI().Wake(); });
}

// For a test that looks at a task before it may end: pumps until it has, for at most the time-out.
template <class T>
bool Pump(const Platform::Async::Task<T>& task, std::chrono::milliseconds timeout) {
    WakeWhenDone(task);
    return PumpUntil([&] { return task.IsCompleted(); }, timeout);
}

// Waits for the task by pumping, then takes its value or error.
template <class T>
T Await(const Platform::Async::Task<T>& task, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    if (!Pump(task, timeout)) {
        ADD_FAILURE() << "the task did not end in time";
        throw std::runtime_error("the task did not end in time");
    }
    return task.Get();
}

}  // namespace TestSupport
