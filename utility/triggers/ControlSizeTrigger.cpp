#include "utility/triggers/ControlSizeTrigger.h"

#include "platform/core/Exceptions.h"

namespace Halvo::CustomTriggers {

using namespace Platform::Xaml;

void ControlSizeTrigger::TargetElement(std::shared_ptr<FrameworkElement> value) {
    _targetElement = value;
    if (!value) throw Platform::ArgumentNullException("value");
    // Weak: the element must not keep its own page's trigger alive.
    std::weak_ptr<ControlSizeTrigger> weak = std::static_pointer_cast<ControlSizeTrigger>(shared_from_this());
    value->SizeChanged([weak](const IInspectable& sender, SizeChangedEventArgs& e) {
        if (const auto self = weak.lock()) self->_targetElement_SizeChanged(sender, e);
    });
}

void ControlSizeTrigger::_targetElement_SizeChanged(const IInspectable&, SizeChangedEventArgs& e) {
    _currentHeight = e.NewSize().Height;
    _currentWidth = e.NewSize().Width;
    UpdateTrigger();
}

void ControlSizeTrigger::UpdateTrigger() {
    // Written as "not positive" so that a minimum that is not a number asks for nothing.
    const bool heightAsked = _minHeight > 0;
    const bool widthAsked = _minWidth > 0;
    SetActive(!_targetElement.expired() && (widthAsked || heightAsked) && (!heightAsked || _currentHeight >= _minHeight) &&
              (!widthAsked || _currentWidth >= _minWidth));
}

}  // namespace Halvo::CustomTriggers
