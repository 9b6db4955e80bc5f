/*
 * Subscribes to pointer presses on a target element, remembers the device type of the latest press
 * and activates when it matches the wanted type.
 */
#include "utility/triggers/InputTypeTrigger.h"

#include "platform/core/Exceptions.h"
#include "platform/xaml/UIElement.h"

namespace Halvo::CustomTriggers {

using namespace Platform::Xaml;

void InputTypeTrigger::TargetElement(std::shared_ptr<FrameworkElement> value) {
    _targetElement = value;
    if (!value) throw Platform::ArgumentNullException("value");
    // shared_from_this needs the trigger to be owned by a shared_ptr already. The weak capture
    // keeps the element's handler from prolonging the trigger's life.
    std::weak_ptr<InputTypeTrigger> weak = std::static_pointer_cast<InputTypeTrigger>(shared_from_this());
    value->AddHandler(
        UIElement::PointerPressedEvent(),
        [weak](const IInspectable& sender, RoutedEventArgs& e) {
            auto* pointer = dynamic_cast<Input::PointerRoutedEventArgs*>(&e);
            if (const auto self = weak.lock(); self && pointer) self->_targetElement_PointerPressed(sender, *pointer);
        },
        true);
}

void InputTypeTrigger::_targetElement_PointerPressed(const IInspectable&, Input::PointerRoutedEventArgs& e) {
    _lastPointerType = e.Pointer().PointerDeviceType();
    SetActive(_lastPointerType == _pointerType);
}

// Before any press the last type is Touch, so a wanted type of Touch activates here.
void InputTypeTrigger::UpdateTrigger() { SetActive(_pointerType == _lastPointerType); }

}  // namespace Halvo::CustomTriggers
