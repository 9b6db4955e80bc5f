#include "platform/async/Dispatcher.h"

#include <algorithm>

namespace Platform::Async {

namespace {
thread_local Dispatcher* t_current = nullptr;
constexpr std::chrono::milliseconds kRecheck{5};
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
        wake = _wakeUp;
    }
    _changed.notify_all();
    if (wake) wake();
}

void Dispatcher::RemovePendingAwait() {
    {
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

bool Dispatcher::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    BindToCurrentThread();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (RunOne()) {
            if (done()) return true;
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The condition may turn true on another thread without a post, so look again now and then.
        std::unique_lock lock(_mutex);
        _changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + kRecheck),
                            [this] { return !_queue.empty(); });
    }
}

bool Dispatcher::RunUntilIdle(std::chrono::milliseconds timeout) {
    BindToCurrentThread();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (RunOne()) {
        }
        std::unique_lock lock(_mutex);
        if (_queue.empty() && _pendingAwaits == 0) return true;
        if (!_changed.wait_until(lock, deadline, [this] { return !_queue.empty() || _pendingAwaits == 0; })) {
            return false;
        }
    }
}

}  // namespace Platform::Async
