/*
 * Gives animations their time and frames, either from steady_clock through the timer thread to the
 * UI dispatcher, or by hand through Advance.
 */
#include "platform/composition/CompositionClock.h"

#include <memory>
#include <mutex>

#include "platform/async/Dispatcher.h"
#include "platform/async/Timer.h"

namespace Platform::Composition {
namespace {
constexpr std::chrono::milliseconds FrameInterval{16};
}

std::chrono::nanoseconds SystemCompositionClock::Now() const { return std::chrono::steady_clock::now().time_since_epoch(); }

void SystemCompositionClock::RequestFrame(std::function<void()> frame) {
    Async::Timer::After(FrameInterval, [frame = std::move(frame)]() mutable { Async::Dispatcher::UI().Post(std::move(frame)); });
}

void ManualCompositionClock::Advance(std::chrono::nanoseconds step) {
    _now += step;
    auto frame = std::move(_frame);
    // Emptied before the call, since the frame may request the next one, which clearing afterwards
    // would lose.
    _frame = nullptr;
    if (frame) frame();
}

}  // namespace Platform::Composition
