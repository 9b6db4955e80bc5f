#pragma once

#include <memory>

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/InputEventArgs.h"
#include "platform/xaml/VisualState.h"

namespace Halvo::CustomTriggers {

// Active while the last pointer pressed on a target was of the given kind. Presses that other handlers
// marked as handled count too; every element ever set as the target stays subscribed.
class InputTypeTrigger : public Platform::Xaml::StateTriggerBase {
public:
    InputTypeTrigger() = default;

    std::shared_ptr<Platform::Xaml::FrameworkElement> TargetElement() const { return _targetElement.lock(); }
    // ArgumentNullException for null, after storing it: there is nothing to subscribe to.
    void TargetElement(std::shared_ptr<Platform::Xaml::FrameworkElement> value);
    Platform::Devices::Input::PointerDeviceType PointerType() const { return _pointerType; }
    // Stores only; the next press or UpdateTrigger evaluates.
    void PointerType(Platform::Devices::Input::PointerDeviceType value) { _pointerType = value; }

    void UpdateTrigger();

private:
    void _targetElement_PointerPressed(const Platform::Xaml::IInspectable& sender,
                                       Platform::Xaml::Input::PointerRoutedEventArgs& e);

    // Weak: the target is usually the element whose visual states hold this trigger.
    std::weak_ptr<Platform::Xaml::FrameworkElement> _targetElement;
    Platform::Devices::Input::PointerDeviceType _pointerType = Platform::Devices::Input::PointerDeviceType::Touch;
    Platform::Devices::Input::PointerDeviceType _lastPointerType = Platform::Devices::Input::PointerDeviceType::Touch;
};

}  // namespace Halvo::CustomTriggers
