#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "platform/async/Dispatcher.h"
#include "platform/async/Task.h"

// The senders resume on the UI dispatcher when started on its thread, so the test thread pumps it instead of
// blocking.
template <class T>
bool Pump(const Platform::Async::Task<T>& task, std::chrono::milliseconds timeout) {
    return Platform::Async::Dispatcher::UI().RunUntil([&] { return task.IsCompleted(); }, timeout);
}

template <class T>
T Await(const Platform::Async::Task<T>& task) {
    EXPECT_TRUE(Pump(task, std::chrono::seconds(10))) << "the task did not end";
    return task.Get();
}
