#pragma once

#include <memory>
#include <string>

#include "platform/net/HttpHeaders.h"
#include "platform/web/HttpContent.h"
#include "platform/web/HttpRequestMessage.h"

namespace Platform::Web::Http {

using HttpResponseHeaderCollection = Platform::Net::HttpResponseHeaders;

// Any status from 0 to 999 may be held; the names cover the ones callers test for.
enum class HttpStatusCode : int {
    None = 0,
    Ok = 200,
    NoContent = 204,
    BadRequest = 400,
    NotFound = 404,
    InternalServerError = 500,
};

class HttpResponseMessage {
public:
    // ArgumentOutOfRangeException for a status outside 0 to 999.
    explicit HttpResponseMessage(HttpStatusCode statusCode = HttpStatusCode::Ok);

    HttpStatusCode StatusCode() const { return _statusCode; }
    void StatusCode(HttpStatusCode value);
    const std::string& ReasonPhrase() const { return _reasonPhrase; }
    void ReasonPhrase(std::string value) { _reasonPhrase = std::move(value); }
    bool IsSuccessStatusCode() const;

    HttpResponseHeaderCollection& Headers() { return _headers; }
    const HttpResponseHeaderCollection& Headers() const { return _headers; }

    // Never null: a response without a body has empty content.
    const std::shared_ptr<IHttpContent>& Content() const { return _content; }
    void Content(std::shared_ptr<IHttpContent> value);

    const std::shared_ptr<HttpRequestMessage>& RequestMessage() const { return _requestMessage; }
    void RequestMessage(std::shared_ptr<HttpRequestMessage> value) { _requestMessage = std::move(value); }

    // Net::HttpRequestException carrying the status when it lies outside 200 to 299.
    HttpResponseMessage& EnsureSuccessStatusCode();

    // Lets go of the body; the status and headers stay readable.
    void Close();

private:
    HttpStatusCode _statusCode;
    std::string _reasonPhrase;
    HttpResponseHeaderCollection _headers;
    std::shared_ptr<IHttpContent> _content;
    std::shared_ptr<HttpRequestMessage> _requestMessage;
};

}  // namespace Platform::Web::Http
