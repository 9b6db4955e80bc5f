/*
 * Turns numbers into a culture's text and back by way of a plain ASCII form. The formatters let
 * std::to_chars produce digits with "-" and ".", then Localise swaps in the culture's symbols;
 * ParseSingle goes the other way, rewriting the culture's symbols to ASCII for std::from_chars.
 * Neither direction depends on the C library's numeric locale. The symbols come from ForLocale,
 * and CurrentInfo caches the last set under the mutex that also guards the culture name kept by
 * KeepNumberCulture.
 */
#include "platform/globalization/NumberFormatInfo.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include "platform/core/Exceptions.h"
#include "platform/globalization/LocaleDetail.h"

namespace Platform::Globalization {

namespace {

std::string Utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

NumberFormatInfo NumberFormatInfo::InvariantInfo() { return NumberFormatInfo(); }

NumberFormatInfo NumberFormatInfo::ForLocale(std::string_view localeName) {
    if (Detail::IsInvariantLocale(localeName)) return InvariantInfo();
    // Number texts use Latin digits whatever the culture's native digits are.
    UErrorCode status = U_ZERO_ERROR;
    // The keyword can only be added to a finished name, so the locale is built twice: "ar-EG"
    // becomes "ar_EG", then the same locale with numbers=latn, which selects the separators and
    // signs that go with Latin digits.
    const icu::Locale locale(icu::Locale::createCanonical(Detail::IcuLocaleName(localeName).c_str()).getName(), nullptr, nullptr,
                             "numbers=latn");
    const icu::DecimalFormatSymbols symbols(locale, status);
    NumberFormatInfo info;
    // On failure the info still holds the member defaults, which are the invariant symbols.
    if (U_FAILURE(status)) return info;
    info._decimalSeparator = Utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    info._negativeSign = Utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
    info._nanSymbol = Utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kNaNSymbol));
    info._positiveInfinity = Utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kInfinitySymbol));
    // Composed from two symbols, so a culture whose minus is U+2212 gets that character before its
    // infinity sign too.
    info._negativeInfinity = info._negativeSign + info._positiveInfinity;
    return info;
}

namespace {
// Also guards the cache inside CurrentInfo, so a change of culture cannot fall between choosing
// the name and returning the symbols.
std::mutex cultureMutex;
std::string keptCulture;  // guarded by cultureMutex
}  // namespace

void KeepNumberCulture(std::string localeName) {
    std::lock_guard lock(cultureMutex);
    // Nothing is loaded here: the next CurrentInfo sees that the name differs from its cached one
    // and builds the symbols then.
    keptCulture = std::move(localeName);
}

NumberFormatInfo NumberFormatInfo::CurrentInfo() {
    // ICU's symbol data is slow to build, so the last culture is kept for as long as the locale stays.
    static std::string cachedName = "C";
    static NumberFormatInfo cached;
    std::lock_guard lock(cultureMutex);
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // A kept culture wins over LC_NUMERIC; "C" is the last resort when setlocale returns null.
    const std::string name = !keptCulture.empty() ? keptCulture : current ? current : "C";
    if (name != cachedName) {
        cached = ForLocale(name);
        cachedName = name;
    }
    return cached;
}

