#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/Cancellation.h"
#include "platform/async/Task.h"
#include "platform/net/HttpRequestMessage.h"
#include "utility/network/CommonRespMsg.h"

namespace Halvo::Utils::Network {

// One request per call over the general HTTP client facility, each call on a client of its own. `url` must be
// an absolute URI; a bad one never fails the call itself, only its task or its record.
class HttpRequestSender {
public:
    using Record = std::shared_ptr<Halvo::API::CommonRespMsg>;
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // A cancelled-task error propagates; every other error becomes a record with its message.
    static Platform::Async::Task<Record> SendGetRequestAsync(std::string url, Platform::Async::CancellationToken token);
    // The pairs as form content in order; cancellation errors of both kinds propagate, others become records.
    static Platform::Async::Task<Record> SendPostRequestAsync(std::string url, Pairs paras,
                                                              Platform::Async::CancellationToken token);
    // paramsInRaw as UTF-8 "text/plain"; every error fails the task.
    static Platform::Async::Task<Record> SendPostRequestAsync(std::string url, std::string paramsInRaw,
                                                              Platform::Async::CancellationToken token);
    // Every error fails the task.
    static Platform::Async::Task<Record> SendDeleteRequestAsync(std::string url, Platform::Async::CancellationToken token);
    // A PUT with body as UTF-8 "text/plain"; every error fails the task.
    static Platform::Async::Task<Record> SendPutRequestAsync(std::string url, std::string body,
                                                             Platform::Async::CancellationToken token);

    // Any status is recorded with its body text. Cancellation errors propagate; any other error ends in the
    // record with its message (ResponseCode keeps the status when the body was what failed).
    static Platform::Async::Task<Record> SendRequest(std::shared_ptr<Platform::Net::HttpRequestMessage> request,
                                                     Platform::Async::CancellationToken token);
};

}  // namespace Halvo::Utils::Network
