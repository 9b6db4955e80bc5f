#pragma once

// The simple controls: text, buttons, progress ring, picture, split view, suggest box and pivot.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mvvm/Event.h"
#include "platform/mvvm/ICommand.h"
#include "platform/xaml/Control.h"
#include "platform/xaml/ItemsControl.h"

namespace Platform::Xaml::Media {

class ImageSource : public DependencyObject {
public:
    explicit ImageSource(std::string uriSource = {}) : _uriSource(std::move(uriSource)) {}
    const std::string& UriSource() const { return _uriSource; }

private:
    std::string _uriSource;
};

class Brush : public DependencyObject {};

class ImageBrush : public Brush {
public:
    static const DependencyProperty& ImageSourceProperty();
    std::shared_ptr<Media::ImageSource> ImageSource() const {
        return unbox_value<std::shared_ptr<Media::ImageSource>>(GetValue(ImageSourceProperty()));
    }
    void ImageSource(std::shared_ptr<Media::ImageSource> value) { SetValue(ImageSourceProperty(), IInspectable(std::move(value))); }
};

}  // namespace Platform::Xaml::Media

namespace Platform::Xaml::Controls {

// One line of text, measured by the installed text measurer, or estimated from its length without one.
class TextBlock : public FrameworkElement {
public:
    static const DependencyProperty& TextProperty();
    static const DependencyProperty& FontSizeProperty();
    std::string Text() const { return GetValueAs<std::string>(TextProperty()); }
    void Text(const std::string& value) { SetValue(TextProperty(), box_value(value)); }
    double FontSize() const { return GetValueAs<double>(FontSizeProperty()); }
    void FontSize(double value) { SetValue(FontSizeProperty(), box_value(value)); }

protected:
    Size MeasureOverride(Size availableSize) override;
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;
};

class Image : public FrameworkElement {
public:
    static const DependencyProperty& SourceProperty();
    std::shared_ptr<Media::ImageSource> Source() const { return unbox_value<std::shared_ptr<Media::ImageSource>>(GetValue(SourceProperty())); }
    void Source(std::shared_ptr<Media::ImageSource> value) { SetValue(SourceProperty(), IInspectable(std::move(value))); }
};

using ClickEventHandler = std::function<void(const IInspectable& sender, RoutedEventArgs& e)>;

namespace Primitives {
// Raises Click on a tap, then runs its command when the command can execute.
class ButtonBase : public ContentControl {
public:
    ButtonBase();
    static const DependencyProperty& CommandProperty();
    static const DependencyProperty& CommandParameterProperty();
    std::shared_ptr<Mvvm::ICommand> Command() const { return unbox_value<std::shared_ptr<Mvvm::ICommand>>(GetValue(CommandProperty())); }
    void Command(std::shared_ptr<Mvvm::ICommand> value) { SetValue(CommandProperty(), IInspectable(std::move(value))); }
    IInspectable CommandParameter() const { return GetValue(CommandParameterProperty()); }
    void CommandParameter(IInspectable value) { SetValue(CommandParameterProperty(), std::move(value)); }

    event_token Click(ClickEventHandler handler) { return _click.Add(std::move(handler)); }
    void Click(event_token token) { _click.Remove(token); }

    // The space between the chrome's edge and the content.
    static constexpr Thickness Padding{8, 5, 8, 6};

protected:
    virtual void OnClick();
    bool PresentsTextContent() const override { return true; }
    Size MeasureOverride(Size availableSize) override;
    Size ArrangeOverride(Size finalSize) override;

private:
    Mvvm::Event<const IInspectable&, RoutedEventArgs&> _click;
};

class ToggleButton : public ButtonBase {
public:
    static const DependencyProperty& IsCheckedProperty();
    // Absent: the third state.
    std::optional<bool> IsChecked() const;
    void IsChecked(std::optional<bool> value);

protected:
    void OnClick() override;
};
}  // namespace Primitives

class Button : public Primitives::ButtonBase {};

class ProgressRing : public Control {
public:
    static const DependencyProperty& IsActiveProperty();
    bool IsActive() const { return GetValueAs<bool>(IsActiveProperty()); }
    void IsActive(bool value) { SetValue(IsActiveProperty(), box_value(value)); }
};

// A pane beside (or over) the content; the pane shows only while open.
class SplitView : public Control {
public:
    static const DependencyProperty& IsPaneOpenProperty();
    static const DependencyProperty& PaneProperty();
    static const DependencyProperty& ContentProperty();
    static const DependencyProperty& OpenPaneLengthProperty();
    bool IsPaneOpen() const { return GetValueAs<bool>(IsPaneOpenProperty()); }
    void IsPaneOpen(bool value) { SetValue(IsPaneOpenProperty(), box_value(value)); }
    std::shared_ptr<UIElement> Pane() const { return unbox_value<std::shared_ptr<UIElement>>(GetValue(PaneProperty())); }
    void Pane(std::shared_ptr<UIElement> value) { SetValue(PaneProperty(), IInspectable(std::move(value))); }
    std::shared_ptr<UIElement> Content() const { return unbox_value<std::shared_ptr<UIElement>>(GetValue(ContentProperty())); }
    void Content(std::shared_ptr<UIElement> value) { SetValue(ContentProperty(), IInspectable(std::move(value))); }
    double OpenPaneLength() const { return GetValueAs<double>(OpenPaneLengthProperty()); }
    void OpenPaneLength(double value) { SetValue(OpenPaneLengthProperty(), box_value(value)); }

protected:
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;
    Size MeasureOverride(Size availableSize) override;
    Size ArrangeOverride(Size finalSize) override;

private:
    void Rebuild();
};

enum class AutoSuggestionBoxTextChangeReason { UserInput = 0, ProgrammaticChange = 1, SuggestionChosen = 2 };

class AutoSuggestBoxTextChangedEventArgs {
public:
    explicit AutoSuggestBoxTextChangedEventArgs(AutoSuggestionBoxTextChangeReason reason) : _reason(reason) {}
    AutoSuggestionBoxTextChangeReason Reason() const { return _reason; }

private:
    AutoSuggestionBoxTextChangeReason _reason;
};

using AutoSuggestBoxTextChangedHandler = std::function<void(const IInspectable& sender, const AutoSuggestBoxTextChangedEventArgs& e)>;

// The text field of a suggest box: its text, a caret between code points and the user's edits at the caret.
class AutoSuggestBox : public ItemsControl {
public:
    static constexpr double FieldHeight = 32;

