/*
 * Implements a text field whose text is a dependency property and whose caret counts code points,
 * while the string is edited in UTF-8 bytes. Each edit builds a new string and hands it to
 * SetTextFromUser, which marks the change as the user's. The property change then moves the caret
 * to the end and raises TextChanged, after which the edit sets the caret it worked out beforehand.
 */
#include "platform/xaml/AutoSuggestBox.h"

#include <algorithm>
#include <cmath>

#include "platform/xaml/MarkupRegistration.h"
#include "platform/xaml/RenderInvalidation.h"
#include "platform/xaml/TextMeasurer.h"

namespace Platform::Xaml::Controls {

const DependencyProperty& AutoSuggestBox::TextProperty() {
    static const auto& p = RegisterProperty<std::string, AutoSuggestBox>("Text", box_value(std::string()));
    return p;
}
const DependencyProperty& AutoSuggestBox::PlaceholderTextProperty() {
    static const auto& p = RegisterProperty<std::string, AutoSuggestBox>("PlaceholderText", box_value(std::string()));
    return p;
}

namespace {
// The byte offset of a code point index, at most the text's end.
std::size_t ByteOffset(const std::string& text, std::size_t codePoints) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point and are not counted. In "aéb", four
        // bytes long, index 2 passes "a" and both bytes of "é" and returns offset 3.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen++ == codePoints) return i;
    }
    return text.size();
}
}  // namespace

void AutoSuggestBox::SetTextFromUser(const std::string& value) {
    // OnPropertyChanged reads the reason while Text runs, so it is set before the call and put
    // back after it. Left in place, it would make later changes from code look like typing.
    _pendingReason = AutoSuggestionBoxTextChangeReason::UserInput;
    Text(value);
    _pendingReason = AutoSuggestionBoxTextChangeReason::ProgrammaticChange;
}

void AutoSuggestBox::CaretIndex(std::size_t value) {
    // An index past the end becomes the end: 9 in a text of five code points gives 5.
    const std::size_t clamped = std::min(value, Media::CodePointCount(Text()));
    if (clamped == _caret) return;
    _caret = clamped;
    RenderInvalidation::Invalidate();
}

void AutoSuggestBox::InsertText(const std::string& text) {
    if (text.empty()) return;
    std::string current = Text();
    const std::size_t at = ByteOffset(current, _caret);
    current.insert(at, text);
    const std::size_t caret = _caret + Media::CodePointCount(text);
    SetTextFromUser(current);
    // Set after the text, because the property change has just put the caret at the end. Inserting
    // "xy" at 1 in "abc" gives "axybc" and caret 3.
    _caret = std::min(caret, Media::CodePointCount(current));
}

void AutoSuggestBox::DeleteBackward() {
    if (_caret == 0) return;
    std::string current = Text();
    // Both ends are code point borders, so a character of several bytes goes as a whole. With the
    // caret at 2 in "aé", bytes 1 and 2 are erased and the caret becomes 1.
    const std::size_t from = ByteOffset(current, _caret - 1);
    const std::size_t to = ByteOffset(current, _caret);
    current.erase(from, to - from);
    const std::size_t caret = _caret - 1;
    SetTextFromUser(current);
    _caret = caret;
}

void AutoSuggestBox::DeleteForward() {
    std::string current = Text();
    const std::size_t from = ByteOffset(current, _caret);
    // The caret is at the end, so there is no code point after it to remove.
    if (from >= current.size()) return;
    const std::size_t to = ByteOffset(current, _caret + 1);
    current.erase(from, to - from);
    const std::size_t caret = _caret;
    SetTextFromUser(current);
    _caret = caret;
}

std::string AutoSuggestBox::TextBeforeCaret() const {
    const std::string text = Text();
    return text.substr(0, ByteOffset(text, _caret));
}

void AutoSuggestBox::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    ItemsControl::OnPropertyChanged(e);
    // Properties are told apart by address, which works because each accessor hands out the same
    // static reference.
    if (&e.Property() == &TextProperty()) {
        // The caret moves before the event is raised, so handlers never see a position left over
        // from the old text.
        _caret = Media::CodePointCount(Text());
        _textChanged(AsInspectable(), AutoSuggestBoxTextChangedEventArgs(_pendingReason));
    }
}

Size AutoSuggestBox::MeasureOverride(Size availableSize) {
    ItemsControl::MeasureOverride(availableSize);
    // An unbounded width offers nothing to fill, so 200 stands in. The height is 32 or less: 20
    // available gives 20.
    const double width = std::isfinite(availableSize.Width) ? availableSize.Width : 200.0;
    return {width, std::min(FieldHeight, std::isfinite(availableSize.Height) ? availableSize.Height : FieldHeight)};
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

// The accessors register their property on the first call, so calling them here does that before
// any box exists.
void RegisterAutoSuggestBoxMarkup() {
    (void)AutoSuggestBox::TextProperty();
    (void)AutoSuggestBox::PlaceholderTextProperty();
    RegisterType<AutoSuggestBox, ItemsControl>("AutoSuggestBox").events["TextChanged"] = true;
}

}  // namespace Platform::Xaml::Markup
