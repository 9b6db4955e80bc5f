/*
 * Turns inserted key frames into a value at a given progress. InsertKeyFrame keeps the list sorted
 * with one frame per position, and ValueAt relies on that order to find the segment, ease the
 * fraction covered and interpolate. Duration and delay are stored but play no part in ValueAt,
 * which takes progress and not time.
 */
#include "platform/composition/KeyFrameAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"

namespace Platform::Composition {
namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return {Lerp(a.X, b.X, t), Lerp(a.Y, b.Y, t), Lerp(a.Z, b.Z, t)}; }

float Bezier(float p1, float p2, float t) {
    const float u = 1 - t;
    // The end points are 0 and 1, so the u³ term vanishes and t³ stands without a factor.
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

}  // namespace

float CubicBezierEasingFunction::Ease(float progress) const {
    if (progress <= 0) return 0;
    if (progress >= 1) return 1;
    // x(t) grows monotonically for control points inside [0, 1], so bisection finds the t of this x.
    float low = 0, high = 1, t = progress;
    // Forty halvings narrow t to the limit of float precision without dividing by a slope, which
    // may be zero on a flat curve.
    for (int i = 0; i < 40; ++i) {
        t = (low + high) / 2;
        if (Bezier(_x1, _x2, t) < progress) low = t;
        else high = t;
    }
    return Bezier(_y1, _y2, t);
}

template <class T>
void KeyFrameAnimation<T>::InsertKeyFrame(float normalizedProgressKey, T value,
                                          std::shared_ptr<const CompositionEasingFunction> easing) {
    // Written as a negation so that NaN, which fails both comparisons, is rejected too; it would
    // break the sort order.
    if (!(normalizedProgressKey >= 0 && normalizedProgressKey <= 1)) {
        throw ArgumentOutOfRangeException("normalizedProgressKey");
    }
    KeyFrame frame{normalizedProgressKey, std::move(value), std::move(easing)};
    auto place = std::lower_bound(_keyFrames.begin(), _keyFrames.end(), normalizedProgressKey,
                                  [](const KeyFrame& f, float p) { return f.progress < p; });
    if (place != _keyFrames.end() && place->progress == normalizedProgressKey) {
        *place = std::move(frame);
    } else {
        _keyFrames.insert(place, std::move(frame));
    }
}

template <class T>
void KeyFrameAnimation<T>::Duration(std::chrono::milliseconds value) {
    if (value.count() <= 0) throw ArgumentOutOfRangeException("value");
    _duration = value;
}

template <class T>
void KeyFrameAnimation<T>::DelayTime(std::chrono::milliseconds value) {
    if (value.count() < 0) throw ArgumentOutOfRangeException("value");
    _delay = value;
}

template <class T>
T KeyFrameAnimation<T>::ValueAt(float progress, const T& startingValue) const {
    progress = std::clamp(progress, 0.0f, 1.0f);
    float fromProgress = 0;
    T from = startingValue;
    for (const auto& frame : _keyFrames) {
        if (progress <= frame.progress) {
            const float span = frame.progress - fromProgress;
            // The span is zero for a frame at 0 asked for at progress 0; a local progress of 1
            // then gives that frame's value without dividing by zero. With frames 10 at 0.5 and 20
            // at 1, progress 0.75 gives local 0.5 and, unless eased, 15.
            const float local = span > 0 ? (progress - fromProgress) / span : 1.0f;
            const float eased = frame.easing ? frame.easing->Ease(local) : local;
            return Lerp(from, frame.value, eased);
        }
        fromProgress = frame.progress;
        from = frame.value;
    }
    return from;  // past the last key frame its value holds
}

template class KeyFrameAnimation<float>;
template class KeyFrameAnimation<Vector3>;

}  // namespace Platform::Composition
