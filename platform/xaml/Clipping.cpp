/*
 * Finds the part of an element that shows in the window. VisibleWindowRect takes the element's own
 * window rectangle and walks up the visual parents, and each ancestor that clips cuts it smaller.
 */
#include "platform/xaml/Clipping.h"

#include <algorithm>

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/ScrollViewer.h"

namespace Platform::Xaml {

bool ClipsToBounds(const UIElement& element) {
    if (dynamic_cast<const Controls::ScrollViewer*>(&element)) return true;
    // The desired size includes the margin and the render size does not, so the margin comes off
    // first. Desired 120 with margins 10 and 10 against render 100 compares 100 with 100.5: no
    // clip.
    Size desired = element.DesiredSize();
    if (const auto* framework = dynamic_cast<const FrameworkElement*>(&element)) {
        const Thickness margin = framework->Margin();
        desired.Width -= margin.Left + margin.Right;
        desired.Height -= margin.Top + margin.Bottom;
    }
    const Size render = element.RenderSize();
    // Half a unit of slack: rounding in layout is not an overflow.
    return desired.Width > render.Width + 0.5 || desired.Height > render.Height + 0.5;
}

namespace {
Rect Intersect(const Rect& a, const Rect& b) {
    const double left = std::max(a.X, b.X);
    const double top = std::max(a.Y, b.Y);
    const double right = std::min(a.X + a.Width, b.X + b.Width);
    const double bottom = std::min(a.Y + a.Height, b.Y + b.Height);
    // Rectangles apart or only touching give zero size, never a negative one, and a zero size
    // stays empty through later cuts.
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

Rect WindowRect(const UIElement& element) {
    const Point origin = element.TransformToVisual(nullptr).TransformPoint({0, 0});
    return {origin.X, origin.Y, element.RenderSize().Width, element.RenderSize().Height};
}
}  // namespace

Rect VisibleWindowRect(const UIElement& element) {
    Rect visible = WindowRect(element);
    for (const UIElement* ancestor = element.VisualParent(); ancestor; ancestor = ancestor->VisualParent()) {
        if (ClipsToBounds(*ancestor)) visible = Intersect(visible, WindowRect(*ancestor));
    }
    return visible;
}

}  // namespace Platform::Xaml
