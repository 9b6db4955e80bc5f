/*
 * Converts text, name/value pairs and raw bytes into message bodies and back. The constructors
 * encode first, let the base class store the bytes, and then set a Content-Type that describes
 * them. The read methods do their work before they return, so the task only carries a finished
 * result or error.
 */
#include "platform/net/HttpContent.h"

#include "platform/net/PercentEncoding.h"

#include <cctype>

#include "platform/net/TextEncoding.h"

namespace Platform::Net {

Async::Task<std::string> HttpContent::ReadAsStringAsync() const {
    try {
        const auto type = _headers.ContentType();
        const auto charset = type ? type->CharSet() : std::nullopt;
        return Async::Task<std::string>::FromResult(Detail::DecodeToUtf8(_bytes, charset ? *charset : "utf-8"));
    } catch (...) {
        // A failed decode is stored in the task, so the caller meets it there and not as a throw
        // from this call.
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

std::string FormUrlEncode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += '&';
        // Even an empty pair appends "=", so out is non-empty from the second pair on and the
        // separator test above holds.
        out += PercentEncode(name, IsUnreserved, true) + "=" + PercentEncode(value, IsUnreserved, true);
    }
    return out;
}

FormUrlEncodedContent::FormUrlEncodedContent(const std::vector<std::pair<std::string, std::string>>& nameValueCollection)
    : ByteArrayContent(FormUrlEncode(nameValueCollection)) {
    Headers().ContentType(MediaTypeHeaderValue("application/x-www-form-urlencoded"));
}

}  // namespace Platform::Net
