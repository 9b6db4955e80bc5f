#pragma once

#include <memory>

#include "platform/composition/Visual.h"
#include "platform/xaml/UIElement.h"

namespace Platform::Xaml::Hosting {

class ElementCompositionPreview {
public:
    // The element's visual on the default compositor: made at the first call, the same one afterwards, and
    // kept as long as the element. It starts at the element's opacity and takes each later change of it;
    // animations move it from there. A painter applies the visual's offset and opacity on top of layout.
    // ArgumentNullException for a null element.
    static std::shared_ptr<Composition::Visual> GetElementVisual(const std::shared_ptr<UIElement>& element);
    static std::shared_ptr<Composition::Visual> GetElementVisual(UIElement& element);
};

}  // namespace Platform::Xaml::Hosting
