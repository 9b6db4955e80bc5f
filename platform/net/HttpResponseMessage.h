#pragma once

#include <memory>
#include <string>

#include "platform/net/HttpContent.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/HttpRequestMessage.h"

namespace Platform::Net {

class HttpResponseMessage {
public:
    explicit HttpResponseMessage(int statusCode = 200);

    int StatusCode() const { return _statusCode; }
    void StatusCode(int value);
    const std::string& ReasonPhrase() const { return _reasonPhrase; }
    void ReasonPhrase(std::string value) { _reasonPhrase = std::move(value); }
    bool IsSuccessStatusCode() const { return _statusCode >= 200 && _statusCode <= 299; }

    HttpResponseHeaders& Headers() { return _headers; }
    const HttpResponseHeaders& Headers() const { return _headers; }

    // Never null: a response without a body has empty content.
    const std::shared_ptr<HttpContent>& Content() const { return _content; }
    void Content(std::shared_ptr<HttpContent> value);

    const std::shared_ptr<HttpRequestMessage>& RequestMessage() const { return _requestMessage; }
    void RequestMessage(std::shared_ptr<HttpRequestMessage> value) { _requestMessage = std::move(value); }

    // HttpRequestException carrying the status when the status is outside 200 to 299.
    HttpResponseMessage& EnsureSuccessStatusCode();

private:
    int _statusCode;
    std::string _reasonPhrase;
    HttpResponseHeaders _headers;
    std::shared_ptr<HttpContent> _content;
    std::shared_ptr<HttpRequestMessage> _requestMessage;
};

namespace Detail {
// The standard phrase of a status code, or "" when it has none; HTTP/2 replies carry no phrase of their own.
std::string StandardReasonPhrase(int statusCode);
}  // namespace Detail

}  // namespace Platform::Net
