/*
 * Runs animations of a visual's offset and opacity, frame by frame, on a replaceable clock. Visual
 * checks the property name against the animation's type and hands over to Start, which ends
 * conflicting animations, writes the first value and adds an entry to _running. Frame then moves
 * the entries on and removes those that are over. Each way an animation can end goes through
 * Ended, which keeps the batch counts right. Tasks and batch handlers are completed last, since
 * they can call back into the compositor.
 */
#include "platform/composition/Compositor.h"

#include <algorithm>

#include "platform/core/Exceptions.h"

namespace Platform::Composition {
namespace {

// Letter case is ignored, so "offset.y" gives OffsetY. Other names throw before any running
// animation is touched.
AnimatedProperty ParseProperty(std::string_view name) {
    using E = ExpressionAnimation;
    if (E::NamesEqual(name, "Offset")) return AnimatedProperty::Offset;
    if (E::NamesEqual(name, "Offset.X")) return AnimatedProperty::OffsetX;
    if (E::NamesEqual(name, "Offset.Y")) return AnimatedProperty::OffsetY;
    if (E::NamesEqual(name, "Offset.Z")) return AnimatedProperty::OffsetZ;
    if (E::NamesEqual(name, "Opacity")) return AnimatedProperty::Opacity;
    throw ArgumentException("The property cannot be animated.", "propertyName");
}

// Lets through just the properties held in a single float, so Channel is not null for them and
// Start stores a float as their starting value.
AnimatedProperty ExpectScalar(std::string_view name) {
    const AnimatedProperty property = ParseProperty(name);
    if (property == AnimatedProperty::Offset)
        throw ArgumentException("The animation does not fit the property's type.", "animation");
    return property;
}

// Points into the caller's own storage for a one-float property; null means the whole offset,
// which has no single float.
float* Channel(Vector3& offset, float& opacity, AnimatedProperty property) {
    switch (property) {
    case AnimatedProperty::OffsetX: return &offset.X;
    case AnimatedProperty::OffsetY: return &offset.Y;
    case AnimatedProperty::OffsetZ: return &offset.Z;
    case AnimatedProperty::Opacity: return &opacity;
    case AnimatedProperty::Offset: break;
    }
    return nullptr;
}

}  // namespace

void Visual::Offset(Vector3 value) {
    // Stopping comes first: an animation of the offset or of a component would write over the new
    // value at its next frame.
    _compositor.StopOffsets(*this);
    _offset = value;
    _compositor.NotifyChanged();
}

void Visual::Opacity(float value) {
    _compositor.Stop(*this, AnimatedProperty::Opacity);
    _opacity = value;
    _compositor.NotifyChanged();
}

Async::Task<void> Visual::StartAnimation(std::string_view propertyName, const Vector3KeyFrameAnimation& animation) {
    if (ParseProperty(propertyName) != AnimatedProperty::Offset) {
        throw ArgumentException("The animation does not fit the property's type.", "animation");
    }
    return _compositor.Start(*this, AnimatedProperty::Offset, animation);
}

Async::Task<void> Visual::StartAnimation(std::string_view propertyName, const ScalarKeyFrameAnimation& animation) {
    return _compositor.Start(*this, ExpectScalar(propertyName), animation);
}

Async::Task<void> Visual::StartAnimation(std::string_view propertyName, const ExpressionAnimation& animation) {
    // The name and the expression are both tried before Start, so a call that throws here leaves
    // the property's present animation running.
    const AnimatedProperty property = ExpectScalar(propertyName);
    (void)animation.EvaluateScalar();  // a fault in the expression or its parameters shows here, not at a later frame
    return _compositor.Start(*this, property, animation);
}

void Visual::StopAnimation(std::string_view propertyName) { _compositor.Stop(*this, ParseProperty(propertyName)); }

Compositor& Compositor::Default() {
    // Never deleted, so it can still be used while other static objects are destroyed at exit.
    static Compositor* compositor = new Compositor();
    return *compositor;
}

Compositor::Compositor() : _clock(std::make_shared<SystemCompositionClock>()) {}

std::shared_ptr<const CompositionEasingFunction> Compositor::CreateLinearEasingFunction() const {
    return std::make_shared<LinearEasingFunction>();
}

std::shared_ptr<const CompositionEasingFunction> Compositor::CreateCubicBezierEasingFunction(float x1, float y1, float x2,
                                                                                             float y2) const {
    return std::make_shared<CubicBezierEasingFunction>(x1, y1, x2, y2);
}

std::shared_ptr<CompositionScopedBatch> Compositor::CreateScopedBatch(CompositionBatchTypes batchType) {
    if (batchType != CompositionBatchTypes::Animation) throw ArgumentException("Only animation batches are made.", "batchType");
    auto batch = std::make_shared<CompositionScopedBatch>(*this, batchType);
    // The list shares ownership until End(), and Start copies it, so with two batches open a new
    // animation joins both.
    _openBatches.push_back(batch);
    return batch;
}

void Compositor::Clock(std::shared_ptr<CompositionClock> clock) {
    if (!clock) throw ArgumentNullException("clock");
    // The entries are moved out first, so _running is already empty when the tasks complete below
    // and their continuations start new animations.
    auto ended = std::move(_running);
    _running.clear();
    _clock = std::move(clock);
    // The outstanding request belongs to the old clock. Left set, this flag would keep
    // RequestFrame from asking the new one.
    _frameRequested = false;
    ++_clockGeneration;  // a frame the old clock still delivers does nothing
    std::vector<Async::TaskCompletionSource<void>> done;
    for (auto& running : ended) done.push_back(Ended(running));
    RequestFrame();  // batches that completed now report on the new clock
    for (auto& d : done) d.TrySetResult();
}

// Must run once for each entry leaving _running, to match the increment in Start. It does not
// complete the task: the caller does that when its own lists are consistent again.
Async::TaskCompletionSource<void> Compositor::Ended(Running& running) {
    for (auto& batch : running.batches) {
        // An open batch is not queued at zero, because more animations may join it; EndBatch
        // queues it then. With two animations, one over before End() and one after, the count is 1
        // at End() and the batch is queued here when the second one ends.
        if (--batch->_pending == 0 && batch->_ended) _completedBatches.push_back(batch);
    }
    running.batches.clear();
    return running.done;
}

void Compositor::EndBatch(CompositionScopedBatch& batch) {
    const auto found = std::find_if(_openBatches.begin(), _openBatches.end(), [&](const auto& b) { return b.get() == &batch; });
    if (found == _openBatches.end()) return;
    // This copy keeps the batch alive when the list held the last reference to it.
    auto held = *found;
    _openBatches.erase(found);
    // A batch that gathered nothing, or whose animations are all over, has no later Ended call to
    // queue it.
    if (held->_pending == 0) _completedBatches.push_back(std::move(held));
    RequestFrame();
}

void Compositor::PropertiesChanged() {
    _propertiesChanged = true;
    RequestFrame();
}

// Key frame animations need a frame even during their delay. Expressions need one just after a
// property change, so a compositor with nothing but expressions stays idle in between.
bool Compositor::NeedsFrame() const {
    if (!_completedBatches.empty()) return true;
    for (const auto& running : _running) {
        if (!std::holds_alternative<ExpressionAnimation>(running.animation)) return true;
        if (_propertiesChanged) return true;
    }
    return false;
}

Async::Task<void> Compositor::Start(Visual& visual, AnimatedProperty property, Animation animation) {
    // The whole offset and its components do not run side by side.
    if (property == AnimatedProperty::Offset) {
        StopOffsets(visual);
    } else {
        // Starting "Offset.Y" ends a running "Offset.Y" or "Offset" but leaves "Offset.X" alone,
        // as the two write different floats.
        Stop(visual, property);
        if (property != AnimatedProperty::Opacity) Stop(visual, AnimatedProperty::Offset);
    }
    // Read after the stops, so the new animation starts from where the replaced one left the
    // value.
    std::variant<float, Vector3> startingValue = visual._offset;
    if (const float* channel = Channel(visual._offset, visual._opacity, property)) startingValue = *channel;
    // The weak pointer lets the visual be destroyed while it is animated; the raw pointer is just
    // compared in Stop, not followed.
    Running running{visual.weak_from_this(), &visual,       property, std::move(animation),
                    _clock->Now(),           startingValue, {},       _openBatches};
    for (auto& batch : running.batches) ++batch->_pending;
    // Taken before the entry is moved into _running.
    auto task = running.done.GetTask();
    if (std::holds_alternative<ExpressionAnimation>(running.animation)) {
        ApplyExpression(running);
    } else {
        // The value at progress 0 is written at once, even when the animation has a delay.
        Apply(running, 0);
    }
    _running.push_back(std::move(running));
    RequestFrame();
    return task;
}

// Leaves the property at its present value and completes the animation's task. Without a match
// nothing happens.
void Compositor::Stop(const Visual& visual, AnimatedProperty property) {
    auto found = std::find_if(_running.begin(), _running.end(),
                              [&](const Running& r) { return r.target == &visual && r.property == property; });
    if (found == _running.end()) return;
    // The entry leaves the list before its task completes, since a continuation may change
    // _running and invalidate the iterator.
    Running stopped = std::move(*found);
    _running.erase(found);
    auto done = Ended(stopped);
    RequestFrame();
    done.TrySetResult();
}

void Compositor::StopOffsets(const Visual& visual) {
    for (const auto property :
         {AnimatedProperty::Offset, AnimatedProperty::OffsetX, AnimatedProperty::OffsetY, AnimatedProperty::OffsetZ}) {
        Stop(visual, property);
    }
}

void Compositor::Apply(Running& running, float progress) {
    const auto visual = running.visual.lock();
    if (!visual) return;
    // The animation's type decides which alternative startingValue holds: float for scalar
    // animations, Vector3 for the whole offset. Visual's checks before Start keep the two in step.
    std::visit(
        [&](const auto& animation) {
            using T = std::decay_t<decltype(animation)>;
            if constexpr (std::is_same_v<T, ScalarKeyFrameAnimation>) {
                *Channel(visual->_offset, visual->_opacity, running.property) =
                    animation.ValueAt(progress, std::get<float>(running.startingValue));
            } else if constexpr (std::is_same_v<T, Vector3KeyFrameAnimation>) {
                visual->_offset = animation.ValueAt(progress, std::get<Vector3>(running.startingValue));
            }
        },
        running.animation);
}

void Compositor::ApplyExpression(Running& running) {
    const auto visual = running.visual.lock();
    if (!visual) return;
    *Channel(visual->_offset, visual->_opacity, running.property) =
        std::get<ExpressionAnimation>(running.animation).EvaluateScalar();
}

void Compositor::RequestFrame() {
    // At most one request is outstanding on the current clock, however many changes arrive before
    // the frame.
    if (_frameRequested || !NeedsFrame()) return;
    _frameRequested = true;
    _clock->RequestFrame([this, generation = _clockGeneration] {
        if (generation != _clockGeneration) return;
        // Cleared before Frame, so that Frame can ask for the next one.
        _frameRequested = false;
        Frame();
    });
}

void Compositor::NotifyChanged() {
    if (_changed) _changed();
}

void Compositor::Frame() {
    NotifyChanged();
    const auto now = _clock->Now();
    const bool evaluate = _propertiesChanged;
    // Taken and cleared before the loop; otherwise NeedsFrame would go on asking for frames while
    // an expression runs.
    _propertiesChanged = false;
    std::vector<Async::TaskCompletionSource<void>> finished;
    for (auto it = _running.begin(); it != _running.end();) {
        // The visual is gone, so nothing can be written, but the task and the batches still have
        // to hear of the end.
        if (it->visual.expired()) {
            finished.push_back(Ended(*it));
            it = _running.erase(it);
            continue;
        }
        if (std::holds_alternative<ExpressionAnimation>(it->animation)) {
            bool broken = false;
            if (evaluate) {
                try {
                    ApplyExpression(*it);
                } catch (const ArgumentException&) {
                    broken = true;  // a property it reads changed its kind: the value stays where it was
                }
            }
            if (broken) {
                finished.push_back(Ended(*it));
                it = _running.erase(it);
            } else {
                // An expression has no end of its own: it stays until it is stopped, replaced or
                // broken, its visual goes or the clock is changed.
                ++it;
            }
            continue;
        }
        const auto [delay, duration] = std::visit(
            [](const auto& a) -> std::pair<std::chrono::milliseconds, std::chrono::milliseconds> {
                // Expressions were dealt with above; this branch is here because the visitor must
                // compile for each alternative.
                if constexpr (std::is_same_v<std::decay_t<decltype(a)>, ExpressionAnimation>) return {};
                else return {a.DelayTime(), a.Duration()};
            },
            it->animation);
        const auto elapsed = now - it->start - std::chrono::nanoseconds(delay);
        // Still in the delay, so the value written by Start stays.
        if (elapsed < std::chrono::nanoseconds::zero()) {
            ++it;
            continue;
        }
        const auto total = std::chrono::nanoseconds(duration);
        // With a delay of 100 ms and a duration of 400 ms, a frame 300 ms after the start has 200
        // ms elapsed and progress 0.5. From 500 ms on, the exact end value is written. A zero
        // duration ends here too, so the division below never has a zero divisor.
        if (elapsed >= total) {
            Apply(*it, 1);
            finished.push_back(Ended(*it));
            it = _running.erase(it);
        } else {
            Apply(*it, static_cast<float>(static_cast<double>(elapsed.count()) / static_cast<double>(total.count())));
            ++it;
        }
    }
    // Taken after the loop, so batches whose last animation ended in this frame are reported in
    // this frame, and before RequestFrame, which would otherwise ask for another frame on their
    // account.
    auto completed = std::move(_completedBatches);
    _completedBatches.clear();
    RequestFrame();
    // Last: a continuation or a batch's handler may start new animations on this compositor.
    for (auto& done : finished) done.TrySetResult();
    for (auto& batch : completed) {
        if (batch->_completed) continue;
        batch->_completed = true;
        // A copy, because a handler may add or remove handlers while the loop runs; such changes
        // do not affect this round.
        const auto handlers = batch->_handlers;
        for (const auto& [token, handler] : handlers) handler();
    }
}

}  // namespace Platform::Composition
