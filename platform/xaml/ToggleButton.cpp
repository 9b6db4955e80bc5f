/*
 * Keeps the checked state in a dependency property and flips it on each click; an empty value
 * stands for the third state.
 */
#include "platform/xaml/ToggleButton.h"

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Controls::Primitives {

const DependencyProperty& ToggleButton::IsCheckedProperty() {
    static const auto& p = RegisterProperty<bool, ToggleButton>("IsChecked", box_value(false));
    return p;
}

std::optional<bool> ToggleButton::IsChecked() const {
    const auto value = GetValue(IsCheckedProperty());
    if (const bool* b = value.TryUnbox<bool>()) return *b;
    return std::nullopt;
}

void ToggleButton::IsChecked(std::optional<bool> value) {
    // An empty IInspectable is stored for the third state; the getter finds no bool in it and
    // returns nullopt.
    SetValue(IsCheckedProperty(), value ? box_value(*value) : IInspectable());
}

void ToggleButton::OnClick() {
    // Absent counts as false: false and absent become true, true becomes false. Flipping comes
    // first, so the base click already sees the new state.
    IsChecked(!IsChecked().value_or(false));
    ButtonBase::OnClick();
}

}  // namespace Platform::Xaml::Controls::Primitives

namespace Platform::Xaml::Markup {

using Controls::Primitives::ButtonBase;
using Controls::Primitives::ToggleButton;

void RegisterToggleButtonMarkup() {
    (void)ToggleButton::IsCheckedProperty();
    RegisterType<ToggleButton, ButtonBase>("ToggleButton", "Content");
}

}  // namespace Platform::Xaml::Markup
