#include "platform/composition/Compositor.h"

#include <algorithm>

#include "platform/core/Exceptions.h"

namespace Platform::Composition {
namespace {

AnimatedProperty ParseProperty(std::string_view name) {
    if (name == "Offset") return AnimatedProperty::Offset;
    if (name == "Opacity") return AnimatedProperty::Opacity;
    throw ArgumentException("The property cannot be animated.", "propertyName");
}

AnimatedProperty Expect(std::string_view name, AnimatedProperty expected) {
    const AnimatedProperty property = ParseProperty(name);
    if (property != expected) throw ArgumentException("The animation does not fit the property's type.", "animation");
    return property;
}

}  // namespace

void Visual::Offset(Vector3 value) {
    _compositor.Stop(*this, AnimatedProperty::Offset);
    _offset = value;
}

void Visual::Opacity(float value) {
    _compositor.Stop(*this, AnimatedProperty::Opacity);
    _opacity = value;
}

Async::Task<void> Visual::StartAnimation(std::string_view propertyName, const Vector3KeyFrameAnimation& animation) {
    return _compositor.Start(*this, Expect(propertyName, AnimatedProperty::Offset), animation);
}

Async::Task<void> Visual::StartAnimation(std::string_view propertyName, const ScalarKeyFrameAnimation& animation) {
    return _compositor.Start(*this, Expect(propertyName, AnimatedProperty::Opacity), animation);
}

void Visual::StopAnimation(std::string_view propertyName) { _compositor.Stop(*this, ParseProperty(propertyName)); }

Compositor& Compositor::Default() {
    static Compositor* compositor = new Compositor();
    return *compositor;
}

Compositor::Compositor() : _clock(std::make_shared<SystemCompositionClock>()) {}

std::shared_ptr<const CompositionEasingFunction> Compositor::CreateLinearEasingFunction() const {
    return std::make_shared<LinearEasingFunction>();
}

std::shared_ptr<const CompositionEasingFunction> Compositor::CreateCubicBezierEasingFunction(float x1, float y1,
                                                                                             float x2, float y2) const {
    return std::make_shared<CubicBezierEasingFunction>(x1, y1, x2, y2);
}

void Compositor::Clock(std::shared_ptr<CompositionClock> clock) {
    if (!clock) throw ArgumentNullException("clock");
    auto ended = std::move(_running);
    _running.clear();
    _clock = std::move(clock);
    _frameRequested = false;
    ++_clockGeneration;  // a frame the old clock still delivers does nothing
    for (auto& running : ended) running.done.TrySetResult();
}

Async::Task<void> Compositor::Start(Visual& visual, AnimatedProperty property, Animation animation) {
    Stop(visual, property);
    Running running{visual.weak_from_this(), &visual, property, std::move(animation), _clock->Now(),
                    property == AnimatedProperty::Offset ? std::variant<float, Vector3>(visual._offset)
                                                         : std::variant<float, Vector3>(visual._opacity),
                    {}};
    auto task = running.done.GetTask();
    Apply(running, 0);
    _running.push_back(std::move(running));
    RequestFrame();
    return task;
}

void Compositor::Stop(const Visual& visual, AnimatedProperty property) {
    auto found = std::find_if(_running.begin(), _running.end(), [&](const Running& r) {
        return r.target == &visual && r.property == property;
    });
    if (found == _running.end()) return;
    auto done = found->done;
    _running.erase(found);
    done.TrySetResult();
}

void Compositor::Apply(Running& running, float progress) {
    const auto visual = running.visual.lock();
    if (!visual) return;
    std::visit(
        [&](const auto& animation) {
            using T = std::decay_t<decltype(animation)>;
            if constexpr (std::is_same_v<T, ScalarKeyFrameAnimation>) {
                visual->_opacity = animation.ValueAt(progress, std::get<float>(running.startingValue));
            } else {
                visual->_offset = animation.ValueAt(progress, std::get<Vector3>(running.startingValue));
            }
        },
        running.animation);
}

void Compositor::RequestFrame() {
    if (_frameRequested || _running.empty()) return;
    _frameRequested = true;
    _clock->RequestFrame([this, generation = _clockGeneration] {
        if (generation != _clockGeneration) return;
        _frameRequested = false;
        Frame();
    });
}

void Compositor::Frame() {
    const auto now = _clock->Now();
    std::vector<Async::TaskCompletionSource<void>> finished;
    for (auto it = _running.begin(); it != _running.end();) {
        const auto [delay, duration] = std::visit(
            [](const auto& a) { return std::pair{a.DelayTime(), a.Duration()}; }, it->animation);
        const auto elapsed = now - it->start - std::chrono::nanoseconds(delay);
        if (it->visual.expired()) {
            finished.push_back(it->done);
            it = _running.erase(it);
            continue;
        }
        if (elapsed < std::chrono::nanoseconds::zero()) {
            ++it;
            continue;
        }
        const auto total = std::chrono::nanoseconds(duration);
        if (elapsed >= total) {
            Apply(*it, 1);
            finished.push_back(it->done);
            it = _running.erase(it);
        } else {
            Apply(*it, static_cast<float>(static_cast<double>(elapsed.count()) / static_cast<double>(total.count())));
            ++it;
        }
    }
    RequestFrame();
    // Last: a continuation may start new animations on this compositor.
    for (auto& done : finished) done.TrySetResult();
}

}  // namespace Platform::Composition
