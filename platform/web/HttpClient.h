#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/async/Cancellation.h"
#include "platform/async/Task.h"
#include "platform/net/ResponseLimits.h"
#include "platform/net/Uri.h"
#include "platform/web/HttpRequestMessage.h"
#include "platform/web/HttpResponseMessage.h"

namespace Platform::Web::Http {

// The platform's own HTTP stack over the process's transfer engine. Every operation returns at once; its task
// ends when the whole response, body included, has arrived. Any status is a response (EnsureSuccessStatusCode
// is the caller's check); connection failures, broken bodies and a body over the byte limit fail the task with
// Net::HttpRequestException, and so do the time-outs of NetworkSettings (connect, idle and WebRequestTimeout,
// the stack's total); a cancelled token fails it with TaskCanceledException.
class HttpClient {
public:
    HttpClient() = default;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient() { Close(); }

    using ResponseTask = Async::Task<std::shared_ptr<HttpResponseMessage>>;

    ResponseTask SendRequestAsync(std::shared_ptr<HttpRequestMessage> request, Async::CancellationToken token = {});
    ResponseTask GetAsync(const Net::Uri& uri, Async::CancellationToken token = {});

    // Body bytes a response may hold, for requests that set no limit of their own
    // (HttpRequestMessage::MaxResponseContentBufferSize). ArgumentOutOfRangeException when zero.
    std::uint64_t MaxResponseContentBufferSize() const { return _maxResponseContentBufferSize; }
    void MaxResponseContentBufferSize(std::uint64_t value);

    // Requests started later fail with ObjectDisposedException; those in flight run to their end.
    void Close() { _closed = true; }

private:
    std::atomic<bool> _closed{false};
    std::atomic<std::uint64_t> _maxResponseContentBufferSize{Net::DefaultResponseLimit};
};

}  // namespace Platform::Web::Http
