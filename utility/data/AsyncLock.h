#pragma once

#include "platform/async/Task.h"
#include "utility/data/AsyncSemaphore.h"

namespace Halvo::Utils::Data {

// Mutual exclusion for asynchronous code: a one-slot AsyncSemaphore. Take it with LockAsync, do the
// protected work once the releaser arrives, and dispose that releaser exactly once.
class AsyncLock {
public:
    // Frees the lock it came from. It keeps no record of having been disposed: every disposal of it, or
    // of a copy of it, releases the lock once more.
    class Releaser {
    public:
        Releaser() = default;  // bound to no lock; disposing it does nothing
        void Dispose() const;

    private:
        friend class AsyncLock;
        explicit Releaser(AsyncLock& toRelease) : m_toRelease(&toRelease) {}

        AsyncLock* m_toRelease = nullptr;
    };

    AsyncLock();
    // The releaser is bound to this object, so the lock stays where it was made.
    AsyncLock(const AsyncLock&) = delete;
    AsyncLock& operator=(const AsyncLock&) = delete;

    // On a free lock, the same completed task every time. Otherwise a task that completes inside the
    // Release that hands this caller the lock; where an awaiting coroutine resumes is up to its own await.
    Platform::Async::Task<Releaser> LockAsync();

private:
    static Releaser Granted(AsyncLock* state);

    AsyncSemaphore m_semaphore;
    const Platform::Async::Task<Releaser> m_releaser;
};

}  // namespace Halvo::Utils::Data
