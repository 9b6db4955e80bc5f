/*
 * Static checks and conversions over platform services: connectivity, the clock and a hash. No
 * state is kept between calls, so each result depends only on its input or on the system at that
 * moment.
 */
#include "utility/network/NetworkHelper.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/DateTime.h"
#include "platform/net/NetworkInformation.h"
#include "platform/security/CryptographicBuffer.h"
#include "platform/security/HashAlgorithmProvider.h"

namespace Halvo::Utils::Network {

using namespace Platform::Networking::Connectivity;
using namespace Platform::Security::Cryptography;

bool NetworkHelper::HasNetWork() {
    try {
        const auto profile = NetworkInformation::GetInternetConnectionProfile();
        // With no connection profile the test stops at the null pointer. Any level other than
        // InternetAccess, such as local access only, also gives false.
        return profile && profile->GetNetworkConnectivityLevel() == NetworkConnectivityLevel::InternetAccess;
    } catch (...) {
        return false;
    }
}

std::string NetworkHelper::GetRequestTime() {
    const Platform::DateTime epoch(1970, 1, 1, 0, 0, 0);
    const double seconds = (Platform::DateTime::UtcNow() - epoch).TotalSeconds();
    // A plain cast of a double beyond the 32-bit range is undefined, so the ends hold instead.
    constexpr double max = std::numeric_limits<std::int32_t>::max();
    constexpr double min = std::numeric_limits<std::int32_t>::min();
    // The ends are tested first, so the cast sees only values that fit. The fraction is dropped
    // toward zero: 1.9 gives "1", and a clock set before 1970 can give a negative number, -1.9
    // becoming "-1".
    const auto value = seconds >= max   ? std::numeric_limits<std::int32_t>::max()
                       : seconds <= min ? std::numeric_limits<std::int32_t>::min()
                                        : static_cast<std::int32_t>(std::trunc(seconds));
    return std::to_string(value);
}

std::string NetworkHelper::CreateSha1(std::string_view sourceString) const {
    const auto bytes = CryptographicBuffer::ConvertStringToBinary(sourceString, BinaryStringEncoding::Utf8);
    const auto digest = Core::HashAlgorithmProvider::OpenAlgorithm("SHA1").HashData(bytes);
    // The raw digest bytes are encoded, not their hexadecimal text.
    return CryptographicBuffer::EncodeToBase64String(digest);
}

}  // namespace Halvo::Utils::Network
