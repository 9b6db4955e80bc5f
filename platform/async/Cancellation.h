#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace Platform::Async {

namespace Detail {
class CancellationState;
}

// Unregisters its callback when destroyed (or on Unregister), unless the callback already ran.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<Detail::CancellationState> state, std::uint64_t id)
        : _state(std::move(state)), _id(id) {}
    CancellationRegistration(CancellationRegistration&& other) noexcept { *this = std::move(other); }
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Unregister(); }

    void Unregister();

private:
    std::weak_ptr<Detail::CancellationState> _state;
    std::uint64_t _id = 0;
};

class CancellationToken {
public:
    CancellationToken() = default;  // the token that is never cancelled
    explicit CancellationToken(std::shared_ptr<Detail::CancellationState> state) : _state(std::move(state)) {}

    static CancellationToken None() { return {}; }

    bool CanBeCanceled() const { return static_cast<bool>(_state); }
    bool IsCancellationRequested() const;
    // Raises the operation-cancelled error when cancellation was requested.
    void ThrowIfCancellationRequested() const;

    // Runs callback once when cancellation is requested; at once, on this thread, when it already was.
    CancellationRegistration Register(std::function<void()> callback) const;

private:
    std::shared_ptr<Detail::CancellationState> _state;
};

class CancellationTokenSource {
public:
    CancellationTokenSource();
    // Cancels itself after delay (at once for 0); -1 ms means never, other negative delays are out of range.
    explicit CancellationTokenSource(std::chrono::milliseconds delay);

    CancellationToken Token() const { return CancellationToken(_state); }
    bool IsCancellationRequested() const;
    void Cancel();
    void CancelAfter(std::chrono::milliseconds delay);

private:
    std::shared_ptr<Detail::CancellationState> _state;
};

}  // namespace Platform::Async
