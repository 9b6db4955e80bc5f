#pragma once

#include <string>
#include <string_view>

namespace Platform::Net {

// RFC 3986's unreserved characters: ASCII letters, digits and "-", ".", "_", "~".
constexpr bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
           c == '~';
}

// Every byte of `text` that `kept` refuses becomes "%" and two upper-case hexadecimal digits; with
// `spaceAsPlus` a blank becomes "+" instead, as form bodies write it.
template <class Kept>
std::string PercentEncode(std::string_view text, Kept&& kept, bool spaceAsPlus = false) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (kept(u)) {
            out += c;
        } else if (spaceAsPlus && c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0x0F];
        }
    }
    return out;
}

}  // namespace Platform::Net
