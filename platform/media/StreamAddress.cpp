/*
 * Rewrites a stream's address by a list of connect-to entries. ReachableAddress parses the entries
 * in order on each call, passes over those that are malformed or do not match, and builds the
 * result from the first that does. Hosts are compared without IPv6 brackets, which are put back
 * when the address is assembled.
 */
#include "platform/media/StreamAddress.h"

#include <optional>
#include <string_view>

#include "platform/core/Exceptions.h"

namespace Platform::Media::Playback::Detail {
namespace {

// The first pair is matched against the address and the second replaces it. Ports stay text, so
// that an empty one can be told from a number.
struct Entry {
    std::string host;
    std::string port;
    std::string toHost;
    std::string toPort;
};

// Four fields split at ':', where a bracketed IPv6 address keeps its own colons.
std::optional<Entry> ParseEntry(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (fields.size() < 4) {
        std::string field;
        // For example, "a:443:[::1]:8443" gives a, 443, ::1 and 8443: the brackets are dropped and
        // the colons between them do not split.
        if (i < text.size() && text[i] == '[') {
            const std::size_t close = text.find(']', i);
            if (close == std::string_view::npos) return std::nullopt;
            field = std::string(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            // The last field takes all the remaining text, so a surplus colon ends up in the port
            // and fails the digit test below.
            const std::size_t colon = fields.size() == 3 ? text.size() : text.find(':', i);
            const std::size_t end = colon == std::string_view::npos ? text.size() : colon;
            field = std::string(text.substr(i, end - i));
            i = end;
        }
        fields.push_back(std::move(field));
        if (fields.size() < 4) {
            if (i >= text.size() || text[i] != ':') return std::nullopt;
            ++i;
        }
    }
    // Only a bracketed last field can leave text over.
    if (i != text.size()) return std::nullopt;
    const auto isPort = [](const std::string& field) {
        // An empty port passes, as it stands for any port or for the original one.
        return field.size() <= 5 && field.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!isPort(fields[1]) || !isPort(fields[3])) return std::nullopt;
    return Entry{fields[0], fields[1], fields[2], fields[3]};
}

std::string BareHost(const std::string& host) {
    return host.size() >= 2 && host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2) : host;
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool SameHost(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string HostText(const std::string& host) { return host.find(':') != std::string::npos ? "[" + host + "]" : host; }

}  // namespace

bool IsPlayableScheme(const Net::Uri& uri) { return uri.IsAbsoluteUri() && (uri.Scheme() == "http" || uri.Scheme() == "https"); }

std::string ReachableAddress(const Net::Uri& uri, const std::vector<std::string>& connectTo) {
    if (!IsPlayableScheme(uri) || uri.Host().empty())
        throw ArgumentException("Only http and https addresses can be played.", "uri");
    const std::string host = BareHost(uri.Host());
    const std::string port = uri.Port() >= 0 ? std::to_string(uri.Port()) : std::string();
    for (const auto& text : connectTo) {
        const auto entry = ParseEntry(text);
        if (!entry) continue;
        if (!entry->host.empty() && !SameHost(entry->host, host)) continue;
        // Without a port in the address, port is empty and only an entry with an empty port
        // matches.
        if (!entry->port.empty() && entry->port != port) continue;
        std::string address = uri.Scheme() + "://";
        if (!uri.UserInfo().empty()) address += uri.UserInfo() + "@";
        address += HostText(entry->toHost.empty() ? host : entry->toHost);
        // With the entry "a:443:b:", host a on port 443 becomes b:443, because the empty fourth
        // field keeps the port.
        const std::string& toPort = entry->toPort.empty() ? port : entry->toPort;
        if (!toPort.empty()) address += ":" + toPort;
        return address + uri.PathAndQuery();
    }
    return uri.ToString();
}

}  // namespace Platform::Media::Playback::Detail
