#include "platform/net/TextEncoding.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/net/HttpGrammar.h"

namespace Platform::Net::Detail {

namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

class Converter {
public:
    Converter(std::string_view to, std::string_view from) {
        // Only plain names: iconv would read suffixes such as "//IGNORE" as instructions.
        if (IsToken(to) && IsToken(from)) _cd = iconv_open(std::string(to).c_str(), std::string(from).c_str());
    }
    ~Converter() {
        if (Valid()) iconv_close(_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return _cd != reinterpret_cast<iconv_t>(-1); }

    // Returns false at the first input it cannot convert, when replace is false.
    bool Convert(std::string_view input, std::string& output, bool replace) {
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const auto result = iconv(_cd, &in, &inLeft, &out, &outLeft);
            output.append(buffer, out - buffer);
            if (result != static_cast<std::size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            if (!replace) return false;
            output.append(ReplacementCharacter);
            if (errno == EINVAL) break;  // a sequence cut short at the end
            ++in;
            --inLeft;
            iconv(_cd, nullptr, nullptr, nullptr, nullptr);
        }
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(_cd, nullptr, nullptr, &out, &outLeft);
        output.append(buffer, out - buffer);
        return true;
    }

private:
    iconv_t _cd = reinterpret_cast<iconv_t>(-1);
};

// Whether bytes, which do not begin with a well-formed character, begin with a sequence that the end of the
// input cut short: a lead byte followed only by continuation bytes, fewer than it announces. Lead bytes count
// as the old long forms of UTF-8 had them (up to six bytes), as iconv counted them.
bool CutShort(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = lead < 0xC0   ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF8 ? 4
                               : lead < 0xFC ? 5
                               : lead < 0xFE ? 6
                                             : 0;
    if (length == 0 || bytes.size() >= length) return false;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return false;
    }
    return true;
}

// The offset of the first byte that does not begin a well-formed character, or the size when there is none.
std::size_t FirstInvalidUtf8(std::string_view bytes) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* const end = begin + bytes.size();
    const auto within = [](unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; };
    while (p != end) {
        // Text from the service is mostly ASCII: skip it eight bytes at a time, up to the first byte that is not.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (const auto high = word & 0x8080808080808080u) {
                constexpr bool little = std::endian::native == std::endian::little;
                p += (little ? std::countr_zero(high) : std::countl_zero(high)) / 8;
                break;
            }
            p += 8;
        }
        if (p == end) break;
        const auto c = *p;
        const auto left = end - p;
        if (c < 0x80) {
            ++p;
        } else if (within(c, 0xC2, 0xDF)) {
            if (left < 2 || !within(p[1], 0x80, 0xBF)) break;
            p += 2;
        } else if (within(c, 0xE0, 0xEF)) {
            // No overlong forms (E0 needs A0 or more) and no surrogates (ED stays below A0).
            const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = c == 0xED ? 0x9F : 0xBF;
            if (left < 3 || !within(p[1], low, high) || !within(p[2], 0x80, 0xBF)) break;
            p += 3;
        } else if (within(c, 0xF0, 0xF4)) {
            // No overlong forms (F0 needs 90 or more) and nothing past U+10FFFF (F4 stays below 90).
            const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
            if (left < 4 || !within(p[1], low, high) || !within(p[2], 0x80, 0xBF) || !within(p[3], 0x80, 0xBF)) break;
            p += 4;
        } else {
            break;
        }
    }
    return static_cast<std::size_t>(p - begin);
}

// Well-formed UTF-8 is kept as it came. Each byte that does not begin a well-formed character becomes U+FFFD,
// and a character cut short by the end of the input becomes one U+FFFD.
std::string DecodeUtf8(std::string_view bytes) {
    std::size_t good = FirstInvalidUtf8(bytes);
    if (good == bytes.size()) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + 16);
    while (good < bytes.size()) {
        text.append(bytes.substr(0, good));
        bytes.remove_prefix(good);
        text.append(ReplacementCharacter);
        if (CutShort(bytes)) return text;
        bytes.remove_prefix(1);
        good = FirstInvalidUtf8(bytes);
    }
    text.append(bytes);
    return text;
}

}  // namespace

bool IsUtf8Name(std::string_view charset) { return EqualsIgnoreCase(charset, "utf-8") || EqualsIgnoreCase(charset, "utf8"); }

bool IsKnownCharset(std::string_view charset) { return Converter("UTF-8", charset).Valid(); }

std::string DecodeToUtf8(std::string_view bytes, std::string_view charset) {
    if (IsUtf8Name(charset)) {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        return DecodeUtf8(bytes);
    }
    Converter converter("UTF-8", charset);
    if (!converter.Valid()) {
        throw InvalidOperationException(
            "The character set provided in ContentType is invalid. Cannot read content as string using an invalid character set.");
    }
    std::string text;
    text.reserve(bytes.size());
    converter.Convert(bytes, text, true);
    return text;
}

std::string EncodeFromUtf8(std::string_view text, std::string_view charset) {
    if (IsUtf8Name(charset)) return std::string(text);
    Converter converter(charset, "UTF-8");
    if (!converter.Valid())
        throw ArgumentException("'" + std::string(charset) + "' is not a supported encoding name.", "encoding");
    std::string bytes;
    if (!converter.Convert(text, bytes, false)) {
        throw ArgumentException("The text cannot be encoded in '" + std::string(charset) + "'.", "content");
    }
    return bytes;
}

}  // namespace Platform::Net::Detail
