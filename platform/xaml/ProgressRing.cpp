/*
 * Registers the ring's IsActive flag, false by default, and its markup name; calling the getter
 * during markup registration ensures the property is registered by then.
 */
#include "platform/xaml/ProgressRing.h"

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Controls {

const DependencyProperty& ProgressRing::IsActiveProperty() {
    static const auto& p = RegisterProperty<bool, ProgressRing>("IsActive", box_value(false));
    return p;
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

void RegisterProgressRingMarkup() {
    (void)ProgressRing::IsActiveProperty();
    RegisterType<ProgressRing, Control>("ProgressRing");
}

}  // namespace Platform::Xaml::Markup
