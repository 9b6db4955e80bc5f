#include "platform/net/HttpContent.h"

#include <cctype>

#include "platform/net/TextEncoding.h"

namespace Platform::Net {

Async::Task<std::string> HttpContent::ReadAsStringAsync() const {
    try {
        const auto type = _headers.ContentType();
        const auto charset = type ? type->CharSet() : std::nullopt;
        return Async::Task<std::string>::FromResult(Detail::DecodeToUtf8(_bytes, charset ? *charset : "utf-8"));
    } catch (...) {
        return Async::Task<std::string>::FromException(std::current_exception());
    }
}

Async::Task<std::vector<std::uint8_t>> HttpContent::ReadAsByteArrayAsync() const {
    return Async::Task<std::vector<std::uint8_t>>::FromResult(std::vector<std::uint8_t>(_bytes.begin(), _bytes.end()));
}

StringContent::StringContent(std::string_view content, std::string_view encoding, std::string_view mediaType)
    : ByteArrayContent(Detail::EncodeFromUtf8(content, encoding)) {
    Headers().ContentType(MediaTypeHeaderValue(mediaType, encoding));
}

namespace {

std::string Escape(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string FormUrlEncode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += '&';
        out += Escape(name) + "=" + Escape(value);
    }
    return out;
}

FormUrlEncodedContent::FormUrlEncodedContent(const std::vector<std::pair<std::string, std::string>>& nameValueCollection)
    : ByteArrayContent(FormUrlEncode(nameValueCollection)) {
    Headers().ContentType(MediaTypeHeaderValue("application/x-www-form-urlencoded"));
}

}  // namespace Platform::Net
