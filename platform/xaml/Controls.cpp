#include "platform/xaml/Controls.h"

#include <algorithm>
#include <cmath>

namespace Platform::Xaml::Media {

const DependencyProperty& ImageBrush::ImageSourceProperty() {
    static const auto& p = DependencyProperty::Register("ImageSource", xaml_typename<Media::ImageSource>(), xaml_typename<ImageBrush>(),
                                                        PropertyMetadata(nullptr));
    return p;
}

}  // namespace Platform::Xaml::Media

namespace Platform::Xaml::Controls {

namespace {
template <class T, class Owner>
const DependencyProperty& Reg(const char* name, IInspectable defaultValue) {
    return DependencyProperty::Register(name, xaml_typename<T>(), xaml_typename<Owner>(), PropertyMetadata(std::move(defaultValue)));
}

std::size_t CodePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
}  // namespace

const DependencyProperty& TextBlock::TextProperty() {
    static const auto& p = Reg<std::string, TextBlock>("Text", box_value(std::string()));
    return p;
}
const DependencyProperty& TextBlock::FontSizeProperty() {
    static const auto& p = Reg<double, TextBlock>("FontSize", box_value(14.0));
    return p;
}

Size TextBlock::MeasureOverride(Size availableSize) {
    const double size = FontSize();
    const double width = static_cast<double>(CodePoints(Text())) * size * 0.5;
    return {std::isfinite(availableSize.Width) ? std::min(width, availableSize.Width) : width, std::ceil(size * 1.33)};
}

void TextBlock::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    FrameworkElement::OnPropertyChanged(e);
    if (&e.Property() == &TextProperty() || &e.Property() == &FontSizeProperty()) InvalidateMeasure();
}

const DependencyProperty& Image::SourceProperty() {
    static const auto& p = Reg<Media::ImageSource, Image>("Source", nullptr);
    return p;
}

namespace Primitives {

ButtonBase::ButtonBase() {
    // A class handler: the button reacts to taps before the route goes on to its ancestors.
    AddHandler(TappedEvent(), [this](const IInspectable&, RoutedEventArgs& e) {
        if (!IsEnabled()) return;
        e.Handled(true);
        OnClick();
    }, false);
}

const DependencyProperty& ButtonBase::CommandProperty() {
    static const auto& p = Reg<Mvvm::ICommand, ButtonBase>("Command", nullptr);
    return p;
}
const DependencyProperty& ButtonBase::CommandParameterProperty() {
    static const auto& p = Reg<IInspectable, ButtonBase>("CommandParameter", nullptr);
    return p;
}

void ButtonBase::OnClick() {
    RoutedEventArgs args;
    args.OriginalSource(AsInspectable());
    _click(AsInspectable(), args);
    if (const auto command = Command()) {
        const auto parameter = CommandParameter();
        if (command->CanExecute(parameter.Any())) command->Execute(parameter.Any());
    }
}

const DependencyProperty& ToggleButton::IsCheckedProperty() {
    static const auto& p = Reg<bool, ToggleButton>("IsChecked", box_value(false));
    return p;
}

std::optional<bool> ToggleButton::IsChecked() const {
    const auto value = GetValue(IsCheckedProperty());
    if (const bool* b = value.TryUnbox<bool>()) return *b;
    return std::nullopt;
}

void ToggleButton::IsChecked(std::optional<bool> value) {
    SetValue(IsCheckedProperty(), value ? box_value(*value) : IInspectable());
}

void ToggleButton::OnClick() {
    IsChecked(!IsChecked().value_or(false));
    ButtonBase::OnClick();
}

}  // namespace Primitives

const DependencyProperty& ProgressRing::IsActiveProperty() {
    static const auto& p = Reg<bool, ProgressRing>("IsActive", box_value(false));
    return p;
}

const DependencyProperty& SplitView::IsPaneOpenProperty() {
    static const auto& p = Reg<bool, SplitView>("IsPaneOpen", box_value(false));
    return p;
}
const DependencyProperty& SplitView::PaneProperty() {
    static const auto& p = Reg<UIElement, SplitView>("Pane", nullptr);
    return p;
}
const DependencyProperty& SplitView::ContentProperty() {
    static const auto& p = Reg<UIElement, SplitView>("Content", nullptr);
    return p;
}
const DependencyProperty& SplitView::OpenPaneLengthProperty() {
    static const auto& p = Reg<double, SplitView>("OpenPaneLength", box_value(320.0));
    return p;
}

void SplitView::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    Control::OnPropertyChanged(e);
    const auto* p = &e.Property();
    if (p == &PaneProperty() || p == &ContentProperty()) Rebuild();
    if (p == &IsPaneOpenProperty() || p == &OpenPaneLengthProperty()) {
        if (const auto pane = Pane()) pane->Visibility(IsPaneOpen() ? Xaml::Visibility::Visible : Xaml::Visibility::Collapsed);
        InvalidateMeasure();
    }
}

void SplitView::Rebuild() {
    ClearVisualChildren();
    if (auto content = Content()) AppendVisualChild(std::move(content));
    if (auto pane = Pane()) {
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
    if (const auto pane = Pane()) pane->Measure({OpenPaneLength(), availableSize.Height});
    return desired;
}

Size SplitView::ArrangeOverride(Size finalSize) {
    // The pane opens over the content.
    if (const auto content = Content()) content->Arrange({0, 0, finalSize.Width, finalSize.Height});
    if (const auto pane = Pane()) pane->Arrange({0, 0, std::min(OpenPaneLength(), finalSize.Width), finalSize.Height});
    return finalSize;
}

const DependencyProperty& AutoSuggestBox::TextProperty() {
    static const auto& p = Reg<std::string, AutoSuggestBox>("Text", box_value(std::string()));
    return p;
}
const DependencyProperty& AutoSuggestBox::PlaceholderTextProperty() {
    static const auto& p = Reg<std::string, AutoSuggestBox>("PlaceholderText", box_value(std::string()));
    return p;
}

void AutoSuggestBox::SetTextFromUser(const std::string& value) {
    _pendingReason = AutoSuggestionBoxTextChangeReason::UserInput;
    Text(value);
    _pendingReason = AutoSuggestionBoxTextChangeReason::ProgrammaticChange;
}

void AutoSuggestBox::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    ItemsControl::OnPropertyChanged(e);
    if (&e.Property() == &TextProperty()) _textChanged(AsInspectable(), AutoSuggestBoxTextChangedEventArgs(_pendingReason));
}

const DependencyProperty& PivotItem::HeaderProperty() {
    static const auto& p = Reg<IInspectable, PivotItem>("Header", nullptr);
    return p;
}

const DependencyProperty& Pivot::SelectedIndexProperty() {
    static const auto& p = Reg<std::int32_t, Pivot>("SelectedIndex", box_value(std::int32_t{0}));
    return p;
}

void Pivot::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    ItemsControl::OnPropertyChanged(e);
    if (&e.Property() == &SelectedIndexProperty()) {
        RoutedEventArgs args;
        _selectionChanged(AsInspectable(), args);
    }
}

}  // namespace Platform::Xaml::Controls
