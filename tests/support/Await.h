#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>

#include "platform/async/Dispatcher.h"
#include "platform/async/Task.h"

namespace TestSupport {

// The test's thread is the UI thread: coroutines started there resume through the dispatcher's queue, so a
// test pumps that queue until what it waits for holds. False on time-out.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    auto& ui = Platform::Async::Dispatcher::UI();
    ui.BindToCurrentThread();
    return ui.RunUntil(done, timeout);
}

// Pumps for a while, whatever happens: for what must not happen within that time.
inline void PumpFor(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
}

// For a test that looks at a task before it may end: pumps until it has, for at most the time-out.
template <class T>
bool Pump(const Platform::Async::Task<T>& task, std::chrono::milliseconds timeout) {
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
