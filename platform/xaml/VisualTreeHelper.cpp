/*
 * Answers queries on the visual tree: how many children an object has, which child sits at an
 * index, and what its parent is. Null is rejected first; then a cast to UIElement decides, since
 * only elements take part here: for another object the count is 0, the parent is null and no index
 * is in range.
 */
#include "platform/xaml/VisualTreeHelper.h"

#include "platform/xaml/UIElement.h"

namespace Platform::Xaml::Media {

std::int32_t VisualTreeHelper::GetChildrenCount(const std::shared_ptr<DependencyObject>& reference) {
    if (!reference) throw ArgumentNullException("reference");
    const auto* element = dynamic_cast<const UIElement*>(reference.get());
    return element ? static_cast<std::int32_t>(element->VisualChildCount()) : 0;
}

std::shared_ptr<DependencyObject> VisualTreeHelper::GetChild(const std::shared_ptr<DependencyObject>& reference,
                                                             std::int32_t childIndex) {
    if (!reference) throw ArgumentNullException("reference");
    const auto* element = dynamic_cast<const UIElement*>(reference.get());
    if (!element || childIndex < 0 || static_cast<std::size_t>(childIndex) >= element->VisualChildCount()) {
        throw ArgumentOutOfRangeException("childIndex");
    }
    return element->VisualChild(static_cast<std::size_t>(childIndex));
}

std::shared_ptr<DependencyObject> VisualTreeHelper::GetParent(const std::shared_ptr<DependencyObject>& reference) {
    if (!reference) throw ArgumentNullException("reference");
    const auto* element = dynamic_cast<const UIElement*>(reference.get());
    if (!element || !element->VisualParent()) return nullptr;
    // shared_from_this needs the parent to be owned by a shared_ptr.
    return element->VisualParent()->shared_from_this();
}

}  // namespace Platform::Xaml::Media
