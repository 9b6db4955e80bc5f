#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/async/Task.h"
#include "platform/net/HttpHeaders.h"
#include "platform/storage/Buffer.h"

namespace Platform::Web::Http {

using HttpContentHeaderCollection = Platform::Net::HttpContentHeaders;

// A message body held whole in memory, with its content headers.
class IHttpContent {
public:
    virtual ~IHttpContent() = default;
    IHttpContent(const IHttpContent&) = delete;
    IHttpContent& operator=(const IHttpContent&) = delete;

    HttpContentHeaderCollection& Headers() { return _headers; }
    const HttpContentHeaderCollection& Headers() const { return _headers; }

    // The bytes exactly as they travel.
    Async::Task<Storage::Streams::Buffer> ReadAsBufferAsync() const;
    // Decoded by the charset of Content-Type, as UTF-8 when it names none; an unknown charset fails the task.
    Async::Task<std::string> ReadAsStringAsync() const;

    const std::string& Bytes() const { return _bytes; }

protected:
    explicit IHttpContent(std::string bytes) : _bytes(std::move(bytes)) {}

private:
    std::string _bytes;
    HttpContentHeaderCollection _headers;
};

class HttpBufferContent : public IHttpContent {
public:
    explicit HttpBufferContent(std::string bytes) : IHttpContent(std::move(bytes)) {}
    explicit HttpBufferContent(const std::vector<std::uint8_t>& bytes) : IHttpContent(std::string(bytes.begin(), bytes.end())) {}
};

// Text as UTF-8, with the Content-Type "text/plain; charset=UTF-8".
class HttpStringContent : public IHttpContent {
public:
    explicit HttpStringContent(std::string_view content);
};

// Name/value pairs in order as "a=1&b=x+y", with the Content-Type "application/x-www-form-urlencoded".
class HttpFormUrlEncodedContent : public IHttpContent {
public:
    explicit HttpFormUrlEncodedContent(const std::vector<std::pair<std::string, std::string>>& content);
};

}  // namespace Platform::Web::Http
