#pragma once

#include <string>
#include <string_view>

#include "platform/net/PercentEncoding.h"

namespace Platform::Net {

class WebUtility {
public:
    // Form URL encoding: UTF-8 bytes; ASCII letters, digits and "-_.!*()" kept, a blank as "+", every other
    // byte as "%" and two upper-case hexadecimal digits.
    static std::string UrlEncode(std::string_view value) { return PercentEncode(value, IsFormKept, true); }

private:
    static constexpr bool IsFormKept(unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
               c == '!' || c == '*' || c == '(' || c == ')';
    }
};

}  // namespace Platform::Net
