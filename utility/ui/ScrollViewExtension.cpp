/*
 * Finds the scroll viewer within an element's visual tree and measures elements against a viewer
 * or container. Both measurements go through TransformToVisual, so they hold only for the scroll
 * position at the time of the call.
 */
#include "utility/ui/ScrollViewExtension.h"

#include "platform/xaml/VisualTreeHelper.h"

namespace Halvo::Utils::UI {

using Platform::Xaml::Media::VisualTreeHelper;

// Recurses into each child before trying the next, so a viewer deep in the first branch wins over
// a shallower one in the second.
std::shared_ptr<Platform::Xaml::Controls::ScrollViewer> ScrollViewExtension::GetScrollViewer(
    const std::shared_ptr<Platform::Xaml::DependencyObject>& element) {
    if (auto scrollViewer = std::dynamic_pointer_cast<Platform::Xaml::Controls::ScrollViewer>(element)) return scrollViewer;
    // The count is read again before each step: the tree may grow while it is searched.
    for (std::int32_t i = 0; i < VisualTreeHelper::GetChildrenCount(element); ++i) {
        if (auto found = GetScrollViewer(VisualTreeHelper::GetChild(element, i))) return found;
    }
    return nullptr;
}

double ScrollViewExtension::DistanceFromTop(const std::shared_ptr<Platform::Xaml::Controls::ScrollViewer>& scrollViewer,
                                            const std::shared_ptr<Platform::Xaml::UIElement>& element) {
    // Negative once the element has moved above the top edge: 300 down the content with 450
    // scrolled gives -150.
    return element->TransformToVisual(scrollViewer.get()).TransformPoint({0, 0}).Y;
}

bool ScrollViewExtension::IsItemVisible(const std::shared_ptr<Platform::Xaml::FrameworkElement>& container,
                                        const std::shared_ptr<Platform::Xaml::FrameworkElement>& element) {
    const auto bounds =
        element->TransformToVisual(container.get()).TransformBounds({0, 0, element->ActualWidth(), element->ActualHeight()});
    const Platform::Xaml::Rect band{0, 0, container->ActualWidth(), container->ActualHeight()};
    // Only height is compared. An element 100 high at -100 ends at 0 and is not visible; at -99 it
    // ends at 1 and is.
    return bounds.Top() < band.Bottom() && bounds.Bottom() > band.Top();
}

}  // namespace Halvo::Utils::UI
