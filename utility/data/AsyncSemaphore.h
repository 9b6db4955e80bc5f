#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/async/Task.h"

namespace Halvo::Utils::Data {

// A counting semaphore whose wait never blocks a thread. Waiters are granted strictly in arrival order; a
// waiter completes inside the Release that grants it, on the releasing thread. Safe to use from any thread.
class AsyncSemaphore {
public:
    // ArgumentOutOfRangeException for "initialCount" when initialCount is below 0.
    explicit AsyncSemaphore(std::int32_t initialCount);
    AsyncSemaphore(const AsyncSemaphore&) = delete;
    AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

    // Complete at once when a slot is free (always the same shared completed task), otherwise when a later
    // Release hands this caller its slot. Never fails and is never cancelled.
    Platform::Async::Task<> WaitAsync();
    void Release();

private:
    static const Platform::Async::Task<>& Completed();

    // Held only while the queue or the count changes: never while a waiter is completed.
    std::mutex m_mutex;
    std::deque<Platform::Async::TaskCompletionSource<>> m_waiters;
    std::int32_t m_currentCount = 0;  // 0 whenever m_waiters is not empty
};

}  // namespace Halvo::Utils::Data
