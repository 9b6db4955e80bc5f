#pragma once

#include <cstdint>

#include "platform/core/DateTime.h"

namespace Halvo::Utils::Network {

class DateTimeHelper {
public:
    // Whole seconds since 1970-01-01 00:00:00 UTC, truncated toward zero; an unspecified kind counts as local.
    static std::int64_t ToTimestamp(Platform::DateTime dateTime);
    // Local time; ArgumentOutOfRangeException when the result falls outside years 1 to 9999.
    static Platform::DateTime FromTimestamp(std::int64_t unixTimestamp);
};

}  // namespace Halvo::Utils::Network
