#pragma once

#include <memory>

#include "platform/mvvm/ICommand.h"
#include "platform/xaml/DependencyObject.h"
#include "platform/xaml/InputEventArgs.h"
#include "platform/xaml/Interactivity.h"

namespace Halvo::Utils::Framework {

// A behaviour action that runs its command with the sender when the triggering key event carries its key.
// The event argument arrives as an object holding a pointer to the argument (KeyRoutedEventArgs* or the core
// window's KeyEventArgs*), so that Handled reaches the raiser.
class InvokeCommandByKeyDown : public Platform::Xaml::DependencyObject, public Platform::Xaml::Interactivity::IAction {
public:
    InvokeCommandByKeyDown() = default;

    static const Platform::Xaml::DependencyProperty& CommandProperty();
    static const Platform::Xaml::DependencyProperty& PressedKeyProperty();

    std::shared_ptr<Platform::Mvvm::ICommand> Command() const;
    void Command(std::shared_ptr<Platform::Mvvm::ICommand> value);
    Platform::System::VirtualKey PressedKey() const;
    void PressedKey(Platform::System::VirtualKey value);

    // Always null. Without a command nothing runs and the event is left as it was.
    Platform::Xaml::IInspectable Execute(const Platform::Xaml::IInspectable& sender,
                                         const Platform::Xaml::IInspectable& parameter) override;
};

}  // namespace Halvo::Utils::Framework
