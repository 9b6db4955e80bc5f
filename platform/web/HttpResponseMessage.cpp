/*
 * Keeps a response consistent: the status stays within 0 to 999, a new status brings its standard
 * reason phrase, and the content is never null.
 */
#include "platform/web/HttpResponseMessage.h"

#include "platform/core/Exceptions.h"
#include "platform/net/HttpRequestException.h"
#include "platform/net/HttpResponseMessage.h"

namespace Platform::Web::Http {

namespace {
std::shared_ptr<IHttpContent> EmptyContent() { return std::make_shared<HttpBufferContent>(std::string()); }
}  // namespace

HttpResponseMessage::HttpResponseMessage(HttpStatusCode statusCode)
    : _statusCode(HttpStatusCode::None), _content(EmptyContent()) {
    // Goes through the setter, so the range check and the phrase come from one place; None only
    // fills the field until then.
    StatusCode(statusCode);
}

void HttpResponseMessage::StatusCode(HttpStatusCode value) {
    const auto code = static_cast<int>(value);
    if (code < 0 || code > 999) throw ArgumentOutOfRangeException("value");
    _statusCode = value;
    // Replaces a phrase set earlier, so a custom ReasonPhrase must be set after the status.
    _reasonPhrase = Net::Detail::StandardReasonPhrase(code);
}

bool HttpResponseMessage::IsSuccessStatusCode() const {
    const auto code = static_cast<int>(_statusCode);
    return code >= 200 && code <= 299;
}

void HttpResponseMessage::Content(std::shared_ptr<IHttpContent> value) { _content = value ? std::move(value) : EmptyContent(); }

HttpResponseMessage& HttpResponseMessage::EnsureSuccessStatusCode() {
    if (!IsSuccessStatusCode()) {
        const auto code = static_cast<int>(_statusCode);
        throw Net::HttpRequestException(
            "Response status code does not indicate success: " + std::to_string(code) + " (" + _reasonPhrase + ").", code);
    }
    return *this;
}

// Swaps in empty content; a caller that still holds the old content's pointer can go on reading
// it.
void HttpResponseMessage::Close() { _content = EmptyContent(); }

}  // namespace Platform::Web::Http
