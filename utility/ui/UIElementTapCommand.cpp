/*
 * Connects an element's Tapped event to a command stored on that element. A change of the attached
 * property subscribes the shared handler, which reads the command back from the sender at each
 * tap, so the command that runs is the one set at that moment.
 */
#include "utility/ui/UIElementTapCommand.h"

namespace Halvo::Utils::Framework {

using namespace Platform::Xaml;

const DependencyProperty& UIElementTapCommand::ItemTapCommandProperty() {
    static const auto& p = DependencyProperty::RegisterAttached(
        "ItemTapCommand", xaml_typename<Platform::Mvvm::ICommand>(), xaml_typename<UIElementTapCommand>(),
        PropertyMetadata(nullptr, &UIElementTapCommand::OnTappedCommandPropertyChanged));
    return p;
}

std::shared_ptr<Platform::Mvvm::ICommand> UIElementTapCommand::GetItemTapCommand(const DependencyObject& obj) {
    return unbox_value<std::shared_ptr<Platform::Mvvm::ICommand>>(obj.GetValue(ItemTapCommandProperty()));
}

void UIElementTapCommand::SetItemTapCommand(DependencyObject& obj, std::shared_ptr<Platform::Mvvm::ICommand> value) {
    obj.SetValue(ItemTapCommandProperty(), IInspectable(std::move(value)));
}

void UIElementTapCommand::OnTappedCommandPropertyChanged(DependencyObject& d, const DependencyPropertyChangedEventArgs&) {
    // Added on every change and never removed: an element whose command changed twice runs it twice per tap.
    if (auto* element = dynamic_cast<UIElement*>(&d)) element->Tapped(&UIElementTapCommand::Control_ItemTap);
}

void UIElementTapCommand::Control_ItemTap(const IInspectable& sender, Input::TappedRoutedEventArgs& e) {
    // Set before the command is looked up, so a tap counts as handled even when the command has
    // been cleared. With commands on both an element and its parent, a tap on the inner one runs
    // only the inner command.
    e.Handled(true);
    if (const auto element = sender.try_as<UIElement>()) {
        if (const auto command = GetItemTapCommand(*element)) command->Execute(sender.Any());
    }
}

}  // namespace Halvo::Utils::Framework
