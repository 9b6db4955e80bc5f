/*
 * Runs a template's factory to build one element tree, gives the fallback answers of a template
 * selector, and registers both types for markup.
 */
#include "platform/xaml/DataTemplate.h"

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml {

std::shared_ptr<DependencyObject> DataTemplate::LoadContent() const {
    if (!_factory) return nullptr;
    auto root = _factory();
    // A root of another type, or a null one from the factory, makes the cast yield null and is
    // returned as it is.
    if (auto element = std::dynamic_pointer_cast<FrameworkElement>(root)) element->IsNameScope(true);
    return root;
}

}  // namespace Platform::Xaml

namespace Platform::Xaml::Controls {

std::shared_ptr<DataTemplate> DataTemplateSelector::SelectTemplateCore(const IInspectable&) { return nullptr; }

std::shared_ptr<DataTemplate> DataTemplateSelector::SelectTemplateCore(const IInspectable& item,
                                                                       const std::shared_ptr<DependencyObject>&) {
    // A virtual call, so it reaches a subclass's override before the null default above.
    return SelectTemplateCore(item);
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

void RegisterDataTemplateMarkup() {
    RegisterType<DataTemplate, DependencyObject>("DataTemplate");
    RegisterType<Controls::DataTemplateSelector, DependencyObject>("DataTemplateSelector");
}

}  // namespace Platform::Xaml::Markup