namespace {

// Swaps the ASCII minus sign and decimal point of a locale-free number text for the culture's symbols.
std::string Localise(std::string_view ascii, const NumberFormatInfo& info) {
    std::string out;
    out.reserve(ascii.size() + 4);
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        const char c = ascii[i];
        // Only a leading minus is the number's sign. The one in an exponent stays ASCII, so
        // "-1E-05" changes just its first character.
        if (c == '-' && i == 0) {
            out += info.NegativeSign();
        } else if (c == '.') {
            out += info.NumberDecimalSeparator();
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// Takes the shortest round-trip digits and the exponent from the scientific form and lays them out
// again: 1.5e+20 gives digits "15" and exponent 20, hence "1.5E+20". NaN and the infinities leave
// early because their texts have no 'e' to split at.
std::string FormatGeneral(double value, const NumberFormatInfo& info) {
    if (std::isnan(value)) return info.NaNSymbol();
    if (std::isinf(value)) return value > 0 ? info.PositiveInfinitySymbol() : info.NegativeInfinitySymbol();

    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    const auto e = scientific.find('e');
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (char c : scientific.substr(0, e)) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    int exponent = 0;
    std::string_view exponentText = scientific.substr(e + 1);
    // std::from_chars does not accept a leading plus.
    if (exponentText[0] == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    std::string ascii = negative ? "-" : "";
    // 1e14 is still written out in full while 1e15 becomes "1E+15"; 0.0001 (exponent -4) stays
    // plain while 0.00001 becomes "1E-05".
    if (exponent >= 15 || exponent <= -5) {
        ascii += digits[0];
        if (digits.size() > 1) ascii += "." + digits.substr(1);
        const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
        ascii += exponent < 0 ? "E-" : "E+";
        if (magnitude.size() < 2) ascii += '0';
        ascii += magnitude;
    } else if (exponent < 0) {
        // For 0.00012 the digits are "12" and the exponent is -4, so three zeros go between the
        // point and the digits.
        ascii += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        // The number of digits before the point. 1500 has digits "15" and exponent 3, so whole is
        // 4 and two zeros are appended; 12.5 has digits "125" and exponent 1, so the point goes in
        // after two digits.
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            ascii += digits + std::string(whole - digits.size(), '0');
        } else {
            ascii += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return Localise(ascii, info);
}

std::string FormatFixed(double value, int decimals, const NumberFormatInfo& info) {
    if (std::isnan(value)) return info.NaNSymbol();
    if (std::isinf(value)) return value > 0 ? info.PositiveInfinitySymbol() : info.NegativeInfinitySymbol();
    // Checked after NaN and the infinities, which return their symbol whatever `decimals` is.
    if (decimals < 0 || decimals > 99) throw ArgumentOutOfRangeException("decimals");
    // The longest text is a sign, 309 digits, the point and 99 decimals, 410 characters, so the
    // result always fits.
    char buffer[512];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    return Localise(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), info);
}

float ParseSingle(std::string_view text, const NumberFormatInfo& info) {
    const auto fail = [&]() -> float { throw FormatException("Input string was not in a correct format."); };
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) return fail();
    text = text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);

    // The symbols must match the whole trimmed text exactly, including case. They are tried before
    // the sign is removed, because the negative infinity symbol begins with it.
    if (text == info.NaNSymbol()) return std::numeric_limits<float>::quiet_NaN();
    if (text == info.PositiveInfinitySymbol()) return std::numeric_limits<float>::infinity();
    if (text == info.NegativeInfinitySymbol()) return -std::numeric_limits<float>::infinity();

    std::string ascii;
    // Only the culture's own sign is taken here. A leading plus is left in the text, so no digit
    // is seen and the parse fails.
    if (text.starts_with(info.NegativeSign())) {
        ascii.push_back('-');
        text.remove_prefix(info.NegativeSign().size());
    }
    bool digitSeen = false;
    bool separatorSeen = false;
    while (!text.empty()) {
        const char c = text[0];
        if (c >= '0' && c <= '9') {
            digitSeen = true;
            ascii.push_back(c);
            text.remove_prefix(1);
        } else if (!separatorSeen && text.starts_with(info.NumberDecimalSeparator())) {
            separatorSeen = true;
            ascii.push_back('.');
            text.remove_prefix(info.NumberDecimalSeparator().size());
        } else {
            break;
        }
    }
    if (!digitSeen) return fail();
    // Tells whether a nonzero digit stands before the point: true for "12.5" (0 < 2), false for
    // "0.001" (4 > 1). Without a point, find returns npos and any nonzero digit counts.
    const bool wholeNonZero = ascii.find_first_of("123456789") < ascii.find('.');
    bool hasExponent = false;
    bool positiveExponent = true;
    if (!text.empty() && (text[0] == 'e' || text[0] == 'E')) {
        hasExponent = true;
        ascii.push_back('e');
        text.remove_prefix(1);
        // The exponent takes an ASCII minus as well as the culture's sign, matching Localise,
        // which leaves the exponent's minus in ASCII.
        if (!text.empty() && (text[0] == '+' || text.starts_with(info.NegativeSign()) || text[0] == '-')) {
            positiveExponent = text[0] == '+';
            ascii.push_back(positiveExponent ? '+' : '-');
            text.remove_prefix(text[0] == '+' || text[0] == '-' ? 1 : info.NegativeSign().size());
        }
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (text.empty() || text[0] < '0' || text[0] > '9') return fail();
        while (!text.empty() && text[0] >= '0' && text[0] <= '9') {
            ascii.push_back(text[0]);
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) return fail();

    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    float value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // std::from_chars leaves `value` untouched here and does not say which end of the range was
    // passed, so that is worked out next.
    if (ec == std::errc::result_out_of_range) {
        // Past the float range: an infinity when the magnitude is large, zero when it is tiny.
        double wide = 0;
        const auto [widePtr, wideEc] = std::from_chars(begin, end, wide);
        // A double settles most cases: "1e40" reads as more than 1 and gives infinity, "1e-50"
        // gives zero. When the double is out of range too, as for "1e400", the exponent's sign
        // decides, or without an exponent the digits before the point.
        const bool large = wideEc == std::errc() ? std::fabs(wide) > 1 : hasExponent ? positiveExponent : wholeNonZero;
        const bool negative = ascii[0] == '-';
        if (large) return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        return negative ? -0.0f : 0.0f;
    }
    if (ec != std::errc() || ptr != end) return fail();
    return value;
}

}  // namespace Platform::Globalization
