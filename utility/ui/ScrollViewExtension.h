#pragma once

#include <memory>

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/ScrollViewer.h"

namespace Halvo::Utils::UI {

class ScrollViewExtension {
public:
    // The element itself when it is a scroll viewer, else the first one depth first among its visual
    // descendants; null when there is none.
    static std::shared_ptr<Platform::Xaml::Controls::ScrollViewer> GetScrollViewer(
        const std::shared_ptr<Platform::Xaml::DependencyObject>& element);
    // The vertical position of the element's top-left corner in the scroll viewer's coordinates.
    static double DistanceFromTop(const std::shared_ptr<Platform::Xaml::Controls::ScrollViewer>& scrollViewer,
                                  const std::shared_ptr<Platform::Xaml::UIElement>& element);
    // Whether the element overlaps the container's height band; edges that only touch do not count.
    static bool IsItemVisible(const std::shared_ptr<Platform::Xaml::FrameworkElement>& container,
                              const std::shared_ptr<Platform::Xaml::FrameworkElement>& element);
};

}  // namespace Halvo::Utils::UI
