#pragma once

#include <chrono>
#include <memory>
#include <vector>

namespace Platform::Composition {

struct Vector3 {
    float X = 0;
    float Y = 0;
    float Z = 0;
    friend bool operator==(const Vector3&, const Vector3&) = default;
};

// Maps the linear progress of a key-frame segment (0 to 1) to the eased progress.
class CompositionEasingFunction {
public:
    virtual ~CompositionEasingFunction() = default;
    virtual float Ease(float progress) const = 0;
};

class LinearEasingFunction final : public CompositionEasingFunction {
public:
    float Ease(float progress) const override { return progress; }
};

// The CSS-style cubic Bézier from (0,0) to (1,1) through two control points.
class CubicBezierEasingFunction final : public CompositionEasingFunction {
public:
    CubicBezierEasingFunction(float x1, float y1, float x2, float y2) : _x1(x1), _y1(y1), _x2(x2), _y2(y2) {}
    float Ease(float progress) const override;

private:
    float _x1, _y1, _x2, _y2;
};

// An animation of one property through key frames at normalised progress 0 to 1. Without a key frame at 0
// the animation starts from the property's value when it is started.
template <class T>
class KeyFrameAnimation {
public:
    struct KeyFrame {
        float progress;
        T value;
        std::shared_ptr<const CompositionEasingFunction> easing;  // of the segment that ends here; null: linear
    };

    // ArgumentOutOfRangeException unless progress lies in [0, 1]; a frame at an existing progress replaces it.
    void InsertKeyFrame(float normalizedProgressKey, T value, std::shared_ptr<const CompositionEasingFunction> easing = nullptr);
    const std::vector<KeyFrame>& KeyFrames() const { return _keyFrames; }

    std::chrono::milliseconds Duration() const { return _duration; }
    // ArgumentOutOfRangeException unless positive.
    void Duration(std::chrono::milliseconds value);
    std::chrono::milliseconds DelayTime() const { return _delay; }
    // ArgumentOutOfRangeException when negative.
    void DelayTime(std::chrono::milliseconds value);

    // The value at linear progress 0 to 1, given the property's value at the start.
    T ValueAt(float progress, const T& startingValue) const;

private:
    std::vector<KeyFrame> _keyFrames;
    std::chrono::milliseconds _duration{1};
    std::chrono::milliseconds _delay{0};
};

using ScalarKeyFrameAnimation = KeyFrameAnimation<float>;
using Vector3KeyFrameAnimation = KeyFrameAnimation<Vector3>;

extern template class KeyFrameAnimation<float>;
extern template class KeyFrameAnimation<Vector3>;

}  // namespace Platform::Composition
