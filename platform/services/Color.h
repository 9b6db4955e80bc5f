/*
 * Plain colour values, compared channel by channel and usable in constant expressions.
 */
#pragma once

#include <cstdint>

namespace Platform::UI {

// A colour with alpha, eight bits a channel.
struct Color {
    std::uint8_t A = 0;
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    static constexpr Color FromArgb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {a, r, g, b}; }
    friend bool operator==(const Color&, const Color&) = default;
};

struct Colors {
    static constexpr Color White() { return {0xFF, 0xFF, 0xFF, 0xFF}; }
    static constexpr Color Black() { return {0xFF, 0x00, 0x00, 0x00}; }
    // White with zero alpha, so it does not compare equal to FromArgb(0, 0, 0, 0).
    static constexpr Color Transparent() { return {0x00, 0xFF, 0xFF, 0xFF}; }
};

}  // namespace Platform::UI