    static const DependencyProperty& TextProperty();
    static const DependencyProperty& PlaceholderTextProperty();
    std::string Text() const { return GetValueAs<std::string>(TextProperty()); }
    // A change from code: TextChanged reports ProgrammaticChange.
    void Text(const std::string& value) { SetValue(TextProperty(), box_value(value)); }
    std::string PlaceholderText() const { return GetValueAs<std::string>(PlaceholderTextProperty()); }
    void PlaceholderText(const std::string& value) { SetValue(PlaceholderTextProperty(), box_value(value)); }

    event_token TextChanged(AutoSuggestBoxTextChangedHandler handler) { return _textChanged.Add(std::move(handler)); }
    void TextChanged(event_token token) { _textChanged.Remove(token); }

    // What typing does: the new text, reported as user input; the caret goes to its end.
    void SetTextFromUser(const std::string& value);

    // In code points from the start; a change of the text from code puts it at the end.
    std::size_t CaretIndex() const { return _caret; }
    void CaretIndex(std::size_t value);
    // The user's edits at the caret, each reported as user input when it changes the text.
    void InsertText(const std::string& text);
    void DeleteBackward();
    void DeleteForward();
    // The text before the caret, for a painter placing it.
    std::string TextBeforeCaret() const;

protected:
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;
    Size MeasureOverride(Size availableSize) override;

private:
    std::size_t _caret = 0;
    AutoSuggestionBoxTextChangeReason _pendingReason = AutoSuggestionBoxTextChangeReason::ProgrammaticChange;
    Mvvm::Event<const IInspectable&, const AutoSuggestBoxTextChangedEventArgs&> _textChanged;
};

class PivotItem : public ContentControl {
public:
    static const DependencyProperty& HeaderProperty();
    IInspectable Header() const { return GetValue(HeaderProperty()); }
    void Header(IInspectable value) { SetValue(HeaderProperty(), std::move(value)); }
};

using SelectionChangedHandler = std::function<void(const IInspectable& sender, RoutedEventArgs& e)>;

// Tabs: one item shown at a time, chosen by SelectedIndex (-1 without items). The headers stand in a strip
// along the top, left to right; a tap on one selects it, and Left/Right move the selection.
class Pivot : public ItemsControl {
public:
    Pivot();
    static constexpr double HeaderFontSize = 16;
    static constexpr double HeaderPadding = 12;
    static constexpr double HeaderStripHeight = 40;

    static const DependencyProperty& SelectedIndexProperty();
    std::int32_t SelectedIndex() const { return GetValueAs<std::int32_t>(SelectedIndexProperty()); }
    void SelectedIndex(std::int32_t value) { SetValue(SelectedIndexProperty(), box_value(value)); }
    event_token SelectionChanged(SelectionChangedHandler handler) { return _selectionChanged.Add(std::move(handler)); }
    void SelectionChanged(event_token token) { _selectionChanged.Remove(token); }

    // The header text of each item, and where each header stands in the pivot's own coordinates.
    std::string HeaderText(std::size_t index) const;
    std::vector<Rect> HeaderRects() const;
    // The header under a point in the pivot's coordinates, or -1.
    std::int32_t HeaderIndexAt(Point position) const;

protected:
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;
    Size MeasureOverride(Size availableSize) override;

private:
    Mvvm::Event<const IInspectable&, RoutedEventArgs&> _selectionChanged;
};

}  // namespace Platform::Xaml::Controls
