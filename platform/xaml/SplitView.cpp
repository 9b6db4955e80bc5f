/*
 * Lays a pane over the content, both held in dependency properties. A change of either one
 * rebuilds the visual children, while a change of the open flag or pane length updates the pane's
 * visibility and asks for a new measure. Layout takes its desired size from the content alone, so
 * opening the pane does not push the content aside.
 */
#include "platform/xaml/SplitView.h"

#include <algorithm>

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Controls {

const DependencyProperty& SplitView::IsPaneOpenProperty() {
    static const auto& p = RegisterProperty<bool, SplitView>("IsPaneOpen", box_value(false));
    return p;
}
const DependencyProperty& SplitView::PaneProperty() {
    static const auto& p = RegisterProperty<UIElement, SplitView>("Pane", nullptr);
    return p;
}
const DependencyProperty& SplitView::ContentProperty() {
    static const auto& p = RegisterProperty<UIElement, SplitView>("Content", nullptr);
    return p;
}
const DependencyProperty& SplitView::OpenPaneLengthProperty() {
    static const auto& p = RegisterProperty<double, SplitView>("OpenPaneLength", box_value(320.0));
    return p;
}

void SplitView::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    Control::OnPropertyChanged(e);
    // Properties are compared by address, which works because each accessor returns the same
    // static reference every time.
    const auto* p = &e.Property();
    if (p == &PaneProperty() || p == &ContentProperty()) Rebuild();
    if (p == &IsPaneOpenProperty() || p == &OpenPaneLengthProperty()) {
        if (const auto pane = Pane()) pane->Visibility(IsPaneOpen() ? Xaml::Visibility::Visible : Xaml::Visibility::Collapsed);
        InvalidateMeasure();
    }
}

// The content is appended before the pane, so the pane follows it among the visual children.
void SplitView::Rebuild() {
    ClearVisualChildren();
    if (auto content = Content()) AppendVisualChild(std::move(content));
    if (auto pane = Pane()) {
        // A pane set while IsPaneOpen stays unchanged gets no notice of that flag, so its
        // visibility has to be set here.
        pane->Visibility(IsPaneOpen() ? Xaml::Visibility::Visible : Xaml::Visibility::Collapsed);
        AppendVisualChild(std::move(pane));
    }
}

Size SplitView::MeasureOverride(Size availableSize) {
    Size desired;
    if (const auto content = Content()) {
        content->Measure(availableSize);
        desired = content->DesiredSize();
    }
    // The pane is measured but left out of the result: content 200 wide with a 320 pane still asks
    // for 200.
    if (const auto pane = Pane()) pane->Measure({OpenPaneLength(), availableSize.Height});
    return desired;
}

Size SplitView::ArrangeOverride(Size finalSize) {
    // The pane opens over the content.
    if (const auto content = Content()) content->Arrange({0, 0, finalSize.Width, finalSize.Height});
    // In a control 250 wide, a 320 pane is cut to 250.
    if (const auto pane = Pane()) pane->Arrange({0, 0, std::min(OpenPaneLength(), finalSize.Width), finalSize.Height});
    return finalSize;
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

void RegisterSplitViewMarkup() {
    (void)SplitView::IsPaneOpenProperty();
    (void)SplitView::PaneProperty();
    (void)SplitView::ContentProperty();
    (void)SplitView::OpenPaneLengthProperty();
    RegisterType<SplitView, Control>("SplitView", "Content");
}

}  // namespace Platform::Xaml::Markup
