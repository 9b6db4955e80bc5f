#pragma once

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

    // The User-Agent of a request that sets none of its own; absent (no such header) until code sets one.
    // FormatException, keeping the previous value, unless it is a valid User-Agent field value.
    static std::optional<std::string> DefaultUserAgent();
    static void DefaultUserAgent(std::optional<std::string> value);

    // Back to the environment's values.
    static void Reset();
};

}  // namespace Platform::Net
