#include "utility/network/DateTimeHelper.h"

namespace Halvo::Utils::Network {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;

namespace {
const DateTime UnixEpoch(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc);
}

std::int64_t DateTimeHelper::ToTimestamp(DateTime dateTime) {
    // Whole ticks divided exactly: a double of the ticks would round away the last seconds near the range's ends.
    return (dateTime.ToUniversalTime() - UnixEpoch).Ticks() / TimeSpan::TicksPerSecond;
}

DateTime DateTimeHelper::FromTimestamp(std::int64_t unixTimestamp) {
    return UnixEpoch.AddSeconds(static_cast<double>(unixTimestamp)).ToLocalTime();
}

}  // namespace Halvo::Utils::Network
