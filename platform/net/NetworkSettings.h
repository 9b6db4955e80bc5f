#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Net {

// Process-wide transport settings for tests and unusual networks, read by every transfer as it starts.
// What code sets wins; a setting that code never set comes from the environment, read once:
// QUILLORA_CA_FILE (a PEM file of trusted certificates) and QUILLORA_CONNECT_TO (comma-separated entries).
class NetworkSettings {
public:
    // Trusted certificates instead of the system's store; verification itself always stays on.
    static std::optional<std::string> CaFile();
    static void CaFile(std::optional<std::string> path);

    // Entries "host:port:addr:port": a connection meant for host:port goes to addr:port instead, while the
    // request and TLS still name the original host.
    static std::vector<std::string> ConnectTo();
    static void ConnectTo(std::vector<std::string> entries);

    // The User-Agent of a request that sets none of its own: PlatformUserAgent until code sets another;
    // nullopt goes back to it. FormatException, keeping the previous value, unless it is a valid User-Agent
    // field value. The getter always holds a value.
    static std::optional<std::string> DefaultUserAgent();
    static void DefaultUserAgent(std::optional<std::string> value);
    // "Quillora/<version>".
    static std::string PlatformUserAgent();

    // Bounds of every transfer of both HTTP stacks, beside each request's total: the connection (TLS
    // included) must be made within ConnectTimeout, and a transfer that receives and sends nothing for
    // IdleTimeout fails (counted in whole seconds, at least one). Both fail the request with the stack's
    // HttpRequestException. ArgumentOutOfRangeException unless positive.
    static constexpr std::chrono::milliseconds DefaultConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds DefaultIdleTimeout{15'000};
    static std::chrono::milliseconds ConnectTimeout();
    static void ConnectTimeout(std::chrono::milliseconds value);
    static std::chrono::milliseconds IdleTimeout();
    static void IdleTimeout(std::chrono::milliseconds value);

    // The total of a request of the platform stack (Web::Http), which has no time-out of its own.
    static constexpr std::chrono::milliseconds DefaultWebRequestTimeout{100'000};
    static std::chrono::milliseconds WebRequestTimeout();
    static void WebRequestTimeout(std::chrono::milliseconds value);

    // Back to the environment's values and the defaults.
    static void Reset();
};

}  // namespace Platform::Net
