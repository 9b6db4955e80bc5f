#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/Cancellation.h"
#include "platform/async/Task.h"
#include "platform/storage/IRandomAccessStream.h"
#include "platform/web/HttpRequestMessage.h"
#include "utility/network/CommonRespMsg.h"

namespace Halvo::Utils::UWP::Network {

// One request per call over the platform's own HTTP stack, each call on a client of its own. Unlike
// HttpRequestSender, a failed call is recorded as 400 whatever the real status was, and the body of an
// unsuccessful reply is not read.
class APIHelper {
public:
    using Record = std::shared_ptr<Halvo::API::CommonRespMsg>;
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // A cancelled-task error propagates; any other error becomes a record with 400 and its message.
    static Platform::Async::Task<Record> SendGetRequestAsync(std::string url, Platform::Async::CancellationToken token);
    static Platform::Async::Task<Record> SendPostRequestAsync(std::string url, Pairs paras,
                                                              Platform::Async::CancellationToken token);
    // Every error fails the task.
    static Platform::Async::Task<Record> SendPostRequestAsync(std::string url, std::string paramsInRaw,
                                                              Platform::Async::CancellationToken token);

    // The body is decoded as UTF-8 whatever character set the reply declares. A cancelled-task error
    // propagates; any other error, the failed success check included, ends in a record with 400 and its message.
    static Platform::Async::Task<Record> SendRequest(std::shared_ptr<Platform::Web::Http::HttpRequestMessage> request,
                                                     Platform::Async::CancellationToken token);

    // The body of a successful GET as an in-memory stream at position 0; null when the fetch fails in any way.
    // An empty url fails the task at once, before any request.
    static Platform::Async::Task<std::shared_ptr<Platform::Storage::Streams::IRandomAccessStream>>
    GetIRandomAccessStreamFromUrlAsync(std::string url);
};

}  // namespace Halvo::Utils::UWP::Network
