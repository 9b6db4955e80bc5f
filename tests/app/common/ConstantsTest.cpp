/*
 * Checks the user agent table and the reading of the configuration. The table is tested as data,
 * with its size, sample entries and common form, and then through the random draw. The
 * configuration tests pass maps to FromSources, or an argument array to Load, and compare the
 * resulting fields or the ArgumentException. Current is shared by the process, so the test that
 * replaces it puts the old value back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "app/common/Configuration.h"
#include "app/common/Constants.h"
#include "platform/core/Exceptions.h"

using namespace Quillora::Common;

namespace {

TEST(Constants, UserAgentTableHasItsForm) {
    const auto& table = Constants::UserAgents();
    // Fatal, because the checks below index up to entry 86.
    ASSERT_EQ(table.size(), 87u);
    EXPECT_STREQ(table[0],
                 "Mozilla/5.0 (iPhone; CPU iPhone OS 9_1 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) Mobile/13B143 ");
    EXPECT_STREQ(
        table[40],
        "Mozilla/5.0 (iPhone; U; CPU iPhone OS 3_0 like Mac OS X; en-us) AppleWebKit/528.18 (KHTML, like Gecko) Mobile/7A341 ");
    EXPECT_STREQ(
        table[50],
        "Mozilla/5.0 (iPhone; CPU iPhone OS 11_2_1 like Mac OS X) AppleWebKit/604.1.34 (KHTML, like Gecko) GSA/41.0.178428663 Mobile/15C153");
    EXPECT_STREQ(table[63],
                 "Mozilla/5.0 (iPhone; CPU OS 9_3_2 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) Mobile/13F69 ");
    EXPECT_STREQ(table[86], "Mozilla/5.0 (iPhone; U; CPU like Mac OS X; en) AppleWebKit/420+ (KHTML, like Gecko) Mobile/1A543");

    std::set<std::string> distinct;
    int trailingSpace = 0;
    for (const char* entry : table) {
        const std::string text = entry;
        distinct.insert(text);
        // The comparison adds 0 or 1, so the sum counts the entries that end in a blank.
        trailingSpace += text.back() == ' ';
        EXPECT_GE(text.size(), 96u) << text;
        EXPECT_LE(text.size(), 130u) << text;
        // Searching backwards from position 0 can match nowhere but at the start, which makes this
        // a prefix test.
        EXPECT_EQ(text.rfind("Mozilla/5.0 (iPhone; ", 0), 0u) << text;
        EXPECT_NE(text.find(" like Mac OS X"), std::string::npos) << text;
        EXPECT_NE(text.find(") AppleWebKit/"), std::string::npos) << text;
        EXPECT_NE(text.find(" (KHTML, like Gecko) "), std::string::npos) << text;
        EXPECT_NE(text.find("Mobile/"), std::string::npos) << text;
    }
    // 87 entries give 85 different texts, so repeats belong to the table, and removing them would
    // break this form.
    EXPECT_EQ(distinct.size(), 85u);
    EXPECT_EQ(trailingSpace, 68);
}

TEST(Constants, UserAgentIsAnEntryOfTheTable) {
    const auto& table = Constants::UserAgents();
    // Holds strings, not the table's pointers, so that count compares the text.
    std::set<std::string> entries(table.begin(), table.end());
    std::set<std::string> drawn;
    for (int i = 0; i < 200; ++i) {
        auto agent = Constants::UserAgent();
        EXPECT_TRUE(entries.count(agent)) << agent;
        drawn.insert(agent);
    }
    // Even draws would give well over 70 different texts in 200 tries. The bound of 20 leaves wide
    // room for chance, while an agent chosen once would give 1.
    EXPECT_GT(drawn.size(), 20u) << "each call draws afresh";
}

// The sources are passed from weakest to strongest: file, environment, command line. Each key is
// settled at another level: service-host is in all three and takes the last, tracker is in two and
// takes the environment's, and ad-unit-id is left with the file's.
TEST(Configuration, CommandLineBeatsEnvironmentBeatsFile) {
    auto config =
        Configuration::FromSources({{"service-host", "file.example"}, {"tracker", "UA-file"}, {"ad-unit-id", "file-unit"}},
                                   {{"service-host", "env.example"}, {"tracker", "UA-env"}},
                                   {{"service-host", "cli.example:8443"}, {"connect-to", "a:443:127.0.0.1:1, b:80:127.0.0.1:2"}});
    EXPECT_EQ(config.ServiceHost, "cli.example:8443");
    EXPECT_EQ(config.Tracker, "UA-env");
    EXPECT_EQ(config.AdUnitId, "file-unit");
    // The list is split at the comma, and the blank after it is not part of the second entry.
    EXPECT_EQ(config.ConnectTo, (std::vector<std::string>{"a:443:127.0.0.1:1", "b:80:127.0.0.1:2"}));

    // A copy, taken before the replacement. The check in between is not fatal, so the restore runs
    // even when it fails, and later tests do not see cli.example.
    const Configuration previous = Configuration::Current();
    Configuration::SetCurrent(config);
    EXPECT_EQ(Constants::Base_API(), "https://cli.example:8443/");
    Configuration::SetCurrent(previous);
}

class HostCheck : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(HostCheck, AcceptsOnlyHostAndPort) {
    EXPECT_EQ(Configuration::IsValidHost(GetParam().first), GetParam().second) << GetParam().first;
}

// The refused hosts cover an empty text, a path, a user part, a query, ports 0 and 70000 on either
// side of the valid range, a colon with no port after it, and empty labels inside or at the start
// of the name.
INSTANTIATE_TEST_SUITE_P(Table, HostCheck,
                         ::testing::Values(std::pair{"quillora.test", true}, std::pair{"127.0.0.1:8443", true},
                                           std::pair{"a-b.example.com", true}, std::pair{"", false},
                                           std::pair{"evil.com/path", false}, std::pair{"user@evil.com", false},
                                           std::pair{"host:0", false}, std::pair{"host:70000", false}, std::pair{"host:", false},
                                           std::pair{"host?x", false}, std::pair{"a..b", false}, std::pair{".lead", false}));

TEST(Configuration, RejectsBadInputWithAClearError) {
    EXPECT_THROW(Configuration::FromSources({}, {}, {{"service-host", "evil.com/x"}}), Platform::ArgumentException);
    // The array ends at the option, so there is no value left to take.
    const char* argv[] = {"quillora", "--service-host"};
    EXPECT_THROW(Configuration::Load(2, argv), Platform::ArgumentException);
    const char* unknown[] = {"quillora", "--bogus=1"};
    EXPECT_THROW(Configuration::Load(2, unknown), Platform::ArgumentException);
    // With this third argument, Load hands back the options it does not know instead of refusing
    // them. Without it, "--bogus=1" above throws.
    std::vector<std::string> rest;
    const char* mixed[] = {"quillora", "--service-host=h.test", "--demo"};
    EXPECT_EQ(Configuration::Load(3, mixed, &rest).ServiceHost, "h.test");
    EXPECT_EQ(rest, std::vector<std::string>{"--demo"});
}

// Brackets keep the colons of an IPv6 address from being read as separators. "::[::1]:" therefore
// has four fields: an empty host, an empty port, the address and another empty port. The entries
// are kept as written, brackets included.
TEST(Configuration, ConnectToTakesTheTransportsEntriesWithEmptyFieldsAndBracketedAddresses) {
    const auto config =
        Configuration::FromSources({}, {}, {{"connect-to", "quillora.test:443:127.0.0.1:8443, ::[::1]:, :80:[fe80::1]:8080"}});
    EXPECT_EQ(config.ConnectTo, (std::vector<std::string>{"quillora.test:443:127.0.0.1:8443", "::[::1]:", ":80:[fe80::1]:8080"}));
}

TEST(Configuration, RoomPagePortIsItsOwnSettingAndTheHostNameDropsThePort) {
    auto config = Configuration::FromSources({}, {}, {{"service-host", "h.test:8443"}});
    // The 8443 in service-host does not carry over; the room page port stays at its default of 80.
    EXPECT_EQ(config.RoomPagePort, 80);
    EXPECT_EQ(config.ServiceHostName(), "h.test");
    config = Configuration::FromSources({{"room-page-port", "8080"}}, {}, {{"service-host", "h.test"}});
    EXPECT_EQ(config.RoomPagePort, 8080);
    EXPECT_EQ(config.ServiceHostName(), "h.test");

    ::setenv("QUILLORA_ROOM_PAGE_PORT", "8081", 1);
    // The argument array holds just the program's name, so 8081 has to come from the environment
    // variable set above.
    const char* argv[] = {"quillora"};
    config = Configuration::Load(1, argv);
    ::unsetenv("QUILLORA_ROOM_PAGE_PORT");
    EXPECT_EQ(config.RoomPagePort, 8081);
}

// Each refusal names the option it is about, so that the one line the program prints says what to fix.
struct RefusalCase {
    std::string name;
    // Passed as the strongest source, with the other two left empty.
    std::map<std::string, std::string> commandLine;
    // Expected both as the exception's ParamName and, followed by a colon and a blank, as the
    // start of its message.
    std::string option;
};

class ConfigurationRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ConfigurationRefusal, NamesTheOption) {
    try {
        // Either call may refuse. FromSources accepts a missing host, as the connect-to test above
        // shows, so the NoHost case depends on RequireServiceHost.
        Configuration::FromSources({}, {}, GetParam().commandLine).RequireServiceHost();
        FAIL() << "accepted";
    } catch (const Platform::ArgumentException& e) {
        EXPECT_EQ(e.ParamName(), GetParam().option);
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().option + ": ", 0), 0u) << e.what();
    }
}

// The port and connect-to cases give a valid host, so that the refusal can concern nothing but the
// option under test. "h.test:443" has two fields and "a:1:b:2:" has five, where four are needed.
// In the last case one bad entry refuses the whole list, although the first is well formed.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigurationRefusal,
    ::testing::Values(
        RefusalCase{"NoHost", {}, "service-host"}, RefusalCase{"EmptyHost", {{"service-host", ""}}, "service-host"},
        RefusalCase{"MalformedHost", {{"service-host", "a b"}}, "service-host"},
        RefusalCase{"PortNotANumber", {{"service-host", "h.test"}, {"room-page-port", "eighty"}}, "room-page-port"},
        RefusalCase{"PortZero", {{"service-host", "h.test"}, {"room-page-port", "0"}}, "room-page-port"},
        RefusalCase{"PortTooLarge", {{"service-host", "h.test"}, {"room-page-port", "65536"}}, "room-page-port"},
        RefusalCase{"PortWithText", {{"service-host", "h.test"}, {"room-page-port", "80x"}}, "room-page-port"},
        RefusalCase{"ConnectToTooFewFields", {{"service-host", "h.test"}, {"connect-to", "h.test:443"}}, "connect-to"},
        RefusalCase{"ConnectToTooManyFields", {{"service-host", "h.test"}, {"connect-to", "a:1:b:2:"}}, "connect-to"},
        RefusalCase{"ConnectToBadPort", {{"service-host", "h.test"}, {"connect-to", "a:443:127.0.0.1:x"}}, "connect-to"},
        RefusalCase{"ConnectToBadHost", {{"service-host", "h.test"}, {"connect-to", "a/b:443:127.0.0.1:1"}}, "connect-to"},
        RefusalCase{"ConnectToOpenBracket", {{"service-host", "h.test"}, {"connect-to", "a:443:[::1:1"}}, "connect-to"},
        RefusalCase{
            "ConnectToOneBadOfTwo", {{"service-host", "h.test"}, {"connect-to", "a:443:127.0.0.1:1,b:80"}}, "connect-to"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
