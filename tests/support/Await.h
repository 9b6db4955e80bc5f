#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "platform/async/Dispatcher.h"
#include "platform/async/Task.h"

namespace TestSupport {

// The test's thread is the UI thread: coroutines started there resume through the dispatcher's queue, so a
// test waits for a task by pumping it, then takes the task's value or error.
template <class T>
T Await(const Platform::Async::Task<T>& task, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    auto& ui = Platform::Async::Dispatcher::UI();
    ui.BindToCurrentThread();
    if (!ui.RunUntil([&] { return task.IsCompleted(); }, timeout)) {
        ADD_FAILURE() << "the task did not end in time";
        throw std::runtime_error("the task did not end in time");
    }
    return task.Get();
}

}  // namespace TestSupport
