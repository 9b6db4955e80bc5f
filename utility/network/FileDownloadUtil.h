#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/async/Cancellation.h"
#include "platform/async/Task.h"
#include "platform/net/ResponseLimits.h"
#include "platform/storage/IRandomAccessStream.h"

namespace Halvo::Utils::Network {

class FileDownloadUtil {
public:
    using StreamTask = Platform::Async::Task<std::shared_ptr<Platform::Storage::Streams::IRandomAccessStream>>;

    static constexpr std::uint64_t DefaultMaxBytes = Platform::Net::DefaultResponseLimit;

    // The body of a successful GET, read whole, as a stream at position 0. Nothing is caught: an empty url
    // (ArgumentException "The url is null or empty.", before any request), a bad URI, a network failure, a
    // body over maxBytes (HttpRequestException naming the limit), an unsuccessful status and cancellation
    // all fail the task. ArgumentOutOfRangeException, before any request, when maxBytes is zero.
    static StreamTask GetIRandomAccessStreamFromUrlAsync(std::string url, Platform::Async::CancellationToken token,
                                                         std::uint64_t maxBytes = DefaultMaxBytes);
    // The same, and it cannot be cancelled.
    static StreamTask GetIRandomAccessStreamFromUrlAsync(std::string url);
};

}  // namespace Halvo::Utils::Network
