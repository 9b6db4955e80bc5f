/*
 * Sizes a line of text by one of two paths: the installed measurer when there is one, else an
 * estimate from the code point count and font size. A change of text or font size asks for a new
 * measure.
 */
#include "platform/xaml/TextBlock.h"

#include <algorithm>
#include <cmath>

#include "platform/xaml/MarkupRegistration.h"
#include "platform/xaml/TextMeasurer.h"

namespace Platform::Xaml::Controls {

const DependencyProperty& TextBlock::TextProperty() {
    static const auto& p = RegisterProperty<std::string, TextBlock>("Text", box_value(std::string()));
    return p;
}
const DependencyProperty& TextBlock::FontSizeProperty() {
    static const auto& p = RegisterProperty<double, TextBlock>("FontSize", box_value(14.0));
    return p;
}

Size TextBlock::MeasureOverride(Size availableSize) {
    const double size = FontSize();
    if (auto* measurer = Media::TextMeasurer::Current()) {
        const Size measured = measurer->Measure(Text(), size);
        // Only the width is limited to the room available; the height stays that of one line, as
        // text does not wrap here.
        return {std::isfinite(availableSize.Width) ? std::min(measured.Width, availableSize.Width) : measured.Width,
                measured.Height};
    }
    // Half the font size for each code point: ten at size 14 give a width of 70 and a height of
    // 18.62, rounded up to 19.
    const double width = static_cast<double>(Media::CodePointCount(Text())) * size * 0.5;
    return {std::isfinite(availableSize.Width) ? std::min(width, availableSize.Width) : width, std::ceil(size * 1.33)};
}

void TextBlock::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    FrameworkElement::OnPropertyChanged(e);
    if (&e.Property() == &TextProperty() || &e.Property() == &FontSizeProperty()) InvalidateMeasure();
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using Controls::TextBlock;

void RegisterTextBlockMarkup() {
    (void)TextBlock::TextProperty();
    (void)TextBlock::FontSizeProperty();
    RegisterType<TextBlock, FrameworkElement>("TextBlock", "Text");
}

}  // namespace Platform::Xaml::Markup
