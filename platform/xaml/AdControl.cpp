/*
 * Carries two text identifiers from dependency properties to a banner, which refreshes whenever
 * the element loads. The setters go through the property system, OnPropertyChanged passes the new
 * value to the banner, and the getters read it back from there.
 */
#include "platform/xaml/AdControl.h"

#include "platform/xaml/ServiceElements.h"
#include "platform/xaml/XamlTypeRegistry.h"

namespace Platform::Advertising::WinRT::UI {

namespace {
const Xaml::DependencyProperty& TextProperty(const char* name) {
    return Xaml::DependencyProperty::Register(name, Xaml::xaml_typename<std::string>(), Xaml::xaml_typename<AdControl>(),
                                              Xaml::PropertyMetadata(Xaml::box_value(std::string())));
}
}  // namespace

AdControl::AdControl() {
    // The identifiers are in place by then: bindings apply them when the element starts loading.
    Loaded([this](const Xaml::IInspectable&, Xaml::RoutedEventArgs&) { _banner.Refresh(); });
}

const Xaml::DependencyProperty& AdControl::AdUnitIdProperty() {
    // Registered on the first call and kept by reference, so later calls yield the same object;
    // OnPropertyChanged relies on that when it compares addresses.
    static const auto& p = TextProperty("AdUnitId");
    return p;
}

const Xaml::DependencyProperty& AdControl::ApplicationIdProperty() {
    static const auto& p = TextProperty("ApplicationId");
    return p;
}

void AdControl::OnPropertyChanged(const Xaml::DependencyPropertyChangedEventArgs& e) {
    FrameworkElement::OnPropertyChanged(e);
    const bool unit = &e.Property() == &AdUnitIdProperty();
    // Changes to other properties, such as inherited ones, end here once the base class has
    // handled them.
    if (!unit && &e.Property() != &ApplicationIdProperty()) return;
    // A cleared value is no identifier, the same as the empty text.
    std::string value = Xaml::unbox_value_or<std::string>(e.NewValue(), std::string());
    if (unit) {
        _banner.AdUnitId(std::move(value));
    } else {
        _banner.ApplicationId(std::move(value));
    }
}

}  // namespace Platform::Advertising::WinRT::UI

namespace Platform::Xaml::Markup::Detail {

// Calling both accessors forces their registration, which would otherwise wait for first use,
// before markup can find the type by name.
void RegisterAdControl() {
    using Advertising::WinRT::UI::AdControl;
    (void)AdControl::AdUnitIdProperty();
    (void)AdControl::ApplicationIdProperty();
    XamlTypeRegistry::Register<AdControl, FrameworkElement>("Microsoft.Advertising.WinRT.UI.AdControl");
}

}  // namespace Platform::Xaml::Markup::Detail
