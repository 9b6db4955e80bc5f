#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "platform/async/Task.h"
#include "utility/network/CommonRespMsg.h"

namespace Halvo::Utils::Network::Detail {

// Runs one sender's request: the error kind `Propagated` (and its special cases) passes through unchanged,
// any other error becomes the record that `failure` makes of it. The request is built inside, so a bad
// address fails the returned operation, never the call.
template <class Propagated>
Platform::Async::Task<std::shared_ptr<Halvo::API::CommonRespMsg>> SendFolding(
    std::function<Platform::Async::Task<std::shared_ptr<Halvo::API::CommonRespMsg>>()> send,
    std::shared_ptr<Halvo::API::CommonRespMsg> (*failure)(const std::exception&)) {
    std::shared_ptr<Halvo::API::CommonRespMsg> result;
    try {
        result = co_await send();
    } catch (const Propagated&) {
        throw;
    } catch (const std::exception& e) {
        result = failure(e);
    }
    co_return result;
}

}  // namespace Halvo::Utils::Network::Detail
