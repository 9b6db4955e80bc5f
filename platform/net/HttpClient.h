#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/async/Cancellation.h"
#include "platform/async/Task.h"
#include "platform/net/HttpContent.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/HttpRequestMessage.h"
#include "platform/net/HttpResponseMessage.h"
#include "platform/net/ResponseLimits.h"
#include "platform/net/Uri.h"

namespace Platform::Net {

// Sends requests with the client's default headers, resolving relative addresses against BaseAddress.
// Every operation returns at once; its task ends when the whole response, body included, has arrived.
// Connection failures, broken bodies, a body over the byte limit and the connect and idle time-outs of
// NetworkSettings fail it with HttpRequestException, the client's time-out with TaskCanceledException, a
// cancelled token with TaskCanceledException too (with its own message, not the time-out's).
//
// Safe for concurrent requests. Set the default headers, base address and time-out before the first
// request: requests read them while they start.
class HttpClient {
public:
    static constexpr std::chrono::milliseconds InfiniteTimeout{-1};
    static constexpr std::chrono::milliseconds DefaultTimeout{100'000};

    HttpClient() = default;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpRequestHeaders& DefaultRequestHeaders() { return _defaultRequestHeaders; }
    const HttpRequestHeaders& DefaultRequestHeaders() const { return _defaultRequestHeaders; }

    std::optional<Uri> BaseAddress() const;
    // ArgumentException unless the address is absolute.
    void BaseAddress(std::optional<Uri> value);

    std::chrono::milliseconds Timeout() const;
    // ArgumentOutOfRangeException unless positive or InfiniteTimeout.
    void Timeout(std::chrono::milliseconds value);

    // Body bytes a response may hold, for requests that set no limit of their own
    // (HttpRequestMessage::MaxResponseContentBufferSize). ArgumentOutOfRangeException when zero.
    std::uint64_t MaxResponseContentBufferSize() const;
    void MaxResponseContentBufferSize(std::uint64_t value);

    using ResponseTask = Async::Task<std::shared_ptr<HttpResponseMessage>>;

    ResponseTask GetAsync(std::string_view requestUri, Async::CancellationToken token = {});
    ResponseTask GetAsync(const Uri& requestUri, Async::CancellationToken token = {});
    ResponseTask PostAsync(std::string_view requestUri, std::shared_ptr<HttpContent> content,
                           Async::CancellationToken token = {});
    ResponseTask PostAsync(const Uri& requestUri, std::shared_ptr<HttpContent> content, Async::CancellationToken token = {});
    ResponseTask SendAsync(std::shared_ptr<HttpRequestMessage> request, Async::CancellationToken token = {});

    // The body as text after the success check.
    Async::Task<std::string> GetStringAsync(std::string_view requestUri, Async::CancellationToken token = {});
    Async::Task<std::string> GetStringAsync(const Uri& requestUri, Async::CancellationToken token = {});

private:
    ResponseTask Send(const HttpMethod& method, std::string_view requestUri, std::shared_ptr<HttpContent> content,
                      Async::CancellationToken token);

    HttpRequestHeaders _defaultRequestHeaders;
    mutable std::mutex _mutex;
    std::optional<Uri> _baseAddress;
    std::chrono::milliseconds _timeout = DefaultTimeout;
    std::uint64_t _maxResponseContentBufferSize = DefaultResponseLimit;
};

}  // namespace Platform::Net
