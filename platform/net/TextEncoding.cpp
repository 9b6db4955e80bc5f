#include "platform/net/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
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

// One step over UTF-8 at the start of bytes: the length of the character there, or 0 when the bytes there
// are not a whole well-formed character. cutShort tells a sequence that is well begun but ends with the input.
std::size_t Utf8CharLength(std::string_view bytes, bool& cutShort) {
    cutShort = false;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return 1;
    // Lengths by lead byte as the old forms of UTF-8 had them, so that a long form counts as one bad
    // sequence cut short, as iconv counted it.
    std::size_t length = lead >= 0xC0 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF8 ? 4
                       : lead >= 0xF8 && lead < 0xFC                                       ? 5
                       : lead >= 0xFC && lead < 0xFE                                       ? 6
                                                                                           : 0;
    if (length == 0) return 0;
    const std::size_t available = std::min(length, bytes.size());
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < available; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    if (available < length) {
        cutShort = true;
        return 0;
    }
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length > 4 || code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// The offset of the first byte that does not begin a well-formed character, or the size when there is none.
std::size_t FirstInvalidUtf8(std::string_view bytes) {
    const char* const begin = bytes.data();
    const char* p = begin;
    const char* const end = begin + bytes.size();
    while (p != end) {
        // Text from the service is mostly ASCII: take it eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080u) break;
            p += 8;
        }
        if (p == end) break;
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        bool cutShort;
        const auto length = Utf8CharLength({p, static_cast<std::size_t>(end - p)}, cutShort);
        if (length == 0) break;
        p += length;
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
        bool cutShort;
        Utf8CharLength(bytes, cutShort);
        if (cutShort) return text;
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
