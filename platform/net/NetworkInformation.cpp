/*
 * Picks the network interface that leads to the internet by joining the system's interface list
 * with the kernel's routing tables. GetInternetConnectionProfile gathers the three inputs and
 * hands them to ChooseInternetProfile, which does no input or output itself and so can run on
 * made-up data. There both route texts become one list of default routes, sorted by metric and
 * matched to interfaces by name. When no route fits, an interface with an address serves as the
 * local fallback.
 */
#include "platform/net/NetworkInformation.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/Exceptions.h"

namespace Platform::Networking::Connectivity {

namespace {

constexpr unsigned long RouteUp = 0x0001;      // RTF_UP
constexpr unsigned long RouteReject = 0x0200;  // RTF_REJECT: an unreachable route, not a way out

// Both address families share this type so that one sort can rank their routes together.
struct DefaultRoute {
    std::string Interface;
    unsigned long Metric = 0;
    bool Ipv6 = false;
};

// Checking each character first matters because stoul would accept a sign or "0x" and ignore
// trailing text. Sixteen digits are the most that a 64-bit unsigned long holds. "0003" gives 3.
std::optional<unsigned long> ParseHex(const std::string& text) {
    if (text.empty() || text.size() > 16 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    return std::stoul(text, nullptr, 16);
}

// Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line is the heading.
void ReadIpv4Routes(std::string_view text, std::vector<DefaultRoute>& routes) {
    std::istringstream lines{std::string(text)};
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCount, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
        const auto flagBits = ParseHex(flags);
        // This table writes the metric in decimal, unlike the flags: a metric of "100" is one
        // hundred, not 256.
        const auto metricValue = metric.find_first_not_of("0123456789") == std::string::npos && !metric.empty()
                                     ? std::optional<unsigned long>(std::stoul(metric))
                                     : std::nullopt;
        if (!flagBits || !metricValue || destination != "00000000" || mask != "00000000") continue;
        if (!(*flagBits & RouteUp) || (*flagBits & RouteReject)) continue;
        routes.push_back({iface, *metricValue, false});
    }
}

// destination prefix-length source prefix-length next-hop metric refcount use flags iface, all hexadecimal.
void ReadIpv6Routes(std::string_view text, std::vector<DefaultRoute>& routes) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags, iface;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCount >> use >> flags >>
              iface))
            continue;
        const auto flagBits = ParseHex(flags);
        // Here the metric is hexadecimal: "00000400" is 1024.
        const auto metricValue = ParseHex(metric);
        if (!flagBits || !metricValue || destination != std::string(32, '0') || prefix != "00") continue;
        if (!(*flagBits & RouteUp) || (*flagBits & RouteReject)) continue;
        routes.push_back({iface, *metricValue, true});
    }
}

// A file that cannot be opened gives an empty string, which the route readers treat as no routes.
// Reading the stream to its end needs no file size, which /proc files do not report usefully.
std::string ReadFile(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct IfAddrsDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// getifaddrs yields an entry per address, so entries with the same name are merged into one
// InterfaceInfo. The result keeps the order of first appearance, which decides the local fallback.
std::vector<Detail::InterfaceInfo> ListInterfaces() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        throw InvalidOperationException(std::string("The network interfaces could not be listed: ") + std::strerror(errno));
    }
    std::unique_ptr<ifaddrs, IfAddrsDeleter> list(raw);
    std::vector<Detail::InterfaceInfo> interfaces;
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
        if (!entry->ifa_name) continue;
        auto it = std::find_if(interfaces.begin(), interfaces.end(), [&](const auto& i) { return i.Name == entry->ifa_name; });
        if (it == interfaces.end()) {
            interfaces.push_back({});
            it = std::prev(interfaces.end());
            it->Name = entry->ifa_name;
        }
        // IFF_UP alone only says that the interface is enabled; IFF_RUNNING adds that it is
        // operational.
        it->Up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        it->Loopback = entry->ifa_flags & IFF_LOOPBACK;
        // An entry without an address still lists its interface, but sets no address flags.
        if (!entry->ifa_addr) continue;
        if (entry->ifa_addr->sa_family == AF_INET) {
            it->HasIpv4 = it->HasAddress = true;
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            it->HasAddress = true;
            const auto& address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
            // Link-local and loopback addresses cannot be used to reach the internet. Others
            // count, including a unique local address such as fd00::1.
            if (!IN6_IS_ADDR_LINKLOCAL(&address) && !IN6_IS_ADDR_LOOPBACK(&address)) it->HasGlobalIpv6 = true;
        }
    }
    return interfaces;
}

}  // namespace

std::shared_ptr<ConnectionProfile> Detail::ChooseInternetProfile(const std::vector<InterfaceInfo>& interfaces,
                                                                 std::string_view ipv4Routes, std::string_view ipv6Routes) {
    std::vector<DefaultRoute> routes;
    ReadIpv4Routes(ipv4Routes, routes);
    ReadIpv6Routes(ipv6Routes, routes);
    // The sort is stable and IPv4 routes were read first, so at equal metrics IPv4 wins.
    std::stable_sort(routes.begin(), routes.end(), [](const auto& a, const auto& b) { return a.Metric < b.Metric; });

    const auto find = [&](const std::string& name) -> const InterfaceInfo* {
        const auto it = std::find_if(interfaces.begin(), interfaces.end(), [&](const auto& i) { return i.Name == name; });
        return it == interfaces.end() ? nullptr : &*it;
    };
    for (const auto& route : routes) {
        const auto* info = find(route.Interface);
        // The interfaces and routes are read at separate moments, so a route may name an interface
        // that is not in the list. The search then moves on to the next metric.
        if (!info || !info->Up || info->Loopback) continue;
        if (route.Ipv6 ? info->HasGlobalIpv6 : info->HasIpv4) {
            return std::make_shared<ConnectionProfile>(info->Name, NetworkConnectivityLevel::InternetAccess);
        }
    }
    // HasAddress is enough here, so an interface with only a link-local IPv6 address qualifies for
    // local access.
    for (const auto& info : interfaces) {
        if (info.Up && !info.Loopback && info.HasAddress) {
            return std::make_shared<ConnectionProfile>(info.Name, NetworkConnectivityLevel::LocalAccess);
        }
    }
    return nullptr;
}

std::shared_ptr<ConnectionProfile> NetworkInformation::GetInternetConnectionProfile() {
    const auto interfaces = ListInterfaces();
    return Detail::ChooseInternetProfile(interfaces, ReadFile("/proc/net/route"), ReadFile("/proc/net/ipv6_route"));
}

}  // namespace Platform::Networking::Connectivity
