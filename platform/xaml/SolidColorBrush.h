#pragma once

#include "platform/services/Color.h"
#include "platform/xaml/Brush.h"

namespace Platform::Xaml::Media {

// A brush of one colour; markup writes the colour "#AARRGGBB" or "#RRGGBB".
class SolidColorBrush : public Brush {
public:
    SolidColorBrush() = default;
    explicit SolidColorBrush(UI::Color color) { Color(color); }

    static const DependencyProperty& ColorProperty();
    UI::Color Color() const { return GetValueAs<UI::Color>(ColorProperty()); }
    void Color(UI::Color value) { SetValue(ColorProperty(), box_value(value)); }

    // Makes the brush and the colour text known to markup; repeated calls do nothing more.
    static void RegisterMarkup();
};

}  // namespace Platform::Xaml::Media
