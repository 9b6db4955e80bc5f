/*
 * Converts colours between text, packed integers and channel values, and judges their brightness.
 * The two text parsers differ: ToColor finds a "#" run anywhere and accepts short forms, while
 * HexToColor reads from the start of the trimmed text and needs at least six digits. Both put the
 * text in upper case first, because the digit helpers accept only "A" to "F".
 */
#include "utility/image/ColorConverter.h"

#include <cstdio>

#include <unicode/unistr.h>

#include "platform/core/Exceptions.h"
#include "platform/globalization/TextCasing.h"
#include "platform/security/CryptographicBuffer.h"

namespace Halvo::Utils::UI {

using Platform::UI::Color;

namespace {

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The digits behind the first "#" that has at least one; empty when no "#" has.
std::string_view HexRun(std::string_view text) {
    // The run ends at the first other character, so "x#G#FFF;" yields "FFF".
    for (std::size_t at = text.find('#'); at != std::string_view::npos; at = text.find('#', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && IsUpperHexDigit(text[end])) ++end;
        if (end > at + 1) return text.substr(at + 1, end - at - 1);
    }
    return {};
}

std::string Doubled(std::string_view digits) {
    std::string out;
    for (const char c : digits) out.append(2, c);
    return out;
}

}  // namespace

Color ColorConverter::ToColor(std::string_view value) {
    const std::string upper = Platform::Globalization::ToUpperInvariant(value);
    // The digits are a view into the upper-case text, which must stay alive until they are copied.
    const std::string_view digits = HexRun(upper);
    std::string built;
    switch (digits.size()) {
    // Each case builds eight digits in the order alpha, red, green, blue. "#F80" becomes
    // "FFFF8800" and "#8F80" becomes "88FF8800"; forms without alpha are opaque.
    case 3: built = "FF" + Doubled(digits); break;
    case 4: built = Doubled(digits); break;
    case 6: built = "FF" + std::string(digits); break;
    case 8: built = std::string(digits); break;
    default: break;
    }
    // Reached with nothing built when no run was found or its length is not 3, 4, 6 or 8.
    if (built.empty()) throw Platform::FormatException(std::string(FormatMessage));
    const auto bytes = DecodeFromHexString(built);
    return Color::FromArgb(bytes[0], bytes[1], bytes[2], bytes[3]);
}

Color ColorConverter::ToColor(std::int32_t value) {
    // Alpha is the top byte: -65536 is 0xFFFF0000, an opaque red.
    const auto bits = static_cast<std::uint32_t>(value);
    return Color::FromArgb(static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
                           static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits));
}

std::optional<Color> ColorConverter::HexToColor(std::string_view hexColor) {
    const std::string upper = Platform::Globalization::ToUpperInvariant(hexColor);
    // Tested before trimming, so empty text gives no colour while text of white space alone throws
    // further down.
    if (upper.empty()) return std::nullopt;
    const std::string_view trimmed = Platform::Globalization::TrimWhiteSpace(upper);
    // Counted and cut in UTF-16 units, as the platform's texts are.
    const icu::UnicodeString wide =
        icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), static_cast<int32_t>(trimmed.size())));
    std::u16string_view rest(reinterpret_cast<const char16_t*>(wide.getBuffer()), static_cast<std::size_t>(wide.length()));
    if (rest.empty()) throw Platform::ArgumentOutOfRangeException("startIndex");
    if (rest.front() == u'#') rest.remove_prefix(1);
    std::u16string_view alpha = u"FF";
    // Exactly eight units carry alpha in front; other lengths from six up use their first six at
    // full alpha.
    if (rest.size() == 8) {
        alpha = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    if (rest.size() < 6) throw Platform::ArgumentOutOfRangeException("length");
    const auto channel = [](std::u16string_view pair) {
        // Two digits make one byte: "1F" gives 1 * 16 + 15 = 31. A non-hex unit throws from the
        // helper.
        return static_cast<std::uint8_t>(GetIntFromHex(pair.substr(0, 1)) * 16 + GetIntFromHex(pair.substr(1, 1)));
    };
    return Color::FromArgb(channel(alpha), channel(rest.substr(0, 2)), channel(rest.substr(2, 2)), channel(rest.substr(4, 2)));
}

std::int32_t ColorConverter::GetIntFromHex(std::u16string_view strHex) {
    if (strHex.size() == 1 && strHex[0] >= u'A' && strHex[0] <= u'F') return strHex[0] - u'A' + 10;
    if (strHex.size() == 1 && strHex[0] >= u'0' && strHex[0] <= u'9') return strHex[0] - u'0';
    throw Platform::FormatException("Input string was not in a correct format.");
}

std::vector<std::uint8_t> ColorConverter::DecodeFromHexString(std::string_view hexString) {
    using Platform::Security::Cryptography::CryptographicBuffer;
    return CryptographicBuffer::CopyToByteArray(CryptographicBuffer::DecodeFromHexString(hexString));
}

std::string ColorConverter::RGBToHex(std::int32_t r, std::int32_t g, std::int32_t b) {
    // Room for the widest output: "#", three numbers of eight digits and the terminator take 26
    // bytes.
    char text[32];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(r), static_cast<unsigned>(g),
                  static_cast<unsigned>(b));
    return text;
}

double ColorConverter::GetLumaFromColor(Color color) {
    // The weights add up to 1, so the result stays within 0 to 255; alpha plays no part.
    return 0.299 * static_cast<double>(color.R) + 0.587 * static_cast<double>(color.G) + 0.114 * static_cast<double>(color.B);
}

// Pure green at about 149.7 counts as light, pure red at about 76.2 does not.
bool ColorConverter::IsLight(Color color) { return GetLumaFromColor(color) >= 120.0; }

}  // namespace Halvo::Utils::UI
