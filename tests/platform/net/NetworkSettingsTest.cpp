/*
 * Checks the process-wide settings of the network layer: which source wins for the CA file and the
 * connect-to map, which time-outs are accepted, and what Reset brings back. Values set by code
 * come before those from the environment. As the settings are shared by the whole process, the
 * tests here call Reset after changing them, and the environment test runs in a child.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/net/NetworkSettings.h"

using namespace Platform::Net;

namespace {

// Returns the number of failed checks, which becomes the child's exit code, so 0 means that all
// held. The variables are set before the first getter call, because that call fixes what the
// process sees of them.
int CheckEnvironmentPrecedence() {
    ::setenv("QUILLORA_CA_FILE", "/tmp/ca.pem", 1);
    ::setenv("QUILLORA_CONNECT_TO", "quillora.test:443:127.0.0.1:8443, quillora.test:80:127.0.0.1:8080,", 1);
    // The blank after the first comma is trimmed and the trailing comma adds no entry, which
    // leaves two.
    const std::vector<std::string> fromEnvironment{"quillora.test:443:127.0.0.1:8443", "quillora.test:80:127.0.0.1:8080"};
    int failures = 0;
    failures += NetworkSettings::CaFile() != "/tmp/ca.pem";
    failures += NetworkSettings::ConnectTo() != fromEnvironment;

    NetworkSettings::ConnectTo({"a:1:b:2"});
    NetworkSettings::CaFile(std::nullopt);  // set to nothing by code: the system store
    ::setenv("QUILLORA_CONNECT_TO", "changed:1:later:2", 1);
    failures += NetworkSettings::ConnectTo() != std::vector<std::string>{"a:1:b:2"};
    // An empty value set by code counts as set and hides the path from the environment.
    failures += NetworkSettings::CaFile().has_value();

    // Drops what code has set, the explicit "nothing" included, and uncovers the environment's
    // values as first read, not the later "changed" one.
    NetworkSettings::Reset();
    failures += NetworkSettings::ConnectTo() != fromEnvironment;  // read once, not again
    failures += NetworkSettings::CaFile() != "/tmp/ca.pem";
    return failures;
}

// The environment is read once per process, so this runs in a fresh child process.
TEST(NetworkSettingsTest, EnvironmentFillsWhatCodeDidNotSet) {
    // A plain fork would inherit settings that an earlier test may already have caused to be read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(CheckEnvironmentPrecedence()), ::testing::ExitedWithCode(0), "");
}

TEST(NetworkSettingsTest, TimeOutsArePositiveAndResetToTheirDefaults) {
    using namespace std::chrono_literals;
    using Setter = void (*)(std::chrono::milliseconds);
    // Getter and setter share a name, so the conversion to Setter picks the overload that takes
    // milliseconds.
    for (const Setter set : {Setter(&NetworkSettings::ConnectTimeout), Setter(&NetworkSettings::IdleTimeout),
                             Setter(&NetworkSettings::WebRequestTimeout)}) {
        EXPECT_THROW(set(0ms), Platform::ArgumentOutOfRangeException);
        EXPECT_THROW(set(-1ms), Platform::ArgumentOutOfRangeException);
        set(250ms);
    }
    // Three different values could not come from one loop; the defaults further down, 10, 15 and
    // 100 seconds, show that each setting is stored by itself.
    EXPECT_EQ(NetworkSettings::ConnectTimeout(), 250ms);
    EXPECT_EQ(NetworkSettings::IdleTimeout(), 250ms);
    EXPECT_EQ(NetworkSettings::WebRequestTimeout(), 250ms);
    NetworkSettings::Reset();
    EXPECT_EQ(NetworkSettings::ConnectTimeout(), 10s);
    EXPECT_EQ(NetworkSettings::IdleTimeout(), 15s);
    EXPECT_EQ(NetworkSettings::WebRequestTimeout(), 100s);
}

TEST(NetworkSettingsTest, TheDefaultUserAgentNamesTheProgramUntilReplaced) {
    const auto platform = NetworkSettings::PlatformUserAgent();
    // With start position 0, rfind can match only at the front, so this is a prefix test.
    EXPECT_EQ(platform.rfind("Quillora/", 0), 0u);
    EXPECT_EQ(NetworkSettings::DefaultUserAgent(), platform);
    NetworkSettings::DefaultUserAgent("Other/2.0");
    EXPECT_EQ(NetworkSettings::DefaultUserAgent(), "Other/2.0");
    NetworkSettings::DefaultUserAgent(std::nullopt);
    EXPECT_EQ(NetworkSettings::DefaultUserAgent(), platform);
    // Replaced once more so that Reset has something to undo.
    NetworkSettings::DefaultUserAgent("Other/2.0");
    NetworkSettings::Reset();
    EXPECT_EQ(NetworkSettings::DefaultUserAgent(), platform);
}

}  // namespace
