/*
 * Sends GET and POST requests and turns the outcome into a record, or fetches a body into a memory
 * stream. The record calls meet in SendRequest, which handles errors of the exchange itself; the
 * folding wrapper around two of them is given FailureRecord for errors raised while the request is
 * still being built. Both routes write 400, so a caller sees one shape of failure. The stream
 * fetch goes its own way and reports a failed exchange as null.
 */
#include "utility/network/APIHelper.h"

#include "platform/core/Exceptions.h"
#include "platform/net/TextEncoding.h"
#include "platform/storage/InMemoryRandomAccessStream.h"
#include "platform/web/HttpClient.h"
#include "utility/network/SenderErrors.h"

namespace Halvo::Utils::UWP::Network {

using Halvo::API::CommonRespMsg;
using Platform::Async::CancellationToken;
using Platform::Async::Task;
using Platform::Net::Uri;
using Platform::Storage::Streams::IRandomAccessStream;
using namespace Platform::Web::Http;
using Record = APIHelper::Record;

namespace {

std::shared_ptr<HttpRequestMessage> MakeRequest(const HttpMethod& method, const std::string& url,
                                                std::shared_ptr<IHttpContent> content = nullptr) {
    auto request = std::make_shared<HttpRequestMessage>(method, Uri(url, Platform::Net::UriKind::Absolute));
    request->Content(std::move(content));
    return request;
}

Record FailureRecord(const std::exception& error) {
    auto record = std::make_shared<CommonRespMsg>();
    record->ResponseCode(400);
    record->RequestErrorMsg(error.what());
    return record;
}

// Every byte counts as text: a leading byte-order mark stays in as U+FEFF, malformed bytes become U+FFFD.
std::string DecodeUtf8(const Platform::Storage::Streams::Buffer& buffer) {
    const std::string_view bytes(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // The mark is split off and put back by hand, so the decoder sees only the bytes behind it: EF
    // BB BF 7B 7D comes out as the same five bytes.
    if (bytes.starts_with(bom)) return std::string(bom) + Platform::Net::Detail::DecodeToUtf8(bytes.substr(bom.size()), "utf-8");
    return Platform::Net::Detail::DecodeToUtf8(bytes, "utf-8");
}

}  // namespace

Task<Record> APIHelper::SendRequest(std::shared_ptr<HttpRequestMessage> request, CancellationToken token) {
    auto record = std::make_shared<CommonRespMsg>();
    try {
        HttpClient client;
        const auto response = co_await client.SendRequestAsync(request, token);
        // Throws on an unsuccessful status before anything is recorded, so a 404 reaches the
        // general handler and is stored as 400 with no body.
        response->EnsureSuccessStatusCode();
        record->ResponseCode(static_cast<int>(response->StatusCode()));
        // Not bound to the token: once the reply is in, the body is read to its end.
        const auto buffer = co_await response->Content()->ReadAsBufferAsync();
        record->JsonSrc(DecodeUtf8(buffer));
        response->Close();
    } catch (const Platform::TaskCanceledException&) {
        // Cancellation has its own handler ahead of the general one, which would otherwise store
        // it as a 400 record.
        throw;
    } catch (const std::exception& e) {
        record->ResponseCode(400);
        record->RequestErrorMsg(record->RequestErrorMsg() + e.what());
    }
    co_return record;
}

Task<Record> APIHelper::SendGetRequestAsync(std::string url, CancellationToken token) {
    // The lambda holds copies because this function is no coroutine: its parameters are gone once
    // it returns, while the task may still run.
    return Halvo::Utils::Network::Detail::SendFolding<Platform::TaskCanceledException>(
        [url, token] { return SendRequest(MakeRequest(HttpMethod::Get(), url), token); }, FailureRecord);
}

Task<Record> APIHelper::SendPostRequestAsync(std::string url, Pairs paras, CancellationToken token) {
    return Halvo::Utils::Network::Detail::SendFolding<Platform::TaskCanceledException>(
        [url, paras, token] {
            return SendRequest(MakeRequest(HttpMethod::Post(), url, std::make_shared<HttpFormUrlEncodedContent>(paras)), token);
        },
        FailureRecord);
}

Task<Record> APIHelper::SendPostRequestAsync(std::string url, std::string paramsInRaw, CancellationToken token) {
    // A bad url fails the task here, as no wrapper catches it; errors inside SendRequest other
    // than cancellation still come back as a 400 record.
    co_return co_await SendRequest(MakeRequest(HttpMethod::Post(), url, std::make_shared<HttpStringContent>(paramsInRaw)), token);
}

Task<std::shared_ptr<IRandomAccessStream>> APIHelper::GetIRandomAccessStreamFromUrlAsync(std::string url) {
    // The platform's own words only: this check adds no message of its own.
    if (url.empty()) throw Platform::ArgumentException("Value does not fall within the expected range.", "url");
    std::shared_ptr<IRandomAccessStream> result;
    try {
        HttpClient client;
        const auto response = co_await client.GetAsync(Uri(url, Platform::Net::UriKind::Absolute));
        response->EnsureSuccessStatusCode();
        const auto buffer = co_await response->Content()->ReadAsBufferAsync();
        auto stream = std::make_shared<Platform::Storage::Streams::InMemoryRandomAccessStream>();
        co_await stream->WriteAsync(buffer);
        // Writing left the position at the end; without the rewind a reader would find nothing.
        stream->Seek(0);
        result = std::move(stream);
    } catch (const std::exception&) {
        result = nullptr;
    }
    co_return result;
}

}  // namespace Halvo::Utils::UWP::Network
