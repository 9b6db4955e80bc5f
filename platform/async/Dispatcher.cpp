/*
 * Runs queued callbacks on one owning thread. Post appends work from any thread under _mutex, then
 * notifies _changed and calls the wake-up handler. The Run methods first bind the dispatcher to
 * the calling thread, then take work off the front through RunOne. The loops that wait sleep on
 * _changed, which Post, Wake and RemovePendingAwait notify.
 */
#include "platform/async/Dispatcher.h"

namespace Platform::Async {

namespace {
thread_local Dispatcher* t_current = nullptr;
}  // namespace

Dispatcher& Dispatcher::UI() {
    static Dispatcher* ui = [] {
        auto* d = new Dispatcher();  // never destroyed: posts may still arrive while the process ends
        d->_owner = std::this_thread::get_id();
        return d;
    }();
    return *ui;
}

Dispatcher* Dispatcher::Current() {
    // The thread-local pointer can outlast ownership: once another thread binds the same
    // dispatcher, this thread still points to it, so the owner is compared as well.
    if (t_current && t_current->HasThreadAccess()) return t_current;
    Dispatcher& ui = UI();
    return ui.HasThreadAccess() ? &ui : nullptr;
}

void Dispatcher::BindToCurrentThread() {
    _owner = std::this_thread::get_id();
    t_current = this;
}

bool Dispatcher::HasThreadAccess() const { return _owner.load() == std::this_thread::get_id(); }

void Dispatcher::Post(std::function<void()> work) {
    std::function<void()> wake;
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(work));
        ++_posted;
        // Copied under the lock but called after it is released, so the handler may itself post
        // without deadlocking on _mutex.
        wake = _wakeUp;
    }
    _changed.notify_all();
    if (wake) wake();
}

void Dispatcher::RemovePendingAwait() {
    {
        // The count is atomic, yet it changes under the lock: otherwise the notification could
        // fall between RunUntilIdle's test and its sleep, and be missed.
        std::lock_guard lock(_mutex);
        --_pendingAwaits;
    }
    _changed.notify_all();
}

void Dispatcher::SetWakeUpHandler(std::function<void()> handler) {
    std::lock_guard lock(_mutex);
    _wakeUp = std::move(handler);
}

bool Dispatcher::RunOne() {
    std::function<void()> work;
    {
        std::lock_guard lock(_mutex);
        if (_queue.empty()) return false;
        work = std::move(_queue.front());
        _queue.pop_front();
    }
    work();
    return true;
}

std::size_t Dispatcher::RunPending() {
    BindToCurrentThread();
    std::size_t count;
    {
        std::lock_guard lock(_mutex);
        // Fixed before anything runs: with three items queued and the first posting another, three
        // run and the fourth stays for the next call.
        count = _queue.size();
    }
    std::size_t ran = 0;
    while (ran < count && RunOne()) ++ran;
    return ran;
}

std::size_t Dispatcher::RunQueued() {
    BindToCurrentThread();
    std::size_t ran = 0;
    while (RunOne()) ++ran;
    return ran;
}

void Dispatcher::Wake() {
    {
        std::lock_guard lock(_mutex);
        _woken = true;
    }
    _changed.notify_all();
}

bool Dispatcher::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    return RunUntilDeadline(done, &deadline);
}

void Dispatcher::RunUntil(const std::function<bool()>& done) { RunUntilDeadline(done, nullptr); }

bool Dispatcher::RunUntilDeadline(const std::function<bool()>& done, const std::chrono::steady_clock::time_point* deadline) {
    BindToCurrentThread();
    for (;;) {
        while (RunOne()) {
            if (done()) return true;
        }
        if (done()) return true;
        std::unique_lock lock(_mutex);
        // A post or a wake that came after the last look is seen here, under the lock, so none is slept through.
        if (_queue.empty() && !_woken) {
            if (deadline && std::chrono::steady_clock::now() >= *deadline) return false;
            const auto ready = [this] { return !_queue.empty() || _woken; };
            if (deadline) {
                // A time-out goes round the loop once more, so done() gets a last look before the
                // deadline test returns false.
                if (!_changed.wait_until(lock, *deadline, ready)) continue;
            } else {
                _changed.wait(lock, ready);
            }
            ++_wakeUps;
        }
        // Cleared before done() is looked at again, so a Wake that comes during that look sets it
        // anew and prevents the next sleep.
        _woken = false;
    }
}

bool Dispatcher::RunUntilIdle(std::chrono::milliseconds timeout) {
    BindToCurrentThread();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (RunOne()) {
        }
        std::unique_lock lock(_mutex);
        // A task awaiter that resumes through Post lowers the count only when the posted work
        // runs, so there is no moment between completion and resumption that passes for idle.
        if (_queue.empty() && _pendingAwaits == 0) return true;
        if (!_changed.wait_until(lock, deadline, [this] { return !_queue.empty() || _pendingAwaits == 0; })) return false;
        ++_wakeUps;
    }
}

}  // namespace Platform::Async
