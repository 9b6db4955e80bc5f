/*
 * Sends one request and records status, body text and error message for the caller. All verbs
 * build a message and end in SendRequest, which keeps errors of the exchange in the record and
 * lets cancellation through. GET and form POST also wrap the building step, so a bad url becomes a
 * record there; the raw POST, DELETE and PUT calls have no wrapper and let it fail their task.
 */
#include "utility/network/HttpRequestSender.h"

#include "platform/core/Exceptions.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpContent.h"
#include "utility/network/SenderErrors.h"

namespace Halvo::Utils::Network {

using Halvo::API::CommonRespMsg;
using Platform::Async::CancellationToken;
using Platform::Async::Task;
using Platform::Net::HttpMethod;
using Platform::Net::HttpRequestMessage;
using Platform::Net::Uri;
using Record = HttpRequestSender::Record;

namespace {

std::shared_ptr<HttpRequestMessage> MakeRequest(const HttpMethod& method, const std::string& url,
                                                std::shared_ptr<Platform::Net::HttpContent> content = nullptr) {
    auto request = std::make_shared<HttpRequestMessage>(method, Uri(url, Platform::Net::UriKind::Absolute));
    request->Content(std::move(content));
    return request;
}

Record FailureRecord(const std::exception& error) {
    auto record = std::make_shared<CommonRespMsg>();
    // The response code keeps its initial -1, which marks that no reply was recorded.
    record->RequestErrorMsg(error.what());
    return record;
}

}  // namespace

Task<Record> HttpRequestSender::SendRequest(std::shared_ptr<HttpRequestMessage> request, CancellationToken token) {
    auto record = std::make_shared<CommonRespMsg>();
    std::shared_ptr<Platform::Net::HttpResponseMessage> response;
    try {
        Platform::Net::HttpClient client;
        response = co_await client.SendAsync(request, token);
        // Stored before the body is read and with no success check, so a 404 whose body breaks off
        // still shows 404 beside the error message.
        record->ResponseCode(response->StatusCode());
        record->JsonSrc(co_await response->Content()->ReadAsStringAsync());
    } catch (const Platform::OperationCanceledException&) {
        throw;
    } catch (const std::exception& e) {
        record->RequestErrorMsg(record->RequestErrorMsg() + e.what());
    }
    co_return record;
}

Task<Record> HttpRequestSender::SendGetRequestAsync(std::string url, CancellationToken token) {
    // Names the narrower cancellation type, unlike the form POST below: a plain
    // OperationCanceledException is folded into a record here and propagates there.
    return Detail::SendFolding<Platform::TaskCanceledException>(
        [url, token] { return SendRequest(MakeRequest(HttpMethod::Get(), url), token); }, FailureRecord);
}

Task<Record> HttpRequestSender::SendPostRequestAsync(std::string url, Pairs paras, CancellationToken token) {
    return Detail::SendFolding<Platform::OperationCanceledException>(
        [url, paras, token] {
            return SendRequest(
                MakeRequest(HttpMethod::Post(), url, std::make_shared<Platform::Net::FormUrlEncodedContent>(paras)), token);
        },
        FailureRecord);
}

Task<Record> HttpRequestSender::SendPostRequestAsync(std::string url, std::string paramsInRaw, CancellationToken token) {
    // Besides cancellation, only building the request can fail this task; a network error caught
    // in SendRequest returns as a record.
    co_return co_await SendRequest(
        MakeRequest(HttpMethod::Post(), url, std::make_shared<Platform::Net::StringContent>(paramsInRaw)), token);
}

Task<Record> HttpRequestSender::SendDeleteRequestAsync(std::string url, CancellationToken token) {
    co_return co_await SendRequest(MakeRequest(HttpMethod::Delete(), url), token);
}

Task<Record> HttpRequestSender::SendPutRequestAsync(std::string url, std::string body, CancellationToken token) {
    co_return co_await SendRequest(MakeRequest(HttpMethod::Put(), url, std::make_shared<Platform::Net::StringContent>(body)),
                                   token);
}

}  // namespace Halvo::Utils::Network
