#pragma once

#include <chrono>

#include "tests/support/Await.h"

using TestSupport::Await;

// For the tests that look at a task before it may end: pumps the UI dispatcher for at most the time-out.
template <class T>
bool Pump(const Platform::Async::Task<T>& task, std::chrono::milliseconds timeout) {
    return Platform::Async::Dispatcher::UI().RunUntil([&] { return task.IsCompleted(); }, timeout);
}
