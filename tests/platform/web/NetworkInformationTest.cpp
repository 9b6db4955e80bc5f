/*
 * Checks how the internet profile is chosen from a list of interfaces and the text of two route
 * tables. The helpers write rows in the layout of Linux's /proc/net/route and
 * /proc/net/ipv6_route, so the cases need no real network. Each case states the interface name and
 * level it expects, or that there is no profile. A usable default route on an interface that is up
 * gives InternetAccess; without one, an interface that is up still gives LocalAccess. The last
 * test asks the real machine and checks only what must hold on any network.
 */
#include "platform/net/NetworkInformation.h"

#include <gtest/gtest.h>

using namespace Platform::Networking::Connectivity;
using Platform::Networking::Connectivity::Detail::InterfaceInfo;

namespace {

// The IPv4 table starts with this heading row, which must not be taken for a route. The IPv6 table
// has no such row.
const std::string Ipv4Heading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

std::string Ipv4Route(const std::string& iface, const std::string& destination, const std::string& flags, int metric,
                      const std::string& mask) {
    return iface + "\t" + destination + "\t0100A8C0\t" + flags + "\t0\t0\t" + std::to_string(metric) + "\t" + mask +
           "\t0\t0\t0\n";
}

// Here the interface name comes last and the fields are split by spaces. The prefix length is hex,
// and the source and next hop are 32 zeros each. The metric is fixed, so these rows cannot be used
// to test a choice by metric.
std::string Ipv6Route(const std::string& iface, const std::string& destination, const std::string& prefix,
                      const std::string& flags) {
    return destination + " " + prefix + " " + std::string(32, '0') + " 00 " + std::string(32, '0') +
           " 00000400 00000001 00000000 " + flags + "     " + iface + "\n";
}

// The flags are positional: up, IPv4, global IPv6, loopback. Interface("eth0", true, false, true)
// is therefore an interface that is up with a global IPv6 address and no IPv4.
InterfaceInfo Interface(const std::string& name, bool up, bool ipv4, bool globalIpv6 = false, bool loopback = false) {
    InterfaceInfo info;
    info.Name = name;
    info.Up = up;
    info.Loopback = loopback;
    info.HasIpv4 = ipv4;
    info.HasGlobalIpv6 = globalIpv6;
    // A down interface with IPv4 keeps its address too, so DownRouteInterfaceFallsBack shows that
    // an address alone is not enough to be picked.
    info.HasAddress = ipv4 || globalIpv6 || up;  // an up interface holds at least a link-local address here
    return info;
}

struct ProfileCase {
    // Becomes part of the test name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    std::string name;
    std::vector<InterfaceInfo> interfaces;
    // Rows only; the test puts the heading in front, so an empty string still means a table with
    // its heading.
    std::string ipv4Routes;
    std::string ipv6Routes;
    // Empty when no profile is expected; the test then returns early and does not look at the
    // level.
    std::optional<std::string> profile;
    NetworkConnectivityLevel level;
};

class ChooseInternetProfileTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ChooseInternetProfileTest, PicksTheInterfaceOfTheDefaultRoute) {
    const auto& c = GetParam();
    const auto profile = Detail::ChooseInternetProfile(c.interfaces, Ipv4Heading + c.ipv4Routes, c.ipv6Routes);
    if (!c.profile) {
        EXPECT_EQ(profile, nullptr);
        return;
    }
    // Fatal, because the lines below dereference the profile.
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->ProfileName(), *c.profile);
    EXPECT_EQ(profile->GetNetworkConnectivityLevel(), c.level);
}

const std::string Zero = "00000000";
// The parentheses matter: braces would build a string of two characters, the one with code 32 and
// "0".
const std::string Zero6(32, '0');

