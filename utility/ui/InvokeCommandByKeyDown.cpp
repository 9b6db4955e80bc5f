/*
 * Connects a key event to a command: the two dependency properties hold the command and the key,
 * and Execute compares the key of the incoming event with the stored one. On a match it runs the
 * command and marks the event as handled through the pointer it was given.
 */
#include "utility/ui/InvokeCommandByKeyDown.h"

namespace Halvo::Utils::Framework {

using namespace Platform::Xaml;
using Platform::System::VirtualKey;

const DependencyProperty& InvokeCommandByKeyDown::CommandProperty() {
    // The function-local static registers the property on first use, and later calls return the
    // same reference.
    static const auto& p = DependencyProperty::Register("Command", xaml_typename<Platform::Mvvm::ICommand>(),
                                                        xaml_typename<InvokeCommandByKeyDown>(), PropertyMetadata(nullptr));
    return p;
}

const DependencyProperty& InvokeCommandByKeyDown::PressedKeyProperty() {
    static const auto& p =
        DependencyProperty::Register("PressedKey", xaml_typename<VirtualKey>(), xaml_typename<InvokeCommandByKeyDown>(),
                                     PropertyMetadata(box_value(VirtualKey::None)));
    return p;
}

std::shared_ptr<Platform::Mvvm::ICommand> InvokeCommandByKeyDown::Command() const {
    return unbox_value<std::shared_ptr<Platform::Mvvm::ICommand>>(GetValue(CommandProperty()));
}

void InvokeCommandByKeyDown::Command(std::shared_ptr<Platform::Mvvm::ICommand> value) {
    // Stored as a shared_ptr to ICommand, exactly the type the getter unboxes; the two must change
    // together.
    SetValue(CommandProperty(), IInspectable(std::move(value)));
}

VirtualKey InvokeCommandByKeyDown::PressedKey() const { return unbox_value<VirtualKey>(GetValue(PressedKeyProperty())); }

void InvokeCommandByKeyDown::PressedKey(VirtualKey value) { SetValue(PressedKeyProperty(), box_value(value)); }

IInspectable InvokeCommandByKeyDown::Execute(const IInspectable& sender, const IInspectable& parameter) {
    const auto command = Command();
    if (!command) return nullptr;
    // The parameter holds a pointer, so unboxing yields a pointer to a pointer, and both levels
    // are tested before the key is read. A different key leaves the event unhandled for other
    // listeners.
    if (auto* const* routed = parameter.TryUnbox<Input::KeyRoutedEventArgs*>();
        routed && *routed && (*routed)->Key() == PressedKey()) {
        // Handled is set after the command returns, so a command that throws leaves the event
        // unmarked.
        command->Execute(sender.Any());
        (*routed)->Handled(true);
    } else if (auto* const* core = parameter.TryUnbox<Platform::UI::Core::KeyEventArgs*>();
               core && *core && (*core)->VirtualKey() == PressedKey()) {
        command->Execute(sender.Any());
        (*core)->Handled(true);
    }
    return nullptr;
}

}  // namespace Halvo::Utils::Framework
