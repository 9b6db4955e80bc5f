/*
 * Reads an in-memory body as bytes or text, and builds the content kinds that set their own
 * Content-Type. Both readers do their work during the call and return a finished task; an
 * exception becomes a failed task instead of leaving the method.
 */
#include "platform/web/HttpContent.h"

#include "platform/net/HttpContent.h"
#include "platform/net/MediaTypeHeaderValue.h"
#include "platform/net/TextEncoding.h"

namespace Platform::Web::Http {

Async::Task<Storage::Streams::Buffer> IHttpContent::ReadAsBufferAsync() const {
    try {
        const auto* data = reinterpret_cast<const std::uint8_t*>(_bytes.data());
        return Async::Task<Storage::Streams::Buffer>::FromResult(Storage::Streams::Buffer::FromBytes({data, _bytes.size()}));
    } catch (...) {
        return Async::Task<Storage::Streams::Buffer>::FromException(std::current_exception());
    }
}

Async::Task<std::string> IHttpContent::ReadAsStringAsync() const {
    try {
        const auto type = _headers.ContentType();
        const auto charset = type ? type->CharSet() : std::nullopt;
        return Async::Task<std::string>::FromResult(Net::Detail::DecodeToUtf8(_bytes, charset ? *charset : "utf-8"));
    } catch (...) {
        return Async::Task<std::string>::FromException(std::current_exception());
    }
}

// The bytes are stored as given, so the declared charset is true only if the caller passes UTF-8.
HttpStringContent::HttpStringContent(std::string_view content) : IHttpContent(std::string(content)) {
    Headers().ContentType(Net::MediaTypeHeaderValue("text/plain", "UTF-8"));
}

// The pairs are encoded once, here; Bytes and both readers yield the encoded form.
HttpFormUrlEncodedContent::HttpFormUrlEncodedContent(const std::vector<std::pair<std::string, std::string>>& content)
    : IHttpContent(Net::FormUrlEncode(content)) {
    Headers().ContentType(Net::MediaTypeHeaderValue("application/x-www-form-urlencoded"));
}

}  // namespace Platform::Web::Http
