/*
 * Fetches a URL into memory under a size limit and hands the bytes over as a rewound stream.
 * Arguments are checked first, inside the coroutine, so even those errors arrive through the task.
 * The overload without a token passes one that is never cancelled.
 */
#include "utility/network/FileDownloadUtil.h"

#include "platform/core/Exceptions.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/InMemoryRandomAccessStream.h"

namespace Halvo::Utils::Network {

using Platform::Async::CancellationToken;
using Platform::Storage::Streams::Buffer;

FileDownloadUtil::StreamTask FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(std::string url, CancellationToken token,
                                                                                  std::uint64_t maxBytes) {
    if (url.empty()) throw Platform::ArgumentException("The url is null or empty.", "url");
    if (maxBytes == 0) throw Platform::ArgumentOutOfRangeException("maxBytes");
    Platform::Net::HttpClient client;
    // Set before the request is issued, since the client applies it while buffering the reply.
    client.MaxResponseContentBufferSize(maxBytes);
    auto responseTask = client.GetAsync(Platform::Net::Uri(url, Platform::Net::UriKind::Absolute), token);
    token.ThrowIfCancellationRequested();
    const auto response = co_await responseTask;
    response->EnsureSuccessStatusCode();
    auto bytesTask = response->Content()->ReadAsByteArrayAsync();
    // The read takes no token, so this is the last point at which a cancellation is noticed.
    token.ThrowIfCancellationRequested();
    const auto bytes = co_await bytesTask;
    auto stream = std::make_shared<Platform::Storage::Streams::InMemoryRandomAccessStream>();
    co_await stream->WriteAsync(Buffer::FromBytes(bytes));
    stream->Seek(0);
    co_return stream;
}

FileDownloadUtil::StreamTask FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(std::string url) {
    co_return co_await GetIRandomAccessStreamFromUrlAsync(std::move(url), CancellationToken::None());
}

}  // namespace Halvo::Utils::Network
