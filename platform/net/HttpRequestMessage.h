/*
 * Describes one HTTP request as mutable data: a method, an optional URI, headers, an optional body
 * and an optional response limit. The setters store what they are given without checking it, so a
 * message may stay incomplete until it is used. The constructor taking text parses the URI first
 * and then delegates to the one taking a Uri.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/net/HttpContent.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/HttpMethod.h"
#include "platform/net/Uri.h"

namespace Platform::Net {

class HttpRequestMessage {
public:
    // Starts as a GET with no URI, null content and no limit of its own.
    HttpRequestMessage() : _method(HttpMethod::Get()) {}
    HttpRequestMessage(HttpMethod method, std::optional<Uri> requestUri)
        : _method(std::move(method)), _requestUri(std::move(requestUri)) {}
    // requestUri may be relative; FormatException when it is no URI at all.
    HttpRequestMessage(HttpMethod method, std::string_view requestUri)
        : HttpRequestMessage(std::move(method), Uri(requestUri, UriKind::RelativeOrAbsolute)) {}

    const HttpMethod& Method() const { return _method; }
    void Method(HttpMethod value) { _method = std::move(value); }

    const std::optional<Uri>& RequestUri() const { return _requestUri; }
    void RequestUri(std::optional<Uri> value) { _requestUri = std::move(value); }

    HttpRequestHeaders& Headers() { return _headers; }
    const HttpRequestHeaders& Headers() const { return _headers; }

    const std::shared_ptr<HttpContent>& Content() const { return _content; }
    // The message shares ownership of the body, so changes made through another pointer to it show
    // up here.
    void Content(std::shared_ptr<HttpContent> value) { _content = std::move(value); }

    // Body bytes this request's response may hold; unset takes the client's limit. Zero is refused when sent.
    const std::optional<std::uint64_t>& MaxResponseContentBufferSize() const { return _maxResponseContentBufferSize; }
    void MaxResponseContentBufferSize(std::optional<std::uint64_t> value) { _maxResponseContentBufferSize = value; }

private:
    HttpMethod _method;
    std::optional<Uri> _requestUri;
    HttpRequestHeaders _headers;
    std::shared_ptr<HttpContent> _content;
    std::optional<std::uint64_t> _maxResponseContentBufferSize;
};

}  // namespace Platform::Net
