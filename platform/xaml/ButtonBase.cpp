/*
 * Turns taps into clicks, lays out a button around its content and registers the button classes
 * for markup. A tap on an enabled button is marked handled and passed to OnClick, which raises the
 * event and then tries the command. Measuring adds the padding to the content's size, and
 * arranging centres the content by the size it asked for.
 */
#include "platform/xaml/ButtonBase.h"

#include <algorithm>

#include "platform/xaml/Button.h"
#include "platform/xaml/InputEventArgs.h"
#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Controls {

namespace Primitives {

ButtonBase::ButtonBase() {
    // A class handler: the button reacts to taps before the route goes on to its ancestors.
    AddHandler(
        TappedEvent(),
        [this](const IInspectable&, RoutedEventArgs& e) {
            // A disabled button leaves the tap unhandled, so the route can go on to its ancestors.
            if (!IsEnabled()) return;
            e.Handled(true);
            OnClick();
        },
        false);
}

const DependencyProperty& ButtonBase::CommandProperty() {
    static const auto& p = RegisterProperty<Mvvm::ICommand, ButtonBase>("Command", nullptr);
    return p;
}
const DependencyProperty& ButtonBase::CommandParameterProperty() {
    static const auto& p = RegisterProperty<IInspectable, ButtonBase>("CommandParameter", nullptr);
    return p;
}

Size ButtonBase::MeasureOverride(Size availableSize) {
    const double horizontal = Padding.Left + Padding.Right;
    const double vertical = Padding.Top + Padding.Bottom;
    Size content;
    if (const auto root = ContentRoot()) {
        // The room for the content never goes negative: a width of 10 less 16 of padding gives 0.
        root->Measure({std::max(0.0, availableSize.Width - horizontal), std::max(0.0, availableSize.Height - vertical)});
        content = root->DesiredSize();
    }
    // The height is at least 32. Content 14 high plus 11 of padding makes 25 and is raised to 32,
    // while content 30 high gives 41.
    return {content.Width + horizontal, std::max(32.0, content.Height + vertical)};
}

Size ButtonBase::ArrangeOverride(Size finalSize) {
    if (const auto root = ContentRoot()) {
        // Centred inside the padding, as the default look places a label.
        const Size want = root->DesiredSize();
        const double innerWidth = std::max(0.0, finalSize.Width - Padding.Left - Padding.Right);
        const double innerHeight = std::max(0.0, finalSize.Height - Padding.Top - Padding.Bottom);
        const double width = std::min(want.Width, innerWidth);
        const double height = std::min(want.Height, innerHeight);
        // For a final width of 100 and content 40 wide, the inner width is 84 and the left edge is
        // 8 + 22 = 30. Content that wants more than the inner size is cut to it.
        root->Arrange({Padding.Left + (innerWidth - width) / 2, Padding.Top + (innerHeight - height) / 2, width, height});
    }
    return finalSize;
}

void ButtonBase::OnClick() {
    RoutedEventArgs args;
    args.OriginalSource(AsInspectable());
    _click(AsInspectable(), args);
    // The command is read after the click handlers have run, so one that replaces or clears it
    // takes effect on this same click.
    if (const auto command = Command()) {
        // Read once, so that CanExecute and Execute get the same parameter.
        const auto parameter = CommandParameter();
        if (command->CanExecute(parameter.Any())) command->Execute(parameter.Any());
    }
}

}  // namespace Primitives

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

// Calling the accessors registers both properties now instead of at their first use.
void RegisterButtonBaseMarkup() {
    (void)Primitives::ButtonBase::CommandProperty();
    (void)Primitives::ButtonBase::CommandParameterProperty();
    RegisterType<Primitives::ButtonBase, ContentControl>("ButtonBase", "Content").events["Click"] = true;
    RegisterType<Button, Primitives::ButtonBase>("Button", "Content");
}

}  // namespace Platform::Xaml::Markup
