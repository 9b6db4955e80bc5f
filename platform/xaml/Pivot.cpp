/*
 * Turns taps on headers and arrow keys into changes of SelectedIndex, and changes of that property
 * into SelectionChanged. Header rectangles are computed afresh from the item texts on each
 * request, and the same ones serve hit testing and measuring, so the two agree.
 */
#include "platform/xaml/Pivot.h"

#include <algorithm>
#include <cmath>

#include "platform/xaml/InputEventArgs.h"
#include "platform/xaml/MarkupRegistration.h"
#include "platform/xaml/TextMeasurer.h"

namespace Platform::Xaml::Controls {

const DependencyProperty& PivotItem::HeaderProperty() {
    static const auto& p = RegisterProperty<IInspectable, PivotItem>("Header", nullptr);
    return p;
}

const DependencyProperty& Pivot::SelectedIndexProperty() {
    static const auto& p = RegisterProperty<std::int32_t, Pivot>("SelectedIndex", box_value(std::int32_t{0}));
    return p;
}

Pivot::Pivot() {
    Tapped([this](const IInspectable&, Input::TappedRoutedEventArgs& e) {
        const auto index = HeaderIndexAt(e.GetPosition(this));
        // A tap outside the headers is not marked handled here.
        if (index < 0) return;
        e.Handled(true);
        SelectedIndex(index);
    });
    KeyDown([this](const IInspectable&, Input::KeyRoutedEventArgs& e) {
        const auto count = static_cast<std::int32_t>(ItemCount());
        // Also keeps the modulo below from dividing by zero.
        if (count == 0) return;
        if (e.Key() == System::VirtualKey::Left) {
            // Adding count first keeps the result from going negative: at index 0 of 3, (0 + 3 -
            // 1) % 3 is 2, the last item. Right wraps from 2 to 0.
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
    // An item that is not a PivotItem serves as its own header. A header that is not a string
    // yields empty text but still gets a rectangle.
    const auto item = ItemAt(index).try_as<PivotItem>();
    const IInspectable header = item ? item->Header() : ItemAt(index);
    if (const auto* text = header.TryUnbox<std::string>()) return *text;
    return {};
}

std::vector<Rect> Pivot::HeaderRects() const {
    std::vector<Rect> rects;
    // While the render height is 0 the full strip height is used; a pivot lower than the strip
    // limits it to its own height.
    const double height = std::min(HeaderStripHeight, RenderSize().Height > 0 ? RenderSize().Height : HeaderStripHeight);
    double x = 0;
    for (std::size_t i = 0; i < ItemCount(); ++i) {
        const std::string text = HeaderText(i);
        // Estimate for when there is no measurer: 5 code points give 5 * 16 * 0.5 = 40, and 64
        // with the padding on both sides.
        double width = static_cast<double>(Media::CodePointCount(text)) * HeaderFontSize * 0.5;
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
        // The right and bottom edges are excluded, so a point on the border between two headers
        // belongs to the right one.
        if (position.X >= r.X && position.X < r.X + r.Width && position.Y >= r.Y && position.Y < r.Y + r.Height) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

Size Pivot::MeasureOverride(Size availableSize) {
    const Size items = ItemsControl::MeasureOverride(availableSize);
    double headers = 0;
    for (const Rect& r : HeaderRects()) headers += r.Width;
    // Headers of 64 and 80 ask for a width of at least 144, however narrow the items are.
    return {std::max(items.Width, headers), std::max(items.Height, HeaderStripHeight)};
}

void Pivot::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    ItemsControl::OnPropertyChanged(e);
    if (&e.Property() == &SelectedIndexProperty()) {
        RoutedEventArgs args;
        // Raised here so that taps, keys and direct sets report alike. The arguments carry no
        // index; handlers read SelectedIndex.
        _selectionChanged(AsInspectable(), args);
    }
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

void RegisterPivotMarkup() {
    (void)PivotItem::HeaderProperty();
    (void)Pivot::SelectedIndexProperty();
    RegisterType<Pivot, ItemsControl>("Pivot", "Items").events["SelectionChanged"] = true;
    RegisterType<PivotItem, ContentControl>("PivotItem", "Content");
}

}  // namespace Platform::Xaml::Markup
