#pragma once

#include <memory>

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/VisualState.h"

namespace Halvo::CustomTriggers {

// Active while the target's last reported size reaches the positive minimums. Only a size change of a
// subscribed element evaluates; every element ever set as the target stays subscribed.
class ControlSizeTrigger : public Platform::Xaml::StateTriggerBase {
public:
    ControlSizeTrigger() : _minWidth(-1) {}

    double MinHeight() const { return _minHeight; }
    void MinHeight(double value) { _minHeight = value; }
    double MinWidth() const { return _minWidth; }
    void MinWidth(double value) { _minWidth = value; }
    std::shared_ptr<Platform::Xaml::FrameworkElement> TargetElement() const { return _targetElement.lock(); }
    // ArgumentNullException for null, after storing it: there is nothing to subscribe to.
    void TargetElement(std::shared_ptr<Platform::Xaml::FrameworkElement> value);

private:
    void UpdateTrigger();
    void _targetElement_SizeChanged(const Platform::Xaml::IInspectable& sender, Platform::Xaml::SizeChangedEventArgs& e);

    double _minHeight = 0;
    double _minWidth;
    // Weak: the target is usually the element whose visual states hold this trigger.
    std::weak_ptr<Platform::Xaml::FrameworkElement> _targetElement;
    double _currentHeight = 0;
    double _currentWidth = 0;
};

}  // namespace Halvo::CustomTriggers
