#pragma once

#include <string>

#include "platform/xaml/FrameworkElement.h"

namespace Platform::Xaml::Controls {

// One line of text, measured by the installed text measurer, or estimated from its length without one.
class TextBlock : public FrameworkElement {
public:
    static const DependencyProperty& TextProperty();
    static const DependencyProperty& FontSizeProperty();
    std::string Text() const { return GetValueAs<std::string>(TextProperty()); }
    void Text(const std::string& value) { SetValue(TextProperty(), box_value(value)); }
    double FontSize() const { return GetValueAs<double>(FontSizeProperty()); }
    void FontSize(double value) { SetValue(FontSizeProperty(), box_value(value)); }

protected:
    Size MeasureOverride(Size availableSize) override;
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;
};

}  // namespace Platform::Xaml::Controls
