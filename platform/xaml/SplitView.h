/*
 * Declares a control that stores its open flag, pane, content and pane length as dependency
 * properties, with no fields beside them. The setters only store values; OnPropertyChanged then
 * brings the visual children and the layout into line.
 */
#pragma once

#include <memory>

#include "platform/xaml/Control.h"

namespace Platform::Xaml::Controls {

// A pane beside (or over) the content; the pane shows only while open.
class SplitView : public Control {
public:
    static const DependencyProperty& IsPaneOpenProperty();
    static const DependencyProperty& PaneProperty();
    static const DependencyProperty& ContentProperty();
    static const DependencyProperty& OpenPaneLengthProperty();
    bool IsPaneOpen() const { return GetValueAs<bool>(IsPaneOpenProperty()); }
    void IsPaneOpen(bool value) { SetValue(IsPaneOpenProperty(), box_value(value)); }
    // Null by default, so the layout code tests it before each use; the same holds for Content.
    std::shared_ptr<UIElement> Pane() const { return unbox_value<std::shared_ptr<UIElement>>(GetValue(PaneProperty())); }
    void Pane(std::shared_ptr<UIElement> value) { SetValue(PaneProperty(), IInspectable(std::move(value))); }
    std::shared_ptr<UIElement> Content() const { return unbox_value<std::shared_ptr<UIElement>>(GetValue(ContentProperty())); }
    void Content(std::shared_ptr<UIElement> value) { SetValue(ContentProperty(), IInspectable(std::move(value))); }
    // The width offered to the pane when measuring, 320 by default; arranging limits it to the
    // control's width.
    double OpenPaneLength() const { return GetValueAs<double>(OpenPaneLengthProperty()); }
    void OpenPaneLength(double value) { SetValue(OpenPaneLengthProperty(), box_value(value)); }

protected:
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;
    Size MeasureOverride(Size availableSize) override;
    Size ArrangeOverride(Size finalSize) override;

private:
    // Clears the visual children and adds them again from the current Content and Pane.
    void Rebuild();
};

}  // namespace Platform::Xaml::Controls
