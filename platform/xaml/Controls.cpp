/*
 * Gives the simple controls their properties, their layout and their response to input. Taps, keys
 * and edits mostly end in setting a dependency property, and the OnPropertyChanged overrides do
 * the rest: ask for a new measure, rebuild the children or raise the control's event. Text lengths
 * and caret positions count UTF-8 code points, while the strings themselves are cut and joined at
 * byte offsets, so the two are converted wherever they meet.
 */
#include "platform/xaml/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/xaml/InputEventArgs.h"
#include "platform/xaml/RenderInvalidation.h"
#include "platform/xaml/TextMeasurer.h"

namespace Platform::Xaml::Media {

const DependencyProperty& ImageBrush::ImageSourceProperty() {
    static const auto& p = DependencyProperty::Register("ImageSource", xaml_typename<Media::ImageSource>(), xaml_typename<ImageBrush>(),
                                                        PropertyMetadata(nullptr));
    return p;
}

}  // namespace Platform::Xaml::Media

namespace Platform::Xaml::Controls {

namespace {
// Registers a property with only a default value. Each caller keeps the returned reference in a
// function-local static, so this runs once per property and the address can serve as its identity.
template <class T, class Owner>
const DependencyProperty& Reg(const char* name, IInspectable defaultValue) {
    return DependencyProperty::Register(name, xaml_typename<T>(), xaml_typename<Owner>(), PropertyMetadata(std::move(defaultValue)));
}

std::size_t CodePoints(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts
    // as one.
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
    if (auto* measurer = Media::TextMeasurer::Current()) {
        const Size measured = measurer->Measure(Text(), size);
        // Only the width is cut to the available space, and only when that is finite; the height
        // is reported in full.
        return {std::isfinite(availableSize.Width) ? std::min(measured.Width, availableSize.Width) : measured.Width, measured.Height};
    }
    // The estimate takes half the font size per code point: ten at size 14 give a width of 70 and
    // a height of 19, from 18.62 rounded up.
    const double width = static_cast<double>(CodePoints(Text())) * size * 0.5;
    return {std::isfinite(availableSize.Width) ? std::min(width, availableSize.Width) : width, std::ceil(size * 1.33)};
}

void TextBlock::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    FrameworkElement::OnPropertyChanged(e);
    // Both properties feed MeasureOverride, so the old desired size no longer holds.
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
        // A disabled button leaves the tap unhandled, so an ancestor can still take it.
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

// The content is measured in what the padding leaves, never below zero, and the padding is added
// back afterwards. A label of 70 by 19 asks for 86 by 32: 19 + 11 is 30, which the minimum height
// raises.
Size ButtonBase::MeasureOverride(Size availableSize) {
    const double horizontal = Padding.Left + Padding.Right;
    const double vertical = Padding.Top + Padding.Bottom;
    Size content;
    if (const auto root = ContentRoot()) {
        root->Measure({std::max(0.0, availableSize.Width - horizontal), std::max(0.0, availableSize.Height - vertical)});
        content = root->DesiredSize();
    }
    return {content.Width + horizontal, std::max(32.0, content.Height + vertical)};
}

Size ButtonBase::ArrangeOverride(Size finalSize) {
    if (const auto root = ContentRoot()) {
        // Centred inside the padding, as the default look places a label.
        const Size want = root->DesiredSize();
        const double innerWidth = std::max(0.0, finalSize.Width - Padding.Left - Padding.Right);
        const double innerHeight = std::max(0.0, finalSize.Height - Padding.Top - Padding.Bottom);
        // The content gets its desired size at most. In a button of 100 by 32 the inside is 84 by
        // 21, so a label of 70 by 19 lands at 15, 6.
        const double width = std::min(want.Width, innerWidth);
        const double height = std::min(want.Height, innerHeight);
        root->Arrange({Padding.Left + (innerWidth - width) / 2, Padding.Top + (innerHeight - height) / 2, width, height});
    }
    return finalSize;
}

// Click handlers run before the command. The command and its parameter are read only afterwards,
// so a handler that changes them affects this same click. Click is raised even when the command
// cannot execute.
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
    // A stored value that is not a bool, such as the empty one the setter writes for an absent
    // state, reads as the third state.
    if (const bool* b = value.TryUnbox<bool>()) return *b;
    return std::nullopt;
}

void ToggleButton::IsChecked(std::optional<bool> value) {
    SetValue(IsCheckedProperty(), value ? box_value(*value) : IInspectable());
}

void ToggleButton::OnClick() {
    // The state flips before the base raises Click, so handlers and the command see the new one.
    // The third state counts as unchecked and goes to checked; a click never leads back to it.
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
    // Opening or closing only shows or hides the pane; the children stay as they are. A new length
    // takes the same path because the pane must be measured at its new width.
    if (p == &IsPaneOpenProperty() || p == &OpenPaneLengthProperty()) {
        if (const auto pane = Pane()) pane->Visibility(IsPaneOpen() ? Xaml::Visibility::Visible : Xaml::Visibility::Collapsed);
        InvalidateMeasure();
    }
}

void SplitView::Rebuild() {
    ClearVisualChildren();
    // The content goes in first and the pane second, so the pane is the later sibling, in keeping
    // with an arrangement that lays it over the content. Null properties add no child.
    if (auto content = Content()) AppendVisualChild(std::move(content));
    if (auto pane = Pane()) {
        // Set before the pane is attached, so a closed pane does not enter the tree visible.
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
    // The pane is measured but left out of the result: since it overlays the content, opening it
    // does not change the size the split view asks for.
    if (const auto pane = Pane()) pane->Measure({OpenPaneLength(), availableSize.Height});
    return desired;
}

Size SplitView::ArrangeOverride(Size finalSize) {
    // The pane opens over the content.
    if (const auto content = Content()) content->Arrange({0, 0, finalSize.Width, finalSize.Height});
    // A pane longer than the view is cut to it: 320 in a view 200 wide gets 200.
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

namespace {
// The byte offset of a code point index, at most the text's end.
std::size_t ByteOffset(const std::string& text, std::size_t codePoints) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        // Continuation bytes are passed over, so a returned offset never falls inside a code
        // point. In a text of a one-byte, a two-byte and a one-byte letter, index 2 gives byte 3.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen++ == codePoints) return i;
    }
    return text.size();
}
}  // namespace

void AutoSuggestBox::SetTextFromUser(const std::string& value) {
    // OnPropertyChanged reads this field when it raises TextChanged, so it must be set before the
    // text and put back after it. Otherwise later changes from code would be reported as typing.
    _pendingReason = AutoSuggestionBoxTextChangeReason::UserInput;
    Text(value);
    _pendingReason = AutoSuggestionBoxTextChangeReason::ProgrammaticChange;
}

void AutoSuggestBox::CaretIndex(std::size_t value) {
    // Positions past the end stop at the end: 10 in a three-letter text becomes 3. An unchanged
    // caret asks for no repaint.
    const std::size_t clamped = std::min(value, CodePoints(Text()));
    if (clamped == _caret) return;
    _caret = clamped;
    RenderInvalidation::Invalidate();
}

void AutoSuggestBox::InsertText(const std::string& text) {
    if (text.empty()) return;
    std::string current = Text();
    const std::size_t at = ByteOffset(current, _caret);
    current.insert(at, text);
    // Worked out before the text is set, because OnPropertyChanged moves the caret to the end.
    // Inserting one letter at caret 1 of a two-letter text sends the caret to 3 for a moment, and
    // the last line puts it at 2.
    const std::size_t caret = _caret + CodePoints(text);
    SetTextFromUser(current);
    _caret = std::min(caret, CodePoints(current));
}

void AutoSuggestBox::DeleteBackward() {
    // Nothing stands before the caret at the start, and the unsigned subtraction below would wrap
    // around.
    if (_caret == 0) return;
    std::string current = Text();
    const std::size_t from = ByteOffset(current, _caret - 1);
    // The two offsets enclose the whole code point before the caret, however many bytes it has.
    const std::size_t to = ByteOffset(current, _caret);
    current.erase(from, to - from);
    const std::size_t caret = _caret - 1;
    SetTextFromUser(current);
    _caret = caret;
}

void AutoSuggestBox::DeleteForward() {
    std::string current = Text();
    const std::size_t from = ByteOffset(current, _caret);
    // At the end of the text there is nothing to delete, so the text is not set and no change is
    // reported.
    if (from >= current.size()) return;
    const std::size_t to = ByteOffset(current, _caret + 1);
    current.erase(from, to - from);
    // The caret keeps its place, but it must be saved and restored because setting the text moves
    // it to the end.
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
    if (&e.Property() == &TextProperty()) {
        // The caret moves before the event is raised, so handlers see a position that fits the new
        // text. The editing methods put their own caret back once this returns.
        _caret = CodePoints(Text());
        _textChanged(AsInspectable(), AutoSuggestBoxTextChangedEventArgs(_pendingReason));
    }
}

Size AutoSuggestBox::MeasureOverride(Size availableSize) {
    // Called for its work on the items; its size is ignored because the field alone decides the
    // desired size.
    ItemsControl::MeasureOverride(availableSize);
    // The field takes all the width it is offered, or 200 when the width is unbounded. Its height
    // is FieldHeight unless less is available.
    const double width = std::isfinite(availableSize.Width) ? availableSize.Width : 200.0;
    return {width, std::min(FieldHeight, std::isfinite(availableSize.Height) ? availableSize.Height : FieldHeight)};
}

const DependencyProperty& PivotItem::HeaderProperty() {
    static const auto& p = Reg<IInspectable, PivotItem>("Header", nullptr);
    return p;
}

const DependencyProperty& Pivot::SelectedIndexProperty() {
    static const auto& p = Reg<std::int32_t, Pivot>("SelectedIndex", box_value(std::int32_t{0}));
    return p;
}

Pivot::Pivot() {
    Tapped([this](const IInspectable&, Input::TappedRoutedEventArgs& e) {
        const auto index = HeaderIndexAt(e.GetPosition(this));
        // A tap outside the headers stays unhandled, so it can still reach other handlers.
        if (index < 0) return;
        e.Handled(true);
        SelectedIndex(index);
    });
    KeyDown([this](const IInspectable&, Input::KeyRoutedEventArgs& e) {
        const auto count = static_cast<std::int32_t>(ItemCount());
        // Without items the remainders below would divide by zero.
        if (count == 0) return;
        if (e.Key() == System::VirtualKey::Left) {
            // Adding the count before the remainder keeps the result from going negative. With
            // three items, Left from 0 gives 2, and Right from 2 gives 0.
            SelectedIndex((SelectedIndex() + count - 1) % count);
            e.Handled(true);
        } else if (e.Key() == System::VirtualKey::Right) {
            SelectedIndex((SelectedIndex() + 1) % count);
            e.Handled(true);
        }
    });
}

std::string Pivot::HeaderText(std::size_t index) const {
    if (index >= ItemCount()) return {};
    const auto item = ItemAt(index).try_as<PivotItem>();
    // An item that is not a PivotItem serves as its own header. A header that is not a string
    // yields empty text.
    const IInspectable header = item ? item->Header() : ItemAt(index);
    if (const auto* text = header.TryUnbox<std::string>()) return *text;
    return {};
}

std::vector<Rect> Pivot::HeaderRects() const {
    std::vector<Rect> rects;
    // Before layout the rendered height is zero and the full strip height is used; afterwards a
    // pivot lower than the strip cuts the headers to its own height.
    const double height = std::min(HeaderStripHeight, RenderSize().Height > 0 ? RenderSize().Height : HeaderStripHeight);
    double x = 0;
    for (std::size_t i = 0; i < ItemCount(); ++i) {
        const std::string text = HeaderText(i);
        // An estimate that an installed measurer replaces. Five code points at size 16 give 40,
        // and with the padding on both sides the header is 64 wide, so the next one starts at 64.
        double width = static_cast<double>(CodePoints(text)) * HeaderFontSize * 0.5;
        if (auto* measurer = Media::TextMeasurer::Current()) width = measurer->Measure(text, HeaderFontSize).Width;
        width = std::ceil(width) + 2 * HeaderPadding;
        rects.push_back({x, 0, width, height});
        x += width;
    }
    return rects;
}

std::int32_t Pivot::HeaderIndexAt(Point position) const {
    const auto rects = HeaderRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        // The right and bottom edges are excluded, so a point on the border of two headers belongs
        // to the right one only.
        if (position.X >= r.X && position.X < r.X + r.Width && position.Y >= r.Y && position.Y < r.Y + r.Height) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

Size Pivot::MeasureOverride(Size availableSize) {
    const Size items = ItemsControl::MeasureOverride(availableSize);
    // The pivot asks for at least the width of all headers side by side, even when its items are
    // narrower.
    double headers = 0;
    for (const Rect& r : HeaderRects()) headers += r.Width;
    return {std::max(items.Width, headers), std::max(items.Height, HeaderStripHeight)};
}

void Pivot::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    ItemsControl::OnPropertyChanged(e);
    // Taps, arrow keys and code all select through this property, so raising the event here covers
    // each of them.
    if (&e.Property() == &SelectedIndexProperty()) {
        RoutedEventArgs args;
        _selectionChanged(AsInspectable(), args);
    }
}

}  // namespace Platform::Xaml::Controls
