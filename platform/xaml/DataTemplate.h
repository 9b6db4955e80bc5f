#pragma once

#include <functional>
#include <memory>

#include "platform/xaml/DependencyObject.h"

namespace Platform::Xaml {

class UIElement;

// Builds a fresh element tree for one item; the markup loader gives it a factory from the template's markup.
class DataTemplate : public DependencyObject {
public:
    using Factory = std::function<std::shared_ptr<UIElement>()>;
    DataTemplate() = default;
    explicit DataTemplate(Factory factory) : _factory(std::move(factory)) {}

    // The new tree's root, a name scope of its own; null for a template without content.
    std::shared_ptr<DependencyObject> LoadContent() const;

private:
    Factory _factory;
};

}  // namespace Platform::Xaml

namespace Platform::Xaml::Controls {

// Picks a template per item. A list asks with the item's container; unless that form is overridden, the
// choice by item alone answers it, and that form's own default is no template.
class DataTemplateSelector : public DependencyObject {
public:
    std::shared_ptr<DataTemplate> SelectTemplate(const IInspectable& item) { return SelectTemplateCore(item); }
    std::shared_ptr<DataTemplate> SelectTemplate(const IInspectable& item, const std::shared_ptr<DependencyObject>& container) {
        return SelectTemplateCore(item, container);
    }

protected:
    virtual std::shared_ptr<DataTemplate> SelectTemplateCore(const IInspectable& item);
    virtual std::shared_ptr<DataTemplate> SelectTemplateCore(const IInspectable& item,
                                                             const std::shared_ptr<DependencyObject>& container);
};

}  // namespace Platform::Xaml::Controls
