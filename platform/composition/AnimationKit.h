#pragma once

#include <chrono>
#include <memory>

#include "platform/async/Task.h"
#include "platform/composition/Visual.h"

namespace Platform::Composition {

// The animation kit's fade and offset: from the visual's current value to the target, after the delay, with
// the kit's default easing. Each task ends when its animation ends (or is replaced by another on the same
// property).
Async::Task<void> FadeAsync(const std::shared_ptr<Visual>& visual, float opacity, std::chrono::milliseconds duration,
                            std::chrono::milliseconds delay = std::chrono::milliseconds::zero());
// The depth of the offset stays as it is.
Async::Task<void> OffsetAsync(const std::shared_ptr<Visual>& visual, float x, float y, std::chrono::milliseconds duration,
                              std::chrono::milliseconds delay = std::chrono::milliseconds::zero());

// The kit's default easing: a quick start that settles gently.
std::shared_ptr<const CompositionEasingFunction> DefaultEasing();

}  // namespace Platform::Composition
