#pragma once

#include <memory>
#include <string_view>

#include "platform/async/Task.h"
#include "platform/composition/ExpressionAnimation.h"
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
    // Setting a value stops the property's running animations (of the whole offset and of its components).
    void Offset(Vector3 value);
    float Opacity() const { return _opacity; }
    void Opacity(float value);

    // Animates "Offset" (vectors), "Offset.X", "Offset.Y", "Offset.Z" or "Opacity" (scalars and expressions),
    // letter case aside; ArgumentException for any other name or a value of the other kind. A new animation
    // replaces the property's running one, and one of the whole offset those of its components and back.
    // The task ends when the animation has reached its end, or when it is stopped or replaced; an expression
    // runs until then. An expression that cannot be evaluated fails here with ArgumentException.
    Async::Task<void> StartAnimation(std::string_view propertyName, const Vector3KeyFrameAnimation& animation);
    Async::Task<void> StartAnimation(std::string_view propertyName, const ScalarKeyFrameAnimation& animation);
    Async::Task<void> StartAnimation(std::string_view propertyName, const ExpressionAnimation& animation);
    void StopAnimation(std::string_view propertyName);

private:
    friend class Compositor;

    Composition::Compositor& _compositor;
    Vector3 _offset;
    float _opacity = 1;
};

}  // namespace Platform::Composition
