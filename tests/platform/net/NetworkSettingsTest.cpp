#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net/NetworkSettings.h"

using namespace Platform::Net;

namespace {

int CheckEnvironmentPrecedence() {
    ::setenv("QUILLORA_CA_FILE", "/tmp/ca.pem", 1);
    ::setenv("QUILLORA_CONNECT_TO", "quillora.test:443:127.0.0.1:8443, quillora.test:80:127.0.0.1:8080,", 1);
    const std::vector<std::string> fromEnvironment{"quillora.test:443:127.0.0.1:8443", "quillora.test:80:127.0.0.1:8080"};
    int failures = 0;
    failures += NetworkSettings::CaFile() != "/tmp/ca.pem";
    failures += NetworkSettings::ConnectTo() != fromEnvironment;

    NetworkSettings::ConnectTo({"a:1:b:2"});
    NetworkSettings::CaFile(std::nullopt);  // set to nothing by code: the system store
    ::setenv("QUILLORA_CONNECT_TO", "changed:1:later:2", 1);
    failures += NetworkSettings::ConnectTo() != std::vector<std::string>{"a:1:b:2"};
    failures += NetworkSettings::CaFile().has_value();

    NetworkSettings::Reset();
    failures += NetworkSettings::ConnectTo() != fromEnvironment;  // read once, not again
    failures += NetworkSettings::CaFile() != "/tmp/ca.pem";
    return failures;
}

// The environment is read once per process, so this runs in a fresh child process.
TEST(NetworkSettingsTest, EnvironmentFillsWhatCodeDidNotSet) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(CheckEnvironmentPrecedence()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
