/*
 * Builds a task from a timer and a cancellation token that share one completion source, where
 * whichever settles it first decides the outcome.
 */
#include "platform/async/Delay.h"

#include "platform/async/Timer.h"

namespace Platform::Async {

Task<void> Delay(std::chrono::milliseconds delay, const CancellationToken& token) {
    if (delay.count() < -1) throw ArgumentOutOfRangeException("delay");
    TaskCompletionSource<void> source;
    auto task = source.GetTask();
    // Checked ahead of the timer, so a token that is already cancelled gives a cancelled task even
    // for a delay of 0.
    if (token.IsCancellationRequested()) {
        source.TrySetCanceled();
        return task;
    }
    // The registration lives with the pending delay and goes once it ends either way.
    auto registration = std::make_shared<CancellationRegistration>();
    *registration = token.Register([source]() mutable { source.TrySetCanceled(); });
    if (delay.count() != -1) {
        Timer::After(delay, [source, registration]() mutable {
            source.TrySetResult();
            registration->Unregister();
        });
    }
    return task;
}

}  // namespace Platform::Async
