#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Color.h"

namespace Halvo::Utils::UI {

// Colour texts and numbers to colours and back. Stateless; any thread.
class ColorConverter {
public:
    // The first "#" that has hexadecimal digits behind it, anywhere in the text, with 3, 4, 6 or 8 of them
    // (#RGB, #ARGB, #RRGGBB, #AARRGGBB; either letter case). Anything else raises FormatException with the
    // two-line message below.
    static Platform::UI::Color ToColor(std::string_view value);
    // 0xAARRGGBB.
    static Platform::UI::Color ToColor(std::int32_t value);

    // Six or eight digits (alpha first), one leading "#" and white space around allowed, characters past the
    // sixth colour digit ignored. Nothing only for an empty text; fewer than six digits raise
    // ArgumentOutOfRangeException, a used character that is not a hexadecimal digit FormatException.
    static std::optional<Platform::UI::Color> HexToColor(std::string_view hexColor);
    static std::optional<Platform::UI::Color> GetColor(std::string_view colorString) { return HexToColor(colorString); }

    static std::vector<std::uint8_t> DecodeFromHexString(std::string_view hexString);
    // "#rrggbb" in lower case, each value with at least two digits; values are not clamped, a negative one is
    // written as its 32-bit two's complement.
    static std::string RGBToHex(std::int32_t r, std::int32_t g, std::int32_t b);

    // Luma 0.299 R + 0.587 G + 0.114 B of 120 or more; alpha plays no part.
    static bool IsLight(Platform::UI::Color color);
    static bool IsLightColor(Platform::UI::Color color) { return IsLight(color); }

    static constexpr std::string_view FormatMessage =
        "ColorCode不符合规范,应该以#开头,加上3,4,6或8位的16进制颜色值(ARGB顺序).\r\n"
        "#123(#FF112233),#1234(11223344),#123456(#FF123456),#12345678(#12345678),都是合法的颜色代码格式.\r\n";

private:
    static std::int32_t GetIntFromHex(std::u16string_view strHex);
    static double GetLumaFromColor(Platform::UI::Color color);
};

}  // namespace Halvo::Utils::UI
