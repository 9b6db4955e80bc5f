#pragma once

#include <memory>

#include "platform/xaml/FrameworkElement.h"

namespace Halvo::Utils::Framework {

// Gives the scroll viewer inside an element a style whenever the element is loaded. One style serves the
// whole process: the one set last, on any element.
class ScrollViewerStyleChanger {
public:
    ScrollViewerStyleChanger() = delete;

    static const Platform::Xaml::DependencyProperty& StyleProperty();
    static std::shared_ptr<Platform::Xaml::Style> GetStyle(const Platform::Xaml::DependencyObject& obj);
    // InvalidCastException on an object that is not a framework element; the shared style is then kept.
    static void SetStyle(Platform::Xaml::DependencyObject& obj, std::shared_ptr<Platform::Xaml::Style> value);

private:
    static void OnStylePropertyChanged(Platform::Xaml::DependencyObject& d,
                                       const Platform::Xaml::DependencyPropertyChangedEventArgs& e);
    static void ScrollViewerStyleChanger_Loaded(const Platform::Xaml::IInspectable& sender, Platform::Xaml::RoutedEventArgs& e);

    static std::shared_ptr<Platform::Xaml::Style> NewStyle;
};

}  // namespace Halvo::Utils::Framework
