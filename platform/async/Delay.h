#pragma once

#include <chrono>

#include "platform/async/Cancellation.h"
#include "platform/async/Task.h"

namespace Platform::Async {

// Ends after the delay; ends cancelled (a cancelled-task error when awaited) when the token is cancelled first.
Task<void> Delay(std::chrono::milliseconds delay, const CancellationToken& token = {});

}  // namespace Platform::Async
