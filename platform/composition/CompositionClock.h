#pragma once

#include <chrono>
#include <functional>

namespace Platform::Composition {

// The time that animations follow. The compositor asks for a frame while an animation runs; the clock
// calls it back on the UI thread.
class CompositionClock {
public:
    virtual ~CompositionClock() = default;
    virtual std::chrono::nanoseconds Now() const = 0;
    // One later call of `frame` on the UI thread; a second request before then replaces the first.
    virtual void RequestFrame(std::function<void()> frame) = 0;
};

// Wall-clock time, about sixty frames a second posted to the UI dispatcher.
class SystemCompositionClock final : public CompositionClock {
public:
    std::chrono::nanoseconds Now() const override;
    void RequestFrame(std::function<void()> frame) override;
};

// Time that moves only when told: tests step animations frame by frame.
class ManualCompositionClock final : public CompositionClock {
public:
    std::chrono::nanoseconds Now() const override { return _now; }
    void RequestFrame(std::function<void()> frame) override { _frame = std::move(frame); }

    // Moves time on and runs the requested frame, if any, at once on the calling thread.
    void Advance(std::chrono::nanoseconds step);

private:
    std::chrono::nanoseconds _now{0};
    std::function<void()> _frame;
};

}  // namespace Platform::Composition
