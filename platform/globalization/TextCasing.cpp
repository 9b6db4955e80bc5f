/*
 * Upper-cases and trims UTF-8 text independently of the process locale. Pure ASCII is upper-cased
 * byte by byte, other text goes through ICU's UTF-16 strings, and trimming walks code points
 * inwards from both ends without copying.
 */
#include "platform/globalization/TextCasing.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace Platform::Globalization {

namespace {

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        // char may be signed, so without the cast a byte of 0x80 or more could compare as
        // negative.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The platform counts the separators and the C0 controls 9 to 13, 0x85 as white space.
bool IsWhiteSpace(UChar32 c) { return u_isUWhiteSpace(c) || (c >= 0x09 && c <= 0x0D) || c == 0x85; }

}  // namespace

std::string ToUpperInvariant(std::string_view text) {
    if (IsAscii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

// The result points into the caller's text and must not outlive it.
std::string_view TrimWhiteSpace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // U8_NEXT gives a negative value for malformed UTF-8, which ends the trimming and keeps
        // those bytes.
        if (c < 0 || !IsWhiteSpace(c)) break;
        begin = next;
    }
    int32_t end = length;
    // Stops at `begin`, so text that is all white space gives an empty view.
    while (end > begin) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, 0, previous, c);
        if (c < 0 || !IsWhiteSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace Platform::Globalization
