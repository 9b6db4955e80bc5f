/*
 * Builds animations with a single key frame for a visual's opacity or offset, and returns the task
 * that starting them gives. Neither function is a coroutine, so a null visual throws at the call
 * itself and not through the task.
 */
#include "platform/composition/AnimationKit.h"

#include "platform/composition/Compositor.h"
#include "platform/core/Exceptions.h"

namespace Platform::Composition {

std::shared_ptr<const CompositionEasingFunction> DefaultEasing() {
    // Built on the first call and shared by all later ones, which is possible because it is const.
    static const auto easing = std::make_shared<const CubicBezierEasingFunction>(0.1f, 0.9f, 0.2f, 1.0f);
    return easing;
}

Async::Task<void> FadeAsync(const std::shared_ptr<Visual>& visual, float opacity, std::chrono::milliseconds duration,
                            std::chrono::milliseconds delay) {
    if (!visual) throw ArgumentNullException("visual");
    auto animation = visual->Compositor().CreateScalarKeyFrameAnimation();
    animation.InsertKeyFrame(1.0f, opacity, DefaultEasing());
    animation.Duration(duration);
    animation.DelayTime(delay);
    return visual->StartAnimation("Opacity", animation);
}

Async::Task<void> OffsetAsync(const std::shared_ptr<Visual>& visual, float x, float y, std::chrono::milliseconds duration,
                              std::chrono::milliseconds delay) {
    if (!visual) throw ArgumentNullException("visual");
    auto animation = visual->Compositor().CreateVector3KeyFrameAnimation();
    // The vector is animated as a whole, so the current Z is read here and repeated in the target.
    animation.InsertKeyFrame(1.0f, Vector3{x, y, visual->Offset().Z}, DefaultEasing());
    animation.Duration(duration);
    animation.DelayTime(delay);
    return visual->StartAnimation("Offset", animation);
}

}  // namespace Platform::Composition
