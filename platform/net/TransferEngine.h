#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/async/Cancellation.h"
#include "platform/net/ResponseLimits.h"

namespace Platform::Net {

// One HTTP exchange as the transfer thread sees it: no client semantics, just what goes on the wire.
struct TransferRequest {
    std::string Method = "GET";
    std::string Url;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::optional<std::string> Body;       // sent when present, even empty
    std::chrono::milliseconds Timeout{0};  // the whole exchange; zero means none
    // Body bytes kept; once more arrive (or a Content-Length promises more) the transfer fails with
    // MaxResponseBytesMessage. Never zero.
    std::uint64_t MaxResponseBytes = DefaultResponseLimit;
};

// The error text of a transfer aborted at its byte limit.
std::string MaxResponseBytesMessage(std::uint64_t limit);

namespace Detail {
// False for loopback, private, link-local, carrier-grade NAT, unspecified, multicast and reserved addresses
// (IPv4, IPv6, IPv4-mapped IPv6) and for a text that is no address.
bool IsPublicAddress(std::string_view address);
// A duration in seconds as the time-out messages write it: up to six significant digits, no trailing zeros.
std::string SecondsText(std::chrono::milliseconds value);
}  // namespace Detail

enum class TransferOutcome { Completed, Failed, TimedOut, Canceled };

struct TransferResult {
    TransferOutcome Outcome = TransferOutcome::Failed;
    std::string ErrorMessage;  // libcurl's words when the exchange failed
    int StatusCode = 0;
    std::string ReasonPhrase;                                  // as the status line gave it; empty over HTTP/2
    std::vector<std::pair<std::string, std::string>> Headers;  // of the final response, after redirects
    std::string Body;
};

// Runs every transfer of the process on one thread over libcurl's multi interface, so many exchanges are
// in flight at once and no caller ever blocks. No cookies are kept; the body is handed up as the server sent
// it (nothing asks for compression). TLS peer and host verification stay on; NetworkSettings supplies the CA
// file, the connect-to map, the connect and idle time-outs and the default User-Agent.
//
// Redirects are followed up to 10 (one more fails the transfer). 303, and 301 or 302 after a POST, go on as a
// GET without the body; 307 and 308 keep method and body. A redirect is not followed, and its response is the
// result, when it goes from https to http, to a scheme other than http and https, or would send a POST or a
// body to another host. A transfer whose first hop reached a public address fails when a redirect connects to a
// loopback, private or link-local one; a hop that a connect-to entry directs is trusted, and as a first hop
// stands for the public host it names.
class TransferEngine {
public:
    using TransferId = std::uint64_t;
    using Callback = std::function<void(TransferResult)>;

    static TransferEngine& Instance();

    // onDone runs once, on the transfer thread, when the exchange ends; keep it short and never block in it.
    // Transfers still running when the process exits are dropped without a call.
    TransferId Start(TransferRequest request, Callback onDone);
    // Ends the transfer with the Canceled outcome, unless it already ended.
    void Cancel(TransferId id);
    // Start, with the transfer cancelled when the token is; the token lets go of the transfer before onDone runs.
    void Start(TransferRequest request, const Async::CancellationToken& token, Callback onDone);

    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;
    ~TransferEngine();

private:
    TransferEngine();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Platform::Net
