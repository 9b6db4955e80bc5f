/*
 * Gives the brush its Color property, transparent by default, and teaches markup to read colours
 * from text. RegisterMarkup installs a converter for the colour type itself, not just for this
 * brush, and that converter boxes what ParseColor returns.
 */
#include "platform/xaml/SolidColorBrush.h"

#include <string>

#include "platform/xaml/XamlTypeRegistry.h"

namespace Platform::Xaml::Media {

namespace {

UI::Color ParseColor(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // The length test comes first, so front() is never called on empty text.
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#')
        throw FormatException("Not a colour: " + std::string(text));
    std::uint32_t value = 0;
    for (const char c : text.substr(1)) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else throw FormatException("Not a colour: " + std::string(text));
        // Each digit shifts the earlier ones up four bits; eight digits exactly fill the 32 bits.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    // "#FF8000" has been read as 0x00FF8000 and becomes 0xFFFF8000 here.
    if (text.size() == 7) value |= 0xFF000000u;  // no alpha given: opaque
    // The casts keep the low byte of each shifted value, giving alpha, red, green and blue in
    // turn.
    return UI::Color::FromArgb(static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                               static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value));
}

}  // namespace

const DependencyProperty& SolidColorBrush::ColorProperty() {
    static const auto& p = DependencyProperty::Register("Color", xaml_typename<UI::Color>(), xaml_typename<SolidColorBrush>(),
                                                        PropertyMetadata(box_value(UI::Colors::Transparent())));
    return p;
}

void SolidColorBrush::RegisterMarkup() {
    static const bool done = [] {
        (void)ColorProperty();
        Markup::XamlTypeRegistry::Register<SolidColorBrush, DependencyObject>("SolidColorBrush");
        Markup::XamlTypeRegistry::RegisterTextConverter(typeid(UI::Color),
                                                        [](std::string_view text) { return box_value(ParseColor(text)); });
        return true;
    }();
    (void)done;
}

}  // namespace Platform::Xaml::Media
