/*
 * Scrolls a list to the item at an index with an animated final movement. An item that already has
 * a container is measured and scrolled to directly. Otherwise the list is first made to realise
 * it, the coroutine waits briefly for that, and the view jumps to a point near the target so that
 * the visible animation stays short.
 */
#include "utility/ui/ListViewScrollExtension.h"

#include <chrono>
#include <optional>
#include <string>

#include "platform/async/Delay.h"
#include "utility/ui/ScrollViewExtension.h"

namespace Halvo::Utils::UI {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;

// The list is held by the shared_ptr parameter across the wait.
Platform::Async::Task<void> ListViewScrollExtension::ScrollToIndex(std::shared_ptr<ListViewBase> listViewBase, int index) {
    bool isVertical = false;
    // The concrete type decides the axis: a ListView scrolls vertically, a GridView horizontally.
    // A null pointer fails both casts and ends in the exception as well.
    if (std::dynamic_pointer_cast<ListView>(listViewBase)) {
        isVertical = true;
    } else if (std::dynamic_pointer_cast<GridView>(listViewBase)) {
        isVertical = false;
    } else {
        throw Platform::ArgumentException("The control needs to inherit from ListViewBase!");
    }
    const auto scrollViewer = ScrollViewExtension::GetScrollViewer(listViewBase);
    if (!scrollViewer) throw Platform::InvalidOperationException("The list has no scroll viewer to move.");
    auto container = std::dynamic_pointer_cast<Primitives::SelectorItem>(listViewBase->ContainerFromIndex(index));
    bool isVirtualizing = false;
    double previousOffset = 0;
    if (!container) {
        isVirtualizing = true;
        // Must be read before ScrollIntoView moves the view, because it later tells from which
        // side the target is approached.
        previousOffset = isVertical ? scrollViewer->VerticalOffset() : scrollViewer->HorizontalOffset();
        listViewBase->ScrollIntoView(listViewBase->Items().GetAt(static_cast<std::uint32_t>(index)),
                                     ScrollIntoViewAlignment::Leading);
        // Suspends the coroutine so that layout can run and create the container, which is then
        // looked up a second time.
        co_await Platform::Async::Delay(std::chrono::milliseconds(1));
        container = std::dynamic_pointer_cast<Primitives::SelectorItem>(listViewBase->ContainerFromIndex(index));
        // Bringing the item into view does not always realise it: a collapsed list realises nothing, and with
        // equal items the list may show an earlier one of them.
        if (!container) {
            throw Platform::InvalidOperationException("The item at index " + std::to_string(index) +
                                                      " has no container to scroll to.");
        }
    }
    const auto content = scrollViewer->Content().as<UIElement>();
    // Measured in the content's coordinates, so the result can be used directly as a scroll
    // offset.
    const Point position = container->TransformToVisual(content.get()).TransformPoint({0, 0});
    const double target = isVertical ? position.Y : position.X;
    if (isVirtualizing) {
        // Starts the animation two viewports short of the target, on the side the view came from.
        // With a height of 600, going from 0 to 5000 jumps to 5000 - 1200 = 3800; going from 5000
        // back to 1000 jumps to 1000 + 1200 = 2200.
        const double sign = target > previousOffset ? -1 : 1;
        const double jump = target + sign * 2 * (isVertical ? listViewBase->ActualHeight() : listViewBase->ActualWidth());
        if (isVertical) {
            // The last argument turns the animation off for this jump, and nullopt leaves the
            // other axis and the zoom unchanged.
            scrollViewer->ChangeView(std::nullopt, jump, std::nullopt, true);
        } else {
            scrollViewer->ChangeView(jump, std::nullopt, std::nullopt, true);
        }
    }
    // The closing move omits that argument, so it is animated.
    if (isVertical) {
        scrollViewer->ChangeView(std::nullopt, target, std::nullopt);
    } else {
        scrollViewer->ChangeView(target, std::nullopt, std::nullopt);
    }
}

}  // namespace Halvo::Utils::UI
