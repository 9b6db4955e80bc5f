/*
 * Turns request messages into transfers for the shared engine, and their results into responses or
 * exceptions. SendRequestAsync checks the request, fills a TransferRequest and starts it with a
 * callback; that callback runs Finish, which ends the task the caller already holds. Errors found
 * before the start, such as a missing URI, also arrive through the task, so callers have one place
 * to handle failures.
 */
#include "platform/web/HttpClient.h"

#include "platform/core/Exceptions.h"
#include "platform/net/HttpGrammar.h"
#include "platform/net/HttpRequestException.h"
#include "platform/net/NetworkSettings.h"
#include "platform/net/TransferEngine.h"

namespace Platform::Web::Http {

using Async::CancellationToken;
using Async::TaskCompletionSource;
using Net::TransferEngine;
using Net::TransferOutcome;
using Net::TransferRequest;
using Net::TransferResult;

namespace {

// One request in flight: what the transfer's completion needs to finish the caller's task.
struct PendingRequest {
    TaskCompletionSource<std::shared_ptr<HttpResponseMessage>> completion;
    // Keeps the request alive until the response takes it over as its RequestMessage.
    std::shared_ptr<HttpRequestMessage> request;
};

std::shared_ptr<HttpResponseMessage> MakeResponse(TransferResult& result, std::shared_ptr<HttpRequestMessage> request) {
    auto response = std::make_shared<HttpResponseMessage>(static_cast<HttpStatusCode>(result.StatusCode));
    // The constructor has already set the standard phrase for the status, so that one stays when
    // the server sent none.
    if (!result.ReasonPhrase.empty()) response->ReasonPhrase(result.ReasonPhrase);
    auto content = std::make_shared<HttpBufferContent>(std::move(result.Body));
    Net::Detail::SplitReceivedHeaders(result.Headers, content->Headers(), response->Headers());
    response->Content(std::move(content));
    response->RequestMessage(std::move(request));
    return response;
}

void Finish(PendingRequest& pending, TransferResult result) {
    // The exceptions thrown here are caught below in the same function, which turns them into the
    // task's failure. A throw from MakeResponse, for instance for a status above 999, ends the
    // task the same way instead of leaving the caller waiting.
    try {
        switch (result.Outcome) {
        case TransferOutcome::Completed:
            pending.completion.TrySetResult(MakeResponse(result, std::move(pending.request)));
            return;
        case TransferOutcome::Canceled: throw TaskCanceledException();
        case TransferOutcome::TimedOut:  // a network failure here, as the connect and idle time-outs are
        case TransferOutcome::Failed: throw Net::HttpRequestException(result.ErrorMessage);
        }
    } catch (...) {
        pending.completion.TrySetException(std::current_exception());
    }
}

void AppendHeaders(const Net::HttpHeaders& headers, TransferRequest& transfer) {
    for (const auto& header : headers) {
        // libcurl counts the body itself.
        if (Net::Detail::EqualsIgnoreCase(header.Name, "Content-Length")) continue;
        transfer.Headers.emplace_back(header.Name, Net::HttpHeaders::JoinValues(header));
    }
}

}  // namespace

void HttpClient::MaxResponseContentBufferSize(std::uint64_t value) {
    if (value == 0) throw ArgumentOutOfRangeException("value");
    _maxResponseContentBufferSize = value;
}

HttpClient::ResponseTask HttpClient::SendRequestAsync(std::shared_ptr<HttpRequestMessage> request, CancellationToken token) {
    try {
        // The null check comes first because the later checks read the request.
        if (!request) throw ArgumentNullException("request");
        if (_closed) throw ObjectDisposedException();
        if (token.IsCancellationRequested()) throw TaskCanceledException();
        // An unset limit does not equal zero, so it passes and takes the client's limit below.
        if (request->MaxResponseContentBufferSize() == 0u) throw ArgumentOutOfRangeException("MaxResponseContentBufferSize");
        const auto& uri = request->RequestUri();
        if (!uri || !uri->IsAbsoluteUri()) throw ArgumentException("The request URI must be an absolute URI.", "request");
        if (uri->Scheme() != "http" && uri->Scheme() != "https") {
            throw ArgumentException("Only 'http' and 'https' schemes are allowed.", "request");
        }

        TransferRequest transfer;
        transfer.Method = request->Method().Method();
        transfer.Url = uri->ToString();
        // Cuts the fragment, which HTTP does not send: "/a?x=1#top" becomes "/a?x=1". Without a
        // "#" find gives npos, and erasing from there would throw, so min turns it into the size,
        // where erase removes nothing.
        transfer.Url.erase(std::min(transfer.Url.find('#'), transfer.Url.size()));
        transfer.Timeout = Net::NetworkSettings::WebRequestTimeout();
        // The client's limit is read now, so changing it later does not affect this transfer.
        transfer.MaxResponseBytes = request->MaxResponseContentBufferSize().value_or(_maxResponseContentBufferSize.load());
        AppendHeaders(request->Headers(), transfer);
        if (const auto& content = request->Content()) {
            AppendHeaders(content->Headers(), transfer);
            transfer.Body = content->Bytes();
        }

        auto pending = std::make_shared<PendingRequest>();
        pending->request = request;
        auto task = pending->completion.GetTask();

        // The callback's shared pointer keeps the pending state alive after this method has
        // returned.
        TransferEngine::Instance().Start(std::move(transfer), token,
                                         [pending](TransferResult result) { Finish(*pending, std::move(result)); });
        return task;
    } catch (...) {
        return ResponseTask::FromException(std::current_exception());
    }
}

HttpClient::ResponseTask HttpClient::GetAsync(const Net::Uri& uri, CancellationToken token) {
    return SendRequestAsync(std::make_shared<HttpRequestMessage>(HttpMethod::Get(), uri), std::move(token));
}

}  // namespace Platform::Web::Http
