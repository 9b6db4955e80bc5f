#include "utility/data/AsyncLock.h"

namespace Halvo::Utils::Data {

using Platform::Async::Task;
using Platform::Async::TaskCompletionSource;

void AsyncLock::Releaser::Dispose() const {
    if (m_toRelease) m_toRelease->m_semaphore.Release();
}

AsyncLock::AsyncLock() : m_semaphore(1), m_releaser(Task<Releaser>::FromResult(Releaser(*this))) {}

AsyncLock::Releaser AsyncLock::Granted(AsyncLock* state) { return Releaser(*state); }

Task<AsyncLock::Releaser> AsyncLock::LockAsync() {
    Task<> wait = m_semaphore.WaitAsync();
    if (wait.IsCompleted()) return m_releaser;

    // Registered on the waiter itself rather than awaited: a coroutine's await would move the grant onto
    // the caller's dispatcher, and the grant must happen inside the Release that hands over the slot.
    TaskCompletionSource<Releaser> granted;
    Task<Releaser> result = granted.GetTask();
    auto continuation = [granted, state = this]() mutable { granted.TrySetResult(Granted(state)); };
    if (!wait.SharedState()->OnCompleted(continuation)) continuation();  // granted in the meantime
    return result;
}

}  // namespace Halvo::Utils::Data
