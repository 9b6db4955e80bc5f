#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/async/Task.h"
#include "platform/net/HttpHeaders.h"

namespace Platform::Net {

// A message body held whole in memory, with its content headers.
class HttpContent {
public:
    virtual ~HttpContent() = default;
    HttpContent(const HttpContent&) = delete;
    HttpContent& operator=(const HttpContent&) = delete;

    HttpContentHeaders& Headers() { return _headers; }
    const HttpContentHeaders& Headers() const { return _headers; }

    // Decoded by the charset of Content-Type, as UTF-8 when it names none; an unknown charset fails the task.
    Async::Task<std::string> ReadAsStringAsync() const;
    Async::Task<std::vector<std::uint8_t>> ReadAsByteArrayAsync() const;

    // The bytes as they travel.
    const std::string& Bytes() const { return _bytes; }

protected:
    explicit HttpContent(std::string bytes) : _bytes(std::move(bytes)) {}

private:
    std::string _bytes;
    HttpContentHeaders _headers;
};

class ByteArrayContent : public HttpContent {
public:
    explicit ByteArrayContent(std::vector<std::uint8_t> bytes) : HttpContent(std::string(bytes.begin(), bytes.end())) {}
    explicit ByteArrayContent(std::string bytes) : HttpContent(std::move(bytes)) {}
};

// Text in the named character set; Content-Type is mediaType with that charset.
class StringContent : public ByteArrayContent {
public:
    explicit StringContent(std::string_view content, std::string_view encoding = "utf-8",
                           std::string_view mediaType = "text/plain");
};

// Name/value pairs in order, escaped as an HTML form does: "a=1&b=x+y".
// Name-value pairs as a form body: unreserved characters kept, a blank as "+", every other byte as %XX.
std::string FormUrlEncode(const std::vector<std::pair<std::string, std::string>>& pairs);

class FormUrlEncodedContent : public ByteArrayContent {
public:
    explicit FormUrlEncodedContent(const std::vector<std::pair<std::string, std::string>>& nameValueCollection);
};

}  // namespace Platform::Net
