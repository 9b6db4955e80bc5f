/*
 * Ties composition objects to elements: a visual per element and a property set per scroll viewer,
 * each made on demand and stored in an attached property of its owner. Handlers registered at
 * creation then copy opacity or scroll offsets over to them. The flow is one way: nothing here
 * writes back to the element.
 */
#include "platform/xaml/ElementCompositionPreview.h"

#include "platform/composition/Compositor.h"
#include "platform/core/Exceptions.h"
#include "platform/xaml/ScrollViewer.h"

namespace Platform::Xaml::Hosting {

namespace {

// Held by the element itself, so the visual lives exactly as long as it does.
const DependencyProperty& ElementVisualProperty() {
    // The static makes registration happen once; a second one under the same owner and name would
    // throw.
    static const auto& p = DependencyProperty::RegisterAttached("ElementVisual", xaml_typename<Composition::Visual>(),
                                                                xaml_typename<ElementCompositionPreview>());
    return p;
}

const DependencyProperty& ManipulationPropertySetProperty() {
    static const auto& p =
        DependencyProperty::RegisterAttached("ManipulationPropertySet", xaml_typename<Composition::CompositionPropertySet>(),
                                             xaml_typename<ElementCompositionPreview>());
    return p;
}

Composition::Vector3 Translation(const Controls::ScrollViewer& viewer) {
    // Content moves against the scroll: offsets of 30 across and 120 down give (-30, -120, 0).
    return {static_cast<float>(-viewer.HorizontalOffset()), static_cast<float>(-viewer.VerticalOffset()), 0};
}

}  // namespace

std::shared_ptr<Composition::Visual> ElementCompositionPreview::GetElementVisual(const std::shared_ptr<UIElement>& element) {
    if (!element) throw ArgumentNullException("element");
    return GetElementVisual(*element);
}

std::shared_ptr<Composition::Visual> ElementCompositionPreview::TryGetElementVisual(const UIElement& element) {
    return element.GetValue(ElementVisualProperty()).try_as<Composition::Visual>();
}

std::shared_ptr<Composition::Visual> ElementCompositionPreview::GetElementVisual(UIElement& element) {
    // Returning early also keeps the opacity callback below to one per visual, however often this
    // is called.
    if (auto visual = element.GetValue(ElementVisualProperty()).try_as<Composition::Visual>()) return visual;
    auto visual = Composition::Compositor::Default().CreateVisual();
    // Copied by hand because the callback reports later changes only.
    visual->Opacity(static_cast<float>(element.Opacity()));
    element.SetValue(ElementVisualProperty(), IInspectable(visual));
    // A strong capture would let the callback keep the visual alive even after the attached
    // property lets go of it.
    std::weak_ptr<Composition::Visual> weak = visual;
    element.RegisterPropertyChangedCallback(UIElement::OpacityProperty(),
                                            [weak](DependencyObject& sender, const DependencyProperty&) {
                                                // The sender is the element the callback was
                                                // registered on, so the static_cast to UIElement
                                                // holds.
                                                if (const auto v = weak.lock())
                                                    v->Opacity(static_cast<float>(static_cast<UIElement&>(sender).Opacity()));
                                            });
    return visual;
}

std::shared_ptr<Composition::CompositionPropertySet> ElementCompositionPreview::GetScrollViewerManipulationPropertySet(
    const std::shared_ptr<Controls::ScrollViewer>& scrollViewer) {
    if (!scrollViewer) throw ArgumentNullException("scrollViewer");
    if (auto set = scrollViewer->GetValue(ManipulationPropertySetProperty()).try_as<Composition::CompositionPropertySet>())
        return set;
    auto set = Composition::Compositor::Default().CreatePropertySet();
    // ViewChanged reports later moves only; without this, "Translation" would be missing until the
    // first scroll.
    set->InsertVector3("Translation", Translation(*scrollViewer));
    scrollViewer->SetValue(ManipulationPropertySetProperty(), IInspectable(set));
    std::weak_ptr<Composition::CompositionPropertySet> weak = set;
    // The viewer comes from the sender, since capturing the shared_ptr would make the scroll
    // viewer hold itself alive through its own handler.
    scrollViewer->ViewChanged([weak](const IInspectable& sender, const Controls::ScrollViewerViewChangedEventArgs&) {
        const auto viewer = sender.try_as<Controls::ScrollViewer>();
        if (const auto s = weak.lock(); s && viewer) s->InsertVector3("Translation", Translation(*viewer));
    });
    return set;
}

}  // namespace Platform::Xaml::Hosting
