/*
 * Finds where a JSON number literal ends and turns such a literal into a double, whatever the
 * process locale.
 */
#include "platform/json/JsonNumber.h"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>
#include <system_error>

namespace Platform::Json::Detail {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Scanning "-12.5e3," from 0 returns 7, the index of the comma. A point or exponent without a
// digit after it makes the whole literal invalid.
std::size_t ScanNumber(std::string_view text, std::size_t pos) noexcept {
    const std::size_t n = text.size();
    std::size_t i = pos;
    if (i < n && text[i] == '-') ++i;
    if (i >= n || !IsDigit(text[i])) return std::string_view::npos;
    // A leading zero stands alone: "012" ends after the 0, and the caller meets the "12" as
    // unexpected text.
    if (text[i] == '0') {
        ++i;
    } else {
        while (i < n && IsDigit(text[i])) ++i;
    }
    if (i < n && text[i] == '.') {
        ++i;
        if (i >= n || !IsDigit(text[i])) return std::string_view::npos;
        while (i < n && IsDigit(text[i])) ++i;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (i >= n || !IsDigit(text[i])) return std::string_view::npos;
        while (i < n && IsDigit(text[i])) ++i;
    }
    return i;
}

double NumberValue(std::string_view literal) noexcept {
    double value = 0;
    const auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    (void)ptr;
    // For instance, 1e999 becomes infinity and 1e-999 becomes zero.
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here; strtod in the C locale gives the infinity or zero.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
        // strtod_l needs a null-terminated string, which a view does not promise.
        const std::string copy(literal);
        return strtod_l(copy.c_str(), nullptr, c);
    }
    return value;
}

}  // namespace Platform::Json::Detail
