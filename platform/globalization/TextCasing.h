#pragma once

#include <string>
#include <string_view>

// Upper-casing and trimming of UTF-8 texts the way the platform's string operations do them.
namespace Platform::Globalization {

// Full Unicode upper-casing under the invariant culture ("ß" becomes "SS"); a byte that is not UTF-8 becomes
// U+FFFD.
std::string ToUpperInvariant(std::string_view text);

// Drops Unicode white space (U+0020, tabs, line ends, U+00A0, U+3000 and the rest) at both ends.
std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace Platform::Globalization
