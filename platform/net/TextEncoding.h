#pragma once

#include <string>
#include <string_view>

// Conversion between UTF-8 and the character sets that HTTP bodies declare: UTF-8 is checked and kept as it came,
// every other set goes through glibc's iconv.
namespace Platform::Net::Detail {

bool IsUtf8Name(std::string_view charset);
bool IsKnownCharset(std::string_view charset);

// Bytes that the character set cannot hold become U+FFFD, the way a reader of text bodies treats them;
// an unknown character set is an InvalidOperationException.
std::string DecodeToUtf8(std::string_view bytes, std::string_view charset);
// ArgumentException for an unknown character set or a character the set cannot hold.
std::string EncodeFromUtf8(std::string_view text, std::string_view charset);

}  // namespace Platform::Net::Detail
