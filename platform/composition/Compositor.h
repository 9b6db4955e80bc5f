#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "platform/async/Task.h"
#include "platform/composition/CompositionClock.h"
#include "platform/composition/CompositionPropertySet.h"
#include "platform/composition/CompositionScopedBatch.h"
#include "platform/composition/ExpressionAnimation.h"
#include "platform/composition/KeyFrameAnimation.h"
#include "platform/composition/Visual.h"

namespace Platform::Composition {

// "Offset" as a whole, one of its components ("Offset.Y"), or "Opacity".
enum class AnimatedProperty { Offset, OffsetX, OffsetY, OffsetZ, Opacity };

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
    ExpressionAnimation CreateExpressionAnimation() const { return {}; }
    // ArgumentException when the text does not read as an expression.
    ExpressionAnimation CreateExpressionAnimation(std::string_view expression) const { return ExpressionAnimation(expression); }
    std::shared_ptr<CompositionPropertySet> CreatePropertySet() { return std::make_shared<CompositionPropertySet>(*this); }
    // The batch gathers the animations started from now until its End().
    std::shared_ptr<CompositionScopedBatch> CreateScopedBatch(CompositionBatchTypes batchType);
    std::shared_ptr<const CompositionEasingFunction> CreateLinearEasingFunction() const;
    std::shared_ptr<const CompositionEasingFunction> CreateCubicBezierEasingFunction(float x1, float y1, float x2,
                                                                                     float y2) const;

    const std::shared_ptr<CompositionClock>& Clock() const { return _clock; }
    // The running animations end where they are, then everything follows the new clock.
    void Clock(std::shared_ptr<CompositionClock> clock);

    std::size_t RunningAnimationCount() const { return _running.size(); }

    // Called when a visual's offset or opacity is set and at each animation frame: what a painter shows changed.
    void ChangedHandler(std::function<void()> handler) { _changed = std::move(handler); }

private:
    friend class Visual;
    friend class CompositionPropertySet;
    friend class CompositionScopedBatch;
    using Animation = std::variant<ScalarKeyFrameAnimation, Vector3KeyFrameAnimation, ExpressionAnimation>;

    struct Running {
        std::weak_ptr<Visual> visual;
        const Visual* target;
        AnimatedProperty property;
        Animation animation;
        std::chrono::nanoseconds start;
        std::variant<float, Vector3> startingValue;
        Async::TaskCompletionSource<void> done;
        std::vector<std::shared_ptr<CompositionScopedBatch>> batches;
    };

    Async::Task<void> Start(Visual& visual, AnimatedProperty property, Animation animation);
    void Stop(const Visual& visual, AnimatedProperty property);
    void StopOffsets(const Visual& visual);
    // Takes the animation out of its batches; returns what its task waits on.
    Async::TaskCompletionSource<void> Ended(Running& running);
    void EndBatch(CompositionScopedBatch& batch);
    void PropertiesChanged();
    bool NeedsFrame() const;
    void Frame();
    void RequestFrame();
    void NotifyChanged();
    static void Apply(Running& running, float progress);
    static void ApplyExpression(Running& running);

    std::shared_ptr<CompositionClock> _clock;
    std::function<void()> _changed;
    std::vector<Running> _running;
    std::vector<std::shared_ptr<CompositionScopedBatch>> _openBatches;
    std::vector<std::shared_ptr<CompositionScopedBatch>> _completedBatches;
    bool _propertiesChanged = false;
    bool _frameRequested = false;
    std::uint64_t _clockGeneration = 0;
};

}  // namespace Platform::Composition
