/*
 * Turns HTTP request messages into transfers and their results into tasks. The GET and POST
 * methods all lead to SendAsync, which copies the settings, settles the address, gathers the
 * headers and body, and starts the transfer with a callback. That callback runs Finish, which
 * completes the caller's task with a response or an exception. The string methods add a status
 * check and a body read on top. The mutex guards the base address, the timeout and the size limit.
 */
#include "platform/net/HttpClient.h"

#include "platform/core/Exceptions.h"
#include "platform/net/HttpGrammar.h"
#include "platform/net/HttpRequestException.h"
#include "platform/net/TransferEngine.h"

namespace Platform::Net {

using Async::CancellationToken;
using Async::Task;
using Async::TaskCompletionSource;

namespace {

// One request in flight: what the transfer's completion needs to finish the caller's task.
struct PendingRequest {
    TaskCompletionSource<std::shared_ptr<HttpResponseMessage>> completion;
    // Held so that the response can refer to its request; moved out when the response is made.
    std::shared_ptr<HttpRequestMessage> request;
    // The timeout in force when the request was sent, so a later change of the client's setting
    // does not alter the error text.
    std::chrono::milliseconds timeout{};
};

std::string TimeoutMessage(std::chrono::milliseconds timeout) {
    return "The request was canceled due to the configured HttpClient.Timeout of " + Detail::SecondsText(timeout) +
           " seconds elapsing.";
}

std::shared_ptr<HttpResponseMessage> MakeResponse(TransferResult& result, std::shared_ptr<HttpRequestMessage> request) {
    auto response = std::make_shared<HttpResponseMessage>(result.StatusCode);
    // With no phrase received, the response keeps what its constructor gave it.
    if (!result.ReasonPhrase.empty()) response->ReasonPhrase(result.ReasonPhrase);
    auto content = std::make_shared<ByteArrayContent>(std::move(result.Body));
    // One received list is divided between the two header collections, so both objects have to
    // exist by this point.
    Detail::SplitReceivedHeaders(result.Headers, content->Headers(), response->Headers());
    response->Content(std::move(content));
    response->RequestMessage(std::move(request));
    return response;
}

// Outcomes other than completion are thrown and caught right here, which lets one handler store
// them in the task together with anything MakeResponse throws. The status code is not examined: a
// completed transfer with status 404 still yields a response.
void Finish(PendingRequest& pending, TransferResult result) {
    try {
        switch (result.Outcome) {
        case TransferOutcome::Completed:
            pending.completion.TrySetResult(MakeResponse(result, std::move(pending.request)));
            return;
        // A timeout and a cancellation raise the same exception type; only the message tells them
        // apart.
        case TransferOutcome::TimedOut: throw TaskCanceledException(TimeoutMessage(pending.timeout));
        case TransferOutcome::Canceled: throw TaskCanceledException();
        case TransferOutcome::Failed: throw HttpRequestException(result.ErrorMessage);
        }
    } catch (...) {
        pending.completion.TrySetException(std::current_exception());
    }
}

// Takes the task by value, so the coroutine's frame keeps its own copy while it is suspended.
Task<std::string> ReadSuccessfulString(HttpClient::ResponseTask responseTask) {
    const auto response = co_await responseTask;
    // Comes before the read, so the text of an error page is not returned as a result.
    response->EnsureSuccessStatusCode();
    co_return co_await response->Content()->ReadAsStringAsync();
}

}  // namespace

std::optional<Uri> HttpClient::BaseAddress() const {
    std::lock_guard lock(_mutex);
    // Returns a copy made under the lock; a reference would be read after the lock is gone.
    return _baseAddress;
}

void HttpClient::BaseAddress(std::optional<Uri> value) {
    // An empty value is allowed and removes the base address.
    if (value && !value->IsAbsoluteUri()) throw ArgumentException("The base address must be an absolute URI.", "value");
    std::lock_guard lock(_mutex);
    _baseAddress = std::move(value);
}

std::chrono::milliseconds HttpClient::Timeout() const {
    std::lock_guard lock(_mutex);
    return _timeout;
}

void HttpClient::Timeout(std::chrono::milliseconds value) {
    // InfiniteTimeout is the one value exempt from the range check. Zero is refused, as SendAsync
    // uses it to pass InfiniteTimeout on to the engine.
    if (value != InfiniteTimeout && value.count() <= 0) throw ArgumentOutOfRangeException("value");
    std::lock_guard lock(_mutex);
    _timeout = value;
}

std::uint64_t HttpClient::MaxResponseContentBufferSize() const {
    std::lock_guard lock(_mutex);
    return _maxResponseContentBufferSize;
}

void HttpClient::MaxResponseContentBufferSize(std::uint64_t value) {
    if (value == 0) throw ArgumentOutOfRangeException("value");
    std::lock_guard lock(_mutex);
    _maxResponseContentBufferSize = value;
}

// Each failure before the transfer starts, a null request included, comes back as a failed task
// and is not thrown at the caller.
HttpClient::ResponseTask HttpClient::SendAsync(std::shared_ptr<HttpRequestMessage> request, CancellationToken token) {
    try {
        if (!request) throw ArgumentNullException("request");
        if (token.IsCancellationRequested()) throw TaskCanceledException();

        // An unset limit does not compare equal to zero, so only an explicit zero is refused.
        if (request->MaxResponseContentBufferSize() == 0u) throw ArgumentOutOfRangeException("MaxResponseContentBufferSize");
        std::optional<Uri> address;
        std::chrono::milliseconds timeout;
        std::uint64_t maxResponseBytes;
        {
            // Reads the settings in one locked step, so a change made meanwhile by another thread
            // cannot mix old and new values. The lock is released before the transfer starts.
            std::lock_guard lock(_mutex);
            timeout = _timeout;
            maxResponseBytes = request->MaxResponseContentBufferSize().value_or(_maxResponseContentBufferSize);
            if (request->RequestUri() && request->RequestUri()->IsAbsoluteUri()) {
                address = request->RequestUri();
            } else if (_baseAddress) {
                // A relative address is combined with the base; a request without any address goes
                // to the base itself.
                address = request->RequestUri() ? Uri(*_baseAddress, *request->RequestUri()) : *_baseAddress;
            }
        }
        if (!address) {
            throw InvalidOperationException(
                "An invalid request URI was provided. Either the request URI must be an absolute URI or BaseAddress must be set.");
        }
        if (address->Scheme() != "http" && address->Scheme() != "https") {
            throw ArgumentException("Only 'http' and 'https' schemes are allowed.", "requestUri");
        }
        // Written back into the caller's message, so that it and the response referring to it show
        // the absolute address used.
        request->RequestUri(address);

        TransferRequest transfer;
        transfer.Method = request->Method().Method();
        transfer.Url = address->ToString();
        // Cuts the fragment, which is not part of an HTTP request: "/a#b" becomes "/a". Without a
        // '#', find returns npos, and std::min turns that into the length so that erase removes
        // nothing; erase(npos) would throw.
        transfer.Url.erase(std::min(transfer.Url.find('#'), transfer.Url.size()));
        transfer.Timeout = timeout == InfiniteTimeout ? std::chrono::milliseconds(0) : timeout;
        transfer.MaxResponseBytes = maxResponseBytes;
        for (const auto& header : request->Headers()) transfer.Headers.emplace_back(header.Name, HttpHeaders::JoinValues(header));
        // A default header gives way entirely to one of the same name on the request; their values
        // are not merged.
        for (const auto& header : _defaultRequestHeaders) {
            if (!request->Headers().Contains(header.Name))
                transfer.Headers.emplace_back(header.Name, HttpHeaders::JoinValues(header));
        }
        if (const auto& content = request->Content()) {
            for (const auto& header : content->Headers()) {
                // libcurl counts the body itself.
                if (!Detail::EqualsIgnoreCase(header.Name, "Content-Length"))
                    transfer.Headers.emplace_back(header.Name, HttpHeaders::JoinValues(header));
            }
            transfer.Body = content->Bytes();
        }

        // The callback shares ownership of this record, which keeps it alive after the method has
        // returned.
        auto pending = std::make_shared<PendingRequest>();
        pending->request = request;
        pending->timeout = timeout;
        auto task = pending->completion.GetTask();

        TransferEngine::Instance().Start(std::move(transfer), token,
                                         [pending](TransferResult result) { Finish(*pending, std::move(result)); });
        return task;
    } catch (...) {
        return ResponseTask::FromException(std::current_exception());
    }
}

HttpClient::ResponseTask HttpClient::Send(const HttpMethod& method, std::string_view requestUri,
                                          std::shared_ptr<HttpContent> content, CancellationToken token) {
    // Covers the building of the message, which happens before SendAsync and its own handler are
    // reached.
    try {
        auto request = std::make_shared<HttpRequestMessage>(method, requestUri);
        request->Content(std::move(content));
        return SendAsync(std::move(request), std::move(token));
    } catch (...) {
        return ResponseTask::FromException(std::current_exception());
    }
}

HttpClient::ResponseTask HttpClient::GetAsync(std::string_view requestUri, CancellationToken token) {
    return Send(HttpMethod::Get(), requestUri, nullptr, std::move(token));
}

HttpClient::ResponseTask HttpClient::GetAsync(const Uri& requestUri, CancellationToken token) {
    return SendAsync(std::make_shared<HttpRequestMessage>(HttpMethod::Get(), requestUri), std::move(token));
}

HttpClient::ResponseTask HttpClient::PostAsync(std::string_view requestUri, std::shared_ptr<HttpContent> content,
                                               CancellationToken token) {
    return Send(HttpMethod::Post(), requestUri, std::move(content), std::move(token));
}

HttpClient::ResponseTask HttpClient::PostAsync(const Uri& requestUri, std::shared_ptr<HttpContent> content,
                                               CancellationToken token) {
    auto request = std::make_shared<HttpRequestMessage>(HttpMethod::Post(), requestUri);
    request->Content(std::move(content));
    return SendAsync(std::move(request), std::move(token));
}

Task<std::string> HttpClient::GetStringAsync(std::string_view requestUri, CancellationToken token) {
    // GetAsync runs before the coroutine is entered, so the coroutine receives only a task and
    // does not hold the caller's string_view across a suspension.
    return ReadSuccessfulString(GetAsync(requestUri, std::move(token)));
}

Task<std::string> HttpClient::GetStringAsync(const Uri& requestUri, CancellationToken token) {
    return ReadSuccessfulString(GetAsync(requestUri, std::move(token)));
}

}  // namespace Platform::Net
