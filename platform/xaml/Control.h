#pragma once

#include <memory>

#include "platform/xaml/DataTemplate.h"
#include "platform/xaml/FrameworkElement.h"

namespace Platform::Xaml::Controls {

class Control : public FrameworkElement {
public:
    static const DependencyProperty& IsEnabledProperty();
    bool IsEnabled() const { return GetValueAs<bool>(IsEnabledProperty()); }
    void IsEnabled(bool value) { SetValue(IsEnabledProperty(), box_value(value)); }

protected:
    Control() = default;
};

// Shows one content: an element as it is, any other object through the content template, whose root
// gets the object as data context. A template root is kept when only the content changes.
class ContentControl : public Control {
public:
    ContentControl() = default;

    static const DependencyProperty& ContentProperty();
    static const DependencyProperty& ContentTemplateProperty();
    static const DependencyProperty& ContentTemplateSelectorProperty();

    IInspectable Content() const { return GetValue(ContentProperty()); }
    void Content(IInspectable value) { SetValue(ContentProperty(), std::move(value)); }
    std::shared_ptr<DataTemplate> ContentTemplate() const {
        return unbox_value<std::shared_ptr<DataTemplate>>(GetValue(ContentTemplateProperty()));
    }
    void ContentTemplate(std::shared_ptr<DataTemplate> value) {
        SetValue(ContentTemplateProperty(), IInspectable(std::move(value)));
    }
    std::shared_ptr<DataTemplateSelector> ContentTemplateSelector() const {
        return unbox_value<std::shared_ptr<DataTemplateSelector>>(GetValue(ContentTemplateSelectorProperty()));
    }
    void ContentTemplateSelector(std::shared_ptr<DataTemplateSelector> value) {
        SetValue(ContentTemplateSelectorProperty(), IInspectable(std::move(value)));
    }

    // The element that shows the content now, or null.
    std::shared_ptr<UIElement> ContentRoot() const { return VisualChildCount() ? VisualChild(0) : nullptr; }
    // The root made from the content template, or null while the content is an element or no template applies.
    std::shared_ptr<UIElement> ContentTemplateRoot() const { return _appliedTemplate ? ContentRoot() : nullptr; }

protected:
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;
    virtual void OnContentChanged(const IInspectable&, const IInspectable&) {}
    // Text content without a template shows in a text block of its own (the buttons' labels).
    virtual bool PresentsTextContent() const { return false; }

private:
    void UpdateContentRoot(const IInspectable& content);

    std::shared_ptr<DataTemplate> _appliedTemplate;
};

class UserControl : public Control {
public:
    UserControl() { IsNameScope(true); }
    static const DependencyProperty& ContentProperty();
    std::shared_ptr<UIElement> Content() const { return unbox_value<std::shared_ptr<UIElement>>(GetValue(ContentProperty())); }
    void Content(std::shared_ptr<UIElement> value) { SetValue(ContentProperty(), IInspectable(std::move(value))); }

protected:
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;
};

}  // namespace Platform::Xaml::Controls
