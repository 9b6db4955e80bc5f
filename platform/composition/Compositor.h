#pragma once

#include <chrono>
#include <memory>
#include <variant>
#include <vector>

#include "platform/async/Task.h"
#include "platform/composition/CompositionClock.h"
#include "platform/composition/KeyFrameAnimation.h"
#include "platform/composition/Visual.h"

namespace Platform::Composition {

enum class AnimatedProperty { Offset, Opacity };

// Creates visuals and animations and runs the animations on its clock. UI thread only.
class Compositor {
public:
    // The process's compositor, on the system clock until a test gives it another.
    static Compositor& Default();

    Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    std::shared_ptr<Visual> CreateVisual() { return std::make_shared<Visual>(*this); }
    ScalarKeyFrameAnimation CreateScalarKeyFrameAnimation() const { return {}; }
    Vector3KeyFrameAnimation CreateVector3KeyFrameAnimation() const { return {}; }
    std::shared_ptr<const CompositionEasingFunction> CreateLinearEasingFunction() const;
    std::shared_ptr<const CompositionEasingFunction> CreateCubicBezierEasingFunction(float x1, float y1, float x2,
                                                                                      float y2) const;

    const std::shared_ptr<CompositionClock>& Clock() const { return _clock; }
    // The running animations end where they are, then everything follows the new clock.
    void Clock(std::shared_ptr<CompositionClock> clock);

    std::size_t RunningAnimationCount() const { return _running.size(); }

private:
    friend class Visual;
    using Animation = std::variant<ScalarKeyFrameAnimation, Vector3KeyFrameAnimation>;

    struct Running {
        std::weak_ptr<Visual> visual;
        const Visual* target;
        AnimatedProperty property;
        Animation animation;
        std::chrono::nanoseconds start;
        std::variant<float, Vector3> startingValue;
        Async::TaskCompletionSource<void> done;
    };

    Async::Task<void> Start(Visual& visual, AnimatedProperty property, Animation animation);
    void Stop(const Visual& visual, AnimatedProperty property);
    void Frame();
    void RequestFrame();
    static void Apply(Running& running, float progress);

    std::shared_ptr<CompositionClock> _clock;
    std::vector<Running> _running;
    bool _frameRequested = false;
    std::uint64_t _clockGeneration = 0;
};

}  // namespace Platform::Composition
