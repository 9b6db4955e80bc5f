#pragma once

#include <memory>

#include "platform/composition/CompositionPropertySet.h"
#include "platform/composition/Visual.h"
#include "platform/xaml/UIElement.h"

namespace Platform::Xaml::Controls {
class ScrollViewer;
}

namespace Platform::Xaml::Hosting {

class ElementCompositionPreview {
public:
    // The element's visual on the default compositor: made at the first call, the same one afterwards, and
    // kept as long as the element. It starts at the element's opacity and takes each later change of it;
    // animations move it from there. A painter applies the visual's offset and opacity on top of layout.
    // ArgumentNullException for a null element.
    static std::shared_ptr<Composition::Visual> GetElementVisual(const std::shared_ptr<UIElement>& element);
    static std::shared_ptr<Composition::Visual> GetElementVisual(UIElement& element);
    // The scroll viewer's properties for expressions, on the default compositor: "Translation" is where the
    // content is moved to, (0, 0, 0) at rest and minus the scrolled distances when scrolled, following every
    // change of the view. The same set at every call, kept as long as the scroll viewer.
    // ArgumentNullException for a null scroll viewer.
    static std::shared_ptr<Composition::CompositionPropertySet> GetScrollViewerManipulationPropertySet(
        const std::shared_ptr<Controls::ScrollViewer>& scrollViewer);
    // The element's visual if one was made, else null: a painter reads it without making one per element.
    static std::shared_ptr<Composition::Visual> TryGetElementVisual(const UIElement& element);
};

}  // namespace Platform::Xaml::Hosting
