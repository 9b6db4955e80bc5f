#include "platform/net/TextEncoding.h"

#include <iconv.h>

#include <cerrno>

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

}  // namespace

bool IsUtf8Name(std::string_view charset) { return EqualsIgnoreCase(charset, "utf-8") || EqualsIgnoreCase(charset, "utf8"); }

bool IsKnownCharset(std::string_view charset) { return Converter("UTF-8", charset).Valid(); }

std::string DecodeToUtf8(std::string_view bytes, std::string_view charset) {
    Converter converter("UTF-8", charset);
    if (!converter.Valid()) {
        throw InvalidOperationException(
            "The character set provided in ContentType is invalid. Cannot read content as string using an invalid character set.");
    }
    if (IsUtf8Name(charset) && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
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
