#pragma once

#include <memory>
#include <string_view>

#include "platform/async/Task.h"
#include "platform/composition/KeyFrameAnimation.h"

namespace Platform::Composition {

class Compositor;

// The composition side of one element: an offset from where layout put it and an opacity, which the
// window backend applies when it paints the element. UI thread only.
class Visual : public std::enable_shared_from_this<Visual> {
public:
    explicit Visual(Composition::Compositor& compositor) : _compositor(compositor) {}

    Composition::Compositor& Compositor() const { return _compositor; }

    Vector3 Offset() const { return _offset; }
    // Setting a value stops the property's running animation.
    void Offset(Vector3 value);
    float Opacity() const { return _opacity; }
    void Opacity(float value);

    // Animates "Offset" or "Opacity" (ArgumentException for any other name), replacing the property's running
    // animation. The task ends when the animation has reached its end, or when it is stopped or replaced.
    Async::Task<void> StartAnimation(std::string_view propertyName, const Vector3KeyFrameAnimation& animation);
    Async::Task<void> StartAnimation(std::string_view propertyName, const ScalarKeyFrameAnimation& animation);
    void StopAnimation(std::string_view propertyName);

private:
    friend class Compositor;

    Composition::Compositor& _compositor;
    Vector3 _offset;
    float _opacity = 1;
};

}  // namespace Platform::Composition
