#pragma once

#include <string>
#include <string_view>

namespace Halvo::Utils::Network {

class NetworkHelper {
public:
    NetworkHelper() = default;

    // True when the system's internet connection profile reports internet access; false on any error.
    static bool HasNetWork();

    // The current Unix time in whole seconds as decimal text. Past 2038-01-19T03:14:07Z, when the seconds no
    // longer fit 32 bits, it stays at 2147483647.
    static std::string GetRequestTime();

    // The SHA-1 digest of the text's UTF-8 bytes in Base64: 28 characters ending in "=". ArgumentException
    // when the text is not well-formed UTF-8.
    std::string CreateSha1(std::string_view sourceString) const;
};

}  // namespace Halvo::Utils::Network
