/*
 * Styles the scroll viewer inside an element in two stages. A property change subscribes to the
 * element's Loaded event and stores the style in a shared field; the Loaded handler then searches
 * the visual tree and assigns that field, not the value held by the element that sent the event.
 */
#include "utility/ui/ScrollViewerStyleChanger.h"

#include "utility/ui/ScrollViewExtension.h"

namespace Halvo::Utils::Framework {

using namespace Platform::Xaml;

std::shared_ptr<Style> ScrollViewerStyleChanger::NewStyle;

const DependencyProperty& ScrollViewerStyleChanger::StyleProperty() {
    static const auto& p =
        DependencyProperty::RegisterAttached("Style", xaml_typename<Style>(), xaml_typename<ScrollViewerStyleChanger>(),
                                             PropertyMetadata(nullptr, &ScrollViewerStyleChanger::OnStylePropertyChanged));
    return p;
}

std::shared_ptr<Style> ScrollViewerStyleChanger::GetStyle(const DependencyObject& obj) {
    return unbox_value<std::shared_ptr<Style>>(obj.GetValue(StyleProperty()));
}

void ScrollViewerStyleChanger::SetStyle(DependencyObject& obj, std::shared_ptr<Style> value) {
    obj.SetValue(StyleProperty(), IInspectable(std::move(value)));
}

void ScrollViewerStyleChanger::OnStylePropertyChanged(DependencyObject& d, const DependencyPropertyChangedEventArgs& e) {
    auto* element = dynamic_cast<FrameworkElement*>(&d);
    // Thrown before the subscription and the store, so a rejected object changes neither.
    if (!element) throw Platform::InvalidCastException("ScrollViewerStyleChanger.Style needs a FrameworkElement.");
    element->Loaded(&ScrollViewerStyleChanger::ScrollViewerStyleChanger_Loaded);
    // A null value empties the shared style, and the Loaded handler then leaves the viewer's own
    // style as it is.
    NewStyle = e.NewValue().try_as<Style>();
}

// The search waits for Loaded because a viewer that comes from a control's template is not in the
// visual tree before the template is applied.
void ScrollViewerStyleChanger::ScrollViewerStyleChanger_Loaded(const IInspectable& sender, RoutedEventArgs&) {
    const auto scrollViewer = Halvo::Utils::UI::ScrollViewExtension::GetScrollViewer(sender.try_as<DependencyObject>());
    if (scrollViewer && NewStyle) scrollViewer->Style(NewStyle);
}

}  // namespace Halvo::Utils::Framework
