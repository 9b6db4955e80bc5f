/*
 * Scrolls by arranging the content at the negated offsets. Measuring records the viewport and lets
 * the content grow freely along scrolling axes; arranging records the final viewport and the
 * extent, then clamps the offsets to them. ChangeView clamps against the sizes of the latest
 * layout, asks for a new one and raises ViewChanged.
 */
#include "platform/xaml/ScrollViewer.h"

#include <algorithm>
#include <cmath>

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Controls {

const DependencyProperty& ScrollViewer::HorizontalScrollModeProperty() {
    static const auto& p =
        DependencyProperty::Register("HorizontalScrollMode", xaml_typename<ScrollMode>(), xaml_typename<ScrollViewer>(),
                                     PropertyMetadata(box_value(ScrollMode::Disabled)));
    return p;
}
const DependencyProperty& ScrollViewer::VerticalScrollModeProperty() {
    static const auto& p =
        DependencyProperty::Register("VerticalScrollMode", xaml_typename<ScrollMode>(), xaml_typename<ScrollViewer>(),
                                     PropertyMetadata(box_value(ScrollMode::Enabled)));
    return p;
}

// With an extent of 1000 and a viewport of 300, an offset of 900 becomes 700. Content no larger
// than the viewport gives a scrollable length of 0, which forces the offset to 0.
void ScrollViewer::Clamp() {
    _horizontalOffset = std::clamp(_horizontalOffset, 0.0, ScrollableWidth());
    _verticalOffset = std::clamp(_verticalOffset, 0.0, ScrollableHeight());
}

bool ScrollViewer::ChangeView(std::optional<double> horizontalOffset, std::optional<double> verticalOffset, std::optional<float>,
                              bool disableAnimation) {
    // NaN would pass through std::clamp unchanged and reach the layout, so it is refused before
    // anything is stored.
    if ((horizontalOffset && std::isnan(*horizontalOffset)) || (verticalOffset && std::isnan(*verticalOffset))) return false;
    const double oldH = _horizontalOffset, oldV = _verticalOffset;
    if (horizontalOffset) _horizontalOffset = *horizontalOffset;
    if (verticalOffset) _verticalOffset = *verticalOffset;
    Clamp();
    _lastChangeAnimated = !disableAnimation;
    // Accepted, but nothing moved after clamping: no new layout and no event.
    if (oldH == _horizontalOffset && oldV == _verticalOffset) return true;
    // The content may realise other items at the new offset.
    if (const auto content = ContentRoot()) content->InvalidateMeasure();
    InvalidateArrange();
    const IInspectable sender = AsInspectable();
    // The offsets already have their final values here, so handlers read the same position in both
    // events.
    if (!disableAnimation) _viewChanged(sender, ScrollViewerViewChangedEventArgs(true));
    _viewChanged(sender, ScrollViewerViewChangedEventArgs(false));
    return true;
}

Size ScrollViewer::MeasureOverride(Size availableSize) {
    _viewport = availableSize;
    const auto content = ContentRoot();
    if (!content) return {};
    // An unlimited axis lets the content report its full length, which becomes the extent; a
    // disabled axis holds it to the room available.
    content->Measure(
        {ScrollsHorizontally() ? Infinity : availableSize.Width, ScrollsVertically() ? Infinity : availableSize.Height});
    const Size desired = content->DesiredSize();
    return {std::isfinite(availableSize.Width) ? std::min(desired.Width, availableSize.Width) : desired.Width,
            std::isfinite(availableSize.Height) ? std::min(desired.Height, availableSize.Height) : desired.Height};
}

Size ScrollViewer::ArrangeOverride(Size finalSize) {
    _viewport = finalSize;
    const auto content = ContentRoot();
    if (!content) return finalSize;
    _extent = content->DesiredSize();
    // Content that shrank or a viewport that grew may have left the old offset past the end.
    Clamp();
    // At a vertical offset of 700 the content starts at -700. It gets at least the viewport's
    // size, so short content still fills the view.
    content->Arrange({-_horizontalOffset, -_verticalOffset, std::max(_extent.Width, finalSize.Width),
                      std::max(_extent.Height, finalSize.Height)});
    return finalSize;
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

// Calling the property accessors runs their static initialisers, which register the properties by
// the time this returns.
void RegisterScrollViewerMarkup() {
    XamlTypeRegistry::RegisterEnum<ScrollMode>(
        {{"Disabled", ScrollMode::Disabled}, {"Enabled", ScrollMode::Enabled}, {"Auto", ScrollMode::Auto}});
    (void)ScrollViewer::HorizontalScrollModeProperty();
    (void)ScrollViewer::VerticalScrollModeProperty();
    RegisterType<ScrollViewer, ContentControl>("ScrollViewer", "Content").events["ViewChanged"] = true;
}

}  // namespace Platform::Xaml::Markup
