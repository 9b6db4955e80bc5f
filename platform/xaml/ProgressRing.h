/*
 * Declares a control whose own state is a single IsActive flag, kept as a dependency property.
 */
#pragma once

#include "platform/xaml/Control.h"

namespace Platform::Xaml::Controls {

class ProgressRing : public Control {
public:
    static const DependencyProperty& IsActiveProperty();
    bool IsActive() const { return GetValueAs<bool>(IsActiveProperty()); }
    void IsActive(bool value) { SetValue(IsActiveProperty(), box_value(value)); }
};

}  // namespace Platform::Xaml::Controls
