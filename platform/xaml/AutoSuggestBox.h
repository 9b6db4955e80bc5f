#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/mvvm/Event.h"
#include "platform/xaml/ItemsControl.h"

namespace Platform::Xaml::Controls {

enum class AutoSuggestionBoxTextChangeReason { UserInput = 0, ProgrammaticChange = 1, SuggestionChosen = 2 };

class AutoSuggestBoxTextChangedEventArgs {
public:
    explicit AutoSuggestBoxTextChangedEventArgs(AutoSuggestionBoxTextChangeReason reason) : _reason(reason) {}
    AutoSuggestionBoxTextChangeReason Reason() const { return _reason; }

private:
    AutoSuggestionBoxTextChangeReason _reason;
};

using AutoSuggestBoxTextChangedHandler =
    std::function<void(const IInspectable& sender, const AutoSuggestBoxTextChangedEventArgs& e)>;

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

}  // namespace Platform::Xaml::Controls
