/*
 * Carries a cancel request from a source to the callbacks registered through its tokens. Source
 * and tokens share one state by shared_ptr, while registrations and pending timers hold it weakly
 * and so do not keep it alive. The state goes from live to cancelled once and never back, and its
 * mutex guards the flag, the id counter and the callback map.
 */
#include "platform/async/Cancellation.h"

#include <vector>

#include "platform/async/Timer.h"
#include "platform/core/Exceptions.h"

namespace Platform::Async {

namespace Detail {

class CancellationState {
public:
    bool IsCancelled() const {
        std::lock_guard lock(_mutex);
        return _cancelled;
    }

    void Cancel() {
        std::map<std::uint64_t, std::function<void()>> callbacks;
        {
            std::lock_guard lock(_mutex);
            if (_cancelled) return;
            _cancelled = true;
            // Swapping the map out under the lock lets the callbacks run without it, so one may
            // register or unregister on the same state without deadlock. A Remove that comes after
            // the swap finds nothing and does not wait for the callback.
            callbacks.swap(_callbacks);
        }
        for (auto& [id, callback] : callbacks) callback();
    }

    // 0 when already cancelled: the caller runs the callback itself.
    std::uint64_t Add(std::function<void()>& callback) {
        std::lock_guard lock(_mutex);
        if (_cancelled) return 0;
        // Ids start at 1, which leaves 0 free to mean no registration.
        const auto id = ++_nextId;
        // Moved from only here, so after a return of 0 Register can still call it.
        _callbacks.emplace(id, std::move(callback));
        return id;
    }

    void Remove(std::uint64_t id) {
        std::lock_guard lock(_mutex);
        _callbacks.erase(id);
    }

private:
    mutable std::mutex _mutex;
    bool _cancelled = false;
    std::uint64_t _nextId = 0;
    std::map<std::uint64_t, std::function<void()>> _callbacks;
};

}  // namespace Detail

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        // The callback held so far is removed first; once _id is overwritten nothing could
        // unregister it.
        Unregister();
        _state = std::move(other._state);
        _id = other._id;
        other._id = 0;
    }
    return *this;
}

void CancellationRegistration::Unregister() {
    if (auto state = _state.lock(); state && _id != 0) state->Remove(_id);
    _state.reset();
    _id = 0;
}

bool CancellationToken::IsCancellationRequested() const { return _state && _state->IsCancelled(); }

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException();
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!_state) return {};
    const auto id = _state->Add(callback);
    if (id == 0) {
        callback();
        return {};
    }
    return CancellationRegistration(_state, id);
}

CancellationTokenSource::CancellationTokenSource() : _state(std::make_shared<Detail::CancellationState>()) {}

CancellationTokenSource::CancellationTokenSource(std::chrono::milliseconds delay) : CancellationTokenSource() {
    CancelAfter(delay);
}

bool CancellationTokenSource::IsCancellationRequested() const { return _state->IsCancelled(); }

void CancellationTokenSource::Cancel() { _state->Cancel(); }

void CancellationTokenSource::CancelAfter(std::chrono::milliseconds delay) {
    if (delay.count() == -1) return;
    if (delay.count() < -1) throw ArgumentOutOfRangeException("delay");
    // No delay is no wait: the source is cancelled before the caller sees it, not whenever the timer runs.
    if (delay.count() == 0) {
        Cancel();
        return;
    }
    std::weak_ptr<Detail::CancellationState> weak = _state;
    Timer::After(delay, [weak] {
        if (auto state = weak.lock()) state->Cancel();
    });
}

}  // namespace Platform::Async
