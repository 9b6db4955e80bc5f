/*
 * Checks how ReachableAddress rewrites a stream address by a list of connect-to entries, so that
 * the result names the host and port to be contacted. A table of addresses, entries and expected
 * results runs through one parameterised test. A separate test covers the schemes, where anything
 * but absolute http or https is refused with an ArgumentException.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/media/StreamAddress.h"
#include "platform/net/Uri.h"

using Platform::Media::Playback::Detail::ReachableAddress;
using Platform::Net::Uri;

namespace {

struct AddressCase {
    const char* name;
    std::string address;
    // Entries read host:port:target host:target port. An empty host or port matches any, and an
    // empty target part keeps the address's own. IPv6 hosts stand in brackets, since their colons
    // would otherwise split the entry.
    std::vector<std::string> connectTo;
    std::string expected;
};

class ReachableAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ReachableAddressTest, MapsTheHostTheWayTheConnectToMapDoes) {
    const auto& c = GetParam();
    EXPECT_EQ(ReachableAddress(Uri(c.address), c.connectTo), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReachableAddressTest,
    ::testing::Values(
        AddressCase{"no map", "http://quillora.test/hls/a/index.m3u8", {}, "http://quillora.test/hls/a/index.m3u8"},
        AddressCase{"host and default port",
                    "http://quillora.test/hls/a/index.m3u8?x=1",
                    {"quillora.test:80:127.0.0.1:41000"},
                    "http://127.0.0.1:41000/hls/a/index.m3u8?x=1"},
        AddressCase{"letter case of the host ignored",
                    "http://Quillora.TEST/a.m3u8",
                    {"QUILLORA.test:80:127.0.0.1:41000"},
                    "http://127.0.0.1:41000/a.m3u8"},
        AddressCase{"the entry for another port passed over",
                    "http://quillora.test/a.m3u8",
                    {"quillora.test:443:127.0.0.1:1", "quillora.test:80:127.0.0.1:2"},
                    "http://127.0.0.1:2/a.m3u8"},
        AddressCase{"first match wins",
                    "http://quillora.test/a.m3u8",
                    {"quillora.test:80:127.0.0.1:1", "quillora.test:80:127.0.0.1:2"},
                    "http://127.0.0.1:1/a.m3u8"},
        AddressCase{"written port",
                    "http://quillora.test:8080/a.m3u8",
                    {"quillora.test:80:127.0.0.1:1", "quillora.test:8080:127.0.0.1:2"},
                    "http://127.0.0.1:2/a.m3u8"},
        AddressCase{"another host", "http://cdn.example/a.m3u8", {"quillora.test:80:127.0.0.1:1"}, "http://cdn.example/a.m3u8"},
        AddressCase{"any host, any port", "https://cdn.example/a.m3u8", {"::127.0.0.1:9"}, "https://127.0.0.1:9/a.m3u8"},
        AddressCase{"empty target keeps host and port",
                    "http://quillora.test/a.m3u8",
                    {"quillora.test:80::"},
                    "http://quillora.test:80/a.m3u8"},
        AddressCase{"IPv6 target", "http://quillora.test/a.m3u8", {"quillora.test:80:[::1]:7"}, "http://[::1]:7/a.m3u8"},
        AddressCase{"IPv6 host", "http://[::1]:80/a.m3u8", {"[::1]:80:127.0.0.1:7"}, "http://127.0.0.1:7/a.m3u8"},
        AddressCase{"malformed entries skipped",
                    "http://quillora.test/a.m3u8",
                    {"quillora.test", "quillora.test:80:[::1", "quillora.test:80:a:b:c", "quillora.test:80:127.0.0.1:5"},
                    "http://127.0.0.1:5/a.m3u8"}));

TEST(ReachableAddress, RefusesEveryAddressButAbsoluteHttpAndHttps) {
    for (const char* address : {"file:///etc/passwd", "FILE:///dev/zero", "av://lavfi/sine", "edl://a.m3u8",
                                "ftp://quillora.test/a.m3u8", "data:video/mp2t;base64,AAAA", "relative/live.m3u8"}) {
        // RelativeOrAbsolute lets the relative address be built at all, so that the refusal comes
        // from ReachableAddress.
        const Uri uri(address, Platform::Net::UriKind::RelativeOrAbsolute);
        // The entry matches any host and port, so a missing match cannot be the reason for the
        // exception.
        EXPECT_THROW(ReachableAddress(uri, {"::127.0.0.1:9"}), Platform::ArgumentException) << address;
    }
    // The scheme is recognised in any letter case and comes back in lower case, even with no
    // entries to apply.
    EXPECT_EQ(ReachableAddress(Uri("HTTPS://cdn.example/a.m3u8"), {}), "https://cdn.example/a.m3u8");
}

}  // namespace
