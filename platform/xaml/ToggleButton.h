/*
 * Declares a button whose optional bool state lives in a dependency property and changes through
 * the click override before the base handles it.
 */
#pragma once

#include <optional>

#include "platform/xaml/ButtonBase.h"

namespace Platform::Xaml::Controls::Primitives {

class ToggleButton : public ButtonBase {
public:
    static const DependencyProperty& IsCheckedProperty();
    // Absent: the third state.
    std::optional<bool> IsChecked() const;
    void IsChecked(std::optional<bool> value);

protected:
    void OnClick() override;
};
}  // namespace Platform::Xaml::Controls::Primitives