// Flag bit 1 means the route is up and 2 that it has a gateway, so 0003 counts and 0002 does not;
// 00200200 carries the reject bit 0200. In LowestMetricWins the metric 100 of wlan0 beats 600,
// although eth0 comes first in both lists. In DownRouteInterfaceFallsBack the only default route
// belongs to a down interface, so wlan0 is chosen but gets just LocalAccess. An IPv6 default route
// counts only with a global address. Garbled rows leave the interface with LocalAccess, and
// loopback alone gives no profile.
INSTANTIATE_TEST_SUITE_P(Table, ChooseInternetProfileTest,
                         ::testing::Values(ProfileCase{"Ipv4Default",
                                                       {Interface("lo", true, true, false, true), Interface("eth0", true, true)},
                                                       Ipv4Route("eth0", Zero, "0003", 100, Zero),
                                                       "",
                                                       "eth0",
                                                       NetworkConnectivityLevel::InternetAccess},
                                           ProfileCase{"LowestMetricWins",
                                                       {Interface("eth0", true, true), Interface("wlan0", true, true)},
                                                       Ipv4Route("eth0", Zero, "0003", 600, Zero) +
                                                           Ipv4Route("wlan0", Zero, "0003", 100, Zero),
                                                       "",
                                                       "wlan0",
                                                       NetworkConnectivityLevel::InternetAccess},
                                           ProfileCase{"DownRouteInterfaceFallsBack",
                                                       {Interface("eth0", false, true), Interface("wlan0", true, true)},
                                                       Ipv4Route("eth0", Zero, "0003", 100, Zero),
                                                       "",
                                                       "wlan0",
                                                       NetworkConnectivityLevel::LocalAccess},
                                           ProfileCase{"OnlyASubnetRoute",
                                                       {Interface("eth0", true, true)},
                                                       Ipv4Route("eth0", "0000A8C0", "0001", 0, "00FFFFFF"),
                                                       "",
                                                       "eth0",
                                                       NetworkConnectivityLevel::LocalAccess},
                                           ProfileCase{"RouteNotUp",
                                                       {Interface("eth0", true, true)},
                                                       Ipv4Route("eth0", Zero, "0002", 0, Zero),
                                                       "",
                                                       "eth0",
                                                       NetworkConnectivityLevel::LocalAccess},
                                           ProfileCase{"Ipv6OnlyWithGlobalAddress",
                                                       {Interface("eth0", true, false, true)},
                                                       "",
                                                       Ipv6Route("eth0", Zero6, "00", "00000003"),
                                                       "eth0",
                                                       NetworkConnectivityLevel::InternetAccess},
                                           ProfileCase{"Ipv6RouteWithoutGlobalAddress",
                                                       {Interface("eth0", true, false, false)},
                                                       "",
                                                       Ipv6Route("eth0", Zero6, "00", "00000003"),
                                                       "eth0",
                                                       NetworkConnectivityLevel::LocalAccess},
                                           ProfileCase{"RejectRouteOnLoopbackOnly",
                                                       {Interface("lo", true, true, true, true)},
                                                       "",
                                                       Ipv6Route("lo", Zero6, "00", "00200200"),
                                                       std::nullopt,
                                                       NetworkConnectivityLevel::None},
                                           ProfileCase{"NothingUp",
                                                       {Interface("eth0", false, false)},
                                                       Ipv4Route("eth0", Zero, "0003", 0, Zero),
                                                       "",
                                                       std::nullopt,
                                                       NetworkConnectivityLevel::None},
                                           ProfileCase{"GarbledLinesAreSkipped",
                                                       {Interface("eth0", true, true)},
                                                       "eth0 zz\n" + Ipv4Route("eth0", Zero, "zz", 0, Zero),
                                                       "junk\n",
                                                       "eth0",
                                                       NetworkConnectivityLevel::LocalAccess}),
                         [](const auto& testCase) { return testCase.param.name; });

TEST(NetworkInformationTest, ReadsThisMachineWithoutFailing) {
    // Whatever the machine's network, the answer is a profile with a known level or none.
    const auto profile = NetworkInformation::GetInternetConnectionProfile();
    // Null is a valid answer on a machine without a network.
    if (profile) {
        EXPECT_FALSE(profile->ProfileName().empty());
        // Having no connectivity is reported as no profile, so a profile that exists must not
        // carry the level None.
        EXPECT_NE(profile->GetNetworkConnectivityLevel(), NetworkConnectivityLevel::None);
    }
}

}  // namespace
