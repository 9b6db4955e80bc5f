#pragma once

#include <chrono>
#include <functional>

namespace Platform::Async {

// One background thread that runs callbacks at their due time; used by Delay and timed cancellation.
// Callbacks must be short: they complete tasks or cancel sources, whose continuations move elsewhere.
class Timer {
public:
    static void Schedule(std::chrono::steady_clock::time_point due, std::function<void()> callback);
    static void After(std::chrono::milliseconds delay, std::function<void()> callback) {
        Schedule(std::chrono::steady_clock::now() + delay, std::move(callback));
    }
};

}  // namespace Platform::Async
