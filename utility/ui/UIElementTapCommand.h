/*
 * Declares an attached property that holds a command for an element and the static handlers that
 * run it on a tap; the class keeps no state of its own.
 */
#pragma once

#include <memory>

#include "platform/mvvm/ICommand.h"
#include "platform/xaml/UIElement.h"

namespace Halvo::Utils::Framework {

// Runs a command with the element as parameter when the element is tapped.
class UIElementTapCommand {
public:
    UIElementTapCommand() = default;

    // A function rather than a static field, so the property is registered on first use, whatever
    // the order in which the program's statics are initialised.
    static const Platform::Xaml::DependencyProperty& ItemTapCommandProperty();
    static std::shared_ptr<Platform::Mvvm::ICommand> GetItemTapCommand(const Platform::Xaml::DependencyObject& obj);
    static void SetItemTapCommand(Platform::Xaml::DependencyObject& obj, std::shared_ptr<Platform::Mvvm::ICommand> value);

private:
    static void OnTappedCommandPropertyChanged(Platform::Xaml::DependencyObject& d,
                                               const Platform::Xaml::DependencyPropertyChangedEventArgs& e);
    static void Control_ItemTap(const Platform::Xaml::IInspectable& sender, Platform::Xaml::Input::TappedRoutedEventArgs& e);
};

}  // namespace Halvo::Utils::Framework
