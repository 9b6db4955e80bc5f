/*
 * Keeps the visual child of a content control or user control in step with its properties. A
 * change arrives in OnPropertyChanged, and ContentControl hands it to UpdateContentRoot, which
 * chooses between the element itself, a text label and a template root. The control has at most
 * one such child, and _appliedTemplate remembers which template made it, so the same template is
 * not loaded again for new content.
 */
#include "platform/xaml/Control.h"
#include "platform/xaml/MarkupRegistration.h"
#include "platform/xaml/TextBlock.h"

namespace Platform::Xaml::Controls {

const DependencyProperty& Control::IsEnabledProperty() {
    // The static runs the registration once, on the first call. Later calls return the same
    // object, which is why the change handlers can compare properties by address.
    static const auto& p = DependencyProperty::Register("IsEnabled", xaml_typename<bool>(), xaml_typename<Control>(),
                                                        PropertyMetadata(box_value(true)));
    return p;
}

const DependencyProperty& ContentControl::ContentProperty() {
    static const auto& p = DependencyProperty::Register("Content", xaml_typename<IInspectable>(), xaml_typename<ContentControl>(),
                                                        PropertyMetadata(nullptr));
    return p;
}
const DependencyProperty& ContentControl::ContentTemplateProperty() {
    static const auto& p = DependencyProperty::Register("ContentTemplate", xaml_typename<DataTemplate>(),
                                                        xaml_typename<ContentControl>(), PropertyMetadata(nullptr));
    return p;
}
const DependencyProperty& ContentControl::ContentTemplateSelectorProperty() {
    static const auto& p = DependencyProperty::Register("ContentTemplateSelector", xaml_typename<DataTemplateSelector>(),
                                                        xaml_typename<ContentControl>(), PropertyMetadata(nullptr));
    return p;
}

void ContentControl::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    Control::OnPropertyChanged(e);
    const auto* p = &e.Property();
    if (p == &ContentProperty() || p == &ContentTemplateProperty() || p == &ContentTemplateSelectorProperty()) {
        if (p == &ContentProperty()) {
            // The event's value: no second copy of the content from the property store.
            UpdateContentRoot(e.NewValue());
            // Runs after the root is updated, so an override already finds the new ContentRoot.
            OnContentChanged(e.OldValue(), e.NewValue());
        } else {
            UpdateContentRoot(Content());
        }
    }
}

void ContentControl::UpdateContentRoot(const IInspectable& content) {
    if (auto element = content.try_as<UIElement>()) {
        // Element content bypasses template and selector. Forgetting the template makes
        // ContentTemplateRoot null and forces a fresh load when templated content comes back.
        _appliedTemplate = nullptr;
        // An element already in place is not detached and attached again.
        if (ContentRoot() != element) {
            ClearVisualChildren();
            AppendVisualChild(std::move(element));
        }
        return;
    }
    auto chosen = ContentTemplate();
    // A template set directly wins; the selector is asked only without one. shared_from_this needs
    // the control to be held by a shared_ptr by then.
    if (!chosen) {
        if (const auto selector = ContentTemplateSelector()) {
            chosen = selector->SelectTemplate(content, std::static_pointer_cast<DependencyObject>(shared_from_this()));
        }
    }
    if (!chosen && PresentsTextContent()) {
        if (const auto* text = content.TryUnbox<std::string>()) {
            _appliedTemplate = nullptr;
            auto label = std::dynamic_pointer_cast<TextBlock>(ContentRoot());
            // A text block already standing as the root is reused, so new text changes only its
            // label.
            if (!label) {
                ClearVisualChildren();
                label = std::make_shared<TextBlock>();
                AppendVisualChild(label);
            }
            label->Text(*text);
            return;
        }
    }
    // Without a template the children go, and no root is left to take the data context. With a
    // template but null content nothing is loaded: a template root already there stays and gets
    // the null as its data context.
    if (!chosen || content.IsNull()) {
        if (!chosen) _appliedTemplate = nullptr;
        if (!chosen) ClearVisualChildren();
        if (const auto root = std::dynamic_pointer_cast<FrameworkElement>(ContentRoot())) root->DataContext(content);
        return;
    }
    // Loads only for another template or a missing root. New content under the same template falls
    // through to the data context below, which keeps the root and its state.
    if (chosen != _appliedTemplate || !ContentRoot()) {
        ClearVisualChildren();
        _appliedTemplate = chosen;
        if (auto root = std::dynamic_pointer_cast<UIElement>(chosen->LoadContent())) AppendVisualChild(std::move(root));
    }
    // Asks for the root again because the local one above was moved into the child list, or was
    // never loaded.
    if (const auto root = std::dynamic_pointer_cast<FrameworkElement>(ContentRoot())) root->DataContext(content);
}

const DependencyProperty& UserControl::ContentProperty() {
    static const auto& p = DependencyProperty::Register("Content", xaml_typename<UIElement>(), xaml_typename<UserControl>(),
                                                        PropertyMetadata(nullptr));
    return p;
}

void UserControl::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    Control::OnPropertyChanged(e);
    if (&e.Property() == &ContentProperty()) {
        // The old child goes even when the new value is null, which leaves the control empty.
        ClearVisualChildren();
        if (auto element = e.NewValue().try_as<UIElement>()) AppendVisualChild(std::move(element));
    }
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

// Calling each accessor runs its registration now instead of at first use, so the properties exist
// before the type names are registered.
void RegisterControlMarkup() {
    (void)Control::IsEnabledProperty();
    (void)ContentControl::ContentProperty();
    (void)ContentControl::ContentTemplateProperty();
    (void)ContentControl::ContentTemplateSelectorProperty();
    (void)UserControl::ContentProperty();
    RegisterType<Control, FrameworkElement>("Control");
    RegisterType<ContentControl, Control>("ContentControl", "Content");
    RegisterType<UserControl, Control>("UserControl", "Content");
}

}  // namespace Platform::Xaml::Markup
