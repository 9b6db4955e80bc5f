/*
 * Holds the parts of a request until HttpClient sends it. The setters check nothing: a missing or
 * relative URI, a scheme other than http and https, or a zero limit is accepted here and fails the
 * task of SendRequestAsync.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/net/HttpHeaders.h"
#include "platform/net/Uri.h"
#include "platform/web/HttpContent.h"
#include "platform/web/HttpMethod.h"

namespace Platform::Web::Http {

using HttpRequestHeaderCollection = Platform::Net::HttpRequestHeaders;

class HttpRequestMessage {
public:
    // Starts as GET without a URI, so RequestUri must be set before sending.
    HttpRequestMessage() : _method(HttpMethod::Get()) {}
    HttpRequestMessage(HttpMethod method, Net::Uri uri) : _method(std::move(method)), _requestUri(std::move(uri)) {}

    const HttpMethod& Method() const { return _method; }
    void Method(HttpMethod value) { _method = std::move(value); }

    const std::optional<Net::Uri>& RequestUri() const { return _requestUri; }
    void RequestUri(std::optional<Net::Uri> value) { _requestUri = std::move(value); }

    HttpRequestHeaderCollection& Headers() { return _headers; }
    const HttpRequestHeaderCollection& Headers() const { return _headers; }

    const std::shared_ptr<IHttpContent>& Content() const { return _content; }
    // Null is allowed and means no body, unlike in a response, which puts empty content in its
    // place.
    void Content(std::shared_ptr<IHttpContent> value) { _content = std::move(value); }

    // Body bytes this request's response may hold; unset takes the client's limit. Zero is refused when sent.
    const std::optional<std::uint64_t>& MaxResponseContentBufferSize() const { return _maxResponseContentBufferSize; }
    void MaxResponseContentBufferSize(std::optional<std::uint64_t> value) { _maxResponseContentBufferSize = value; }

private:
    HttpMethod _method;
    std::optional<Net::Uri> _requestUri;
    HttpRequestHeaderCollection _headers;
    // Shared with the caller, so header changes made through another pointer before sending go out
    // too.
    std::shared_ptr<IHttpContent> _content;
    std::optional<std::uint64_t> _maxResponseContentBufferSize;
};

}  // namespace Platform::Web::Http
