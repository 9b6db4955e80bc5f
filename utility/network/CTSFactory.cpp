/*
 * Creates cancellation sources, either with no timeout of their own or with one counted in
 * milliseconds from creation.
 */
#include "utility/network/CTSFactory.h"

namespace Halvo::Utils::Network {

Platform::Async::CancellationTokenSource CTSFactory::MakeCTS() { return {}; }

Platform::Async::CancellationTokenSource CTSFactory::MakeCTS(std::int32_t timeout) {
    return Platform::Async::CancellationTokenSource(std::chrono::milliseconds(timeout));
}

}  // namespace Halvo::Utils::Network
