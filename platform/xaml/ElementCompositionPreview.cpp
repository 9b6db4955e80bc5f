#include "platform/xaml/ElementCompositionPreview.h"

#include "platform/composition/Compositor.h"
#include "platform/core/Exceptions.h"

namespace Platform::Xaml::Hosting {

namespace {

// Held by the element itself, so the visual lives exactly as long as it does.
const DependencyProperty& ElementVisualProperty() {
    static const auto& p = DependencyProperty::RegisterAttached("ElementVisual", xaml_typename<Composition::Visual>(),
                                                                xaml_typename<ElementCompositionPreview>());
    return p;
}

}  // namespace

std::shared_ptr<Composition::Visual> ElementCompositionPreview::GetElementVisual(const std::shared_ptr<UIElement>& element) {
    if (!element) throw ArgumentNullException("element");
    return GetElementVisual(*element);
}

std::shared_ptr<Composition::Visual> ElementCompositionPreview::GetElementVisual(UIElement& element) {
    if (auto visual = element.GetValue(ElementVisualProperty()).try_as<Composition::Visual>()) return visual;
    auto visual = Composition::Compositor::Default().CreateVisual();
    visual->Opacity(static_cast<float>(element.Opacity()));
    element.SetValue(ElementVisualProperty(), IInspectable(visual));
    std::weak_ptr<Composition::Visual> weak = visual;
    element.RegisterPropertyChangedCallback(UIElement::OpacityProperty(), [weak](DependencyObject& sender, const DependencyProperty&) {
        if (const auto v = weak.lock()) v->Opacity(static_cast<float>(static_cast<UIElement&>(sender).Opacity()));
    });
    return visual;
}

}  // namespace Platform::Xaml::Hosting
