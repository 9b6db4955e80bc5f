/*
 * Keeps free slots as a count and waiting callers as a queue of completion sources. WaitAsync
 * draws on the count or joins the queue; Release serves the queue first and raises the count only
 * when nobody is waiting.
 */
#include "utility/data/AsyncSemaphore.h"

#include <optional>

#include "platform/core/Exceptions.h"

namespace Halvo::Utils::Data {

using Platform::Async::Task;
using Platform::Async::TaskCompletionSource;

AsyncSemaphore::AsyncSemaphore(std::int32_t initialCount) {
    if (initialCount < 0) throw Platform::ArgumentOutOfRangeException("initialCount");
    m_currentCount = initialCount;
}

const Task<>& AsyncSemaphore::Completed() {
    static const Task<> s_completed = Platform::Async::CompletedTask();
    return s_completed;
}

Task<> AsyncSemaphore::WaitAsync() {
    std::lock_guard lock(m_mutex);
    if (m_currentCount > 0) {
        --m_currentCount;
        return Completed();
    }
    auto& waiter = m_waiters.emplace_back();
    return waiter.GetTask();
}

void AsyncSemaphore::Release() {
    std::optional<TaskCompletionSource<>> granted;
    {
        std::lock_guard lock(m_mutex);
        if (m_waiters.empty()) {
            ++m_currentCount;
        } else {
            // The count is left alone: the slot goes straight to the oldest waiter, so a newcomer
            // cannot take it first.
            granted.emplace(std::move(m_waiters.front()));
            m_waiters.pop_front();
        }
    }
    // Outside the mutex: what continues on the waiter may wait on or release this semaphore again.
    if (granted) granted->TrySetResult();
}

}  // namespace Halvo::Utils::Data
