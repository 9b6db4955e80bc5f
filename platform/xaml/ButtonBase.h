/*
 * Declares what buttons share: a click event, an optional command with its parameter, and content
 * laid out inside a fixed padding. The command and its parameter are dependency properties, while
 * click handlers sit in a private event that OnClick raises.
 */
#pragma once

#include <functional>
#include <memory>

#include "platform/mvvm/Event.h"
#include "platform/mvvm/ICommand.h"
#include "platform/xaml/Control.h"

namespace Platform::Xaml::Controls {

using ClickEventHandler = std::function<void(const IInspectable& sender, RoutedEventArgs& e)>;

namespace Primitives {
// Raises Click on a tap, then runs its command when the command can execute.
class ButtonBase : public ContentControl {
public:
    ButtonBase();
    static const DependencyProperty& CommandProperty();
    static const DependencyProperty& CommandParameterProperty();
    // Null when no command is set, because a null object unboxes to a null pointer.
    std::shared_ptr<Mvvm::ICommand> Command() const {
        return unbox_value<std::shared_ptr<Mvvm::ICommand>>(GetValue(CommandProperty()));
    }
    void Command(std::shared_ptr<Mvvm::ICommand> value) { SetValue(CommandProperty(), IInspectable(std::move(value))); }
    IInspectable CommandParameter() const { return GetValue(CommandParameterProperty()); }
    void CommandParameter(IInspectable value) { SetValue(CommandParameterProperty(), std::move(value)); }

    // The returned token is what the other overload needs to remove the handler.
    event_token Click(ClickEventHandler handler) { return _click.Add(std::move(handler)); }
    void Click(event_token token) { _click.Remove(token); }

    // The space between the chrome's edge and the content.
    static constexpr Thickness Padding{8, 5, 8, 6};

protected:
    // An override must call this one to keep Click and the command working, since the event is
    // private to this class.
    virtual void OnClick();
    bool PresentsTextContent() const override { return true; }
    Size MeasureOverride(Size availableSize) override;
    Size ArrangeOverride(Size finalSize) override;

private:
    Mvvm::Event<const IInspectable&, RoutedEventArgs&> _click;
};
}  // namespace Primitives

}  // namespace Platform::Xaml::Controls
