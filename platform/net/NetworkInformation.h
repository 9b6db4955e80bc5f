#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Networking::Connectivity {

enum class NetworkConnectivityLevel { None = 0, LocalAccess = 1, ConstrainedInternetAccess = 2, InternetAccess = 3 };

class ConnectionProfile {
public:
    ConnectionProfile(std::string profileName, NetworkConnectivityLevel level)
        : _profileName(std::move(profileName)), _level(level) {}

    // The name of the network interface.
    const std::string& ProfileName() const { return _profileName; }
    NetworkConnectivityLevel GetNetworkConnectivityLevel() const { return _level; }

private:
    std::string _profileName;
    NetworkConnectivityLevel _level;
};

// What the system's interfaces and routes say, read afresh on every call; no probe is sent anywhere, so
// "internet access" means a usable default route, not a reply from the internet.
class NetworkInformation {
public:
    // The interface that carries the default route (lowest metric first) when it is up and has an address of the
    // route's family: internet access. Otherwise the first interface other than loopback that is up with an
    // address: local access. Null when there is neither. InvalidOperationException when the interfaces
    // cannot be listed.
    static std::shared_ptr<ConnectionProfile> GetInternetConnectionProfile();
};

namespace Detail {

struct InterfaceInfo {
    std::string Name;
    bool Up = false;  // up and running
    bool Loopback = false;
    bool HasIpv4 = false;
    bool HasGlobalIpv6 = false;  // an IPv6 address other than link-local
    bool HasAddress = false;     // any IPv4 or IPv6 address
};

// The choice above, from the interfaces and the texts of /proc/net/route and /proc/net/ipv6_route.
std::shared_ptr<ConnectionProfile> ChooseInternetProfile(const std::vector<InterfaceInfo>& interfaces,
                                                         std::string_view ipv4Routes, std::string_view ipv6Routes);

}  // namespace Detail

}  // namespace Platform::Networking::Connectivity
