#pragma once

#include <cstdint>

#include "platform/async/Cancellation.h"

namespace Halvo::Utils::Network {

class CTSFactory {
public:
    static Platform::Async::CancellationTokenSource MakeCTS();
    // Cancels itself timeout milliseconds after its creation; -1 means never, and any other negative value is
    // an ArgumentOutOfRangeException.
    static Platform::Async::CancellationTokenSource MakeCTS(std::int32_t timeout);
};

}  // namespace Halvo::Utils::Network
