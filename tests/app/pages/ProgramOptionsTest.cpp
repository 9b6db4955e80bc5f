#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace AppTests {
namespace {

// The program refuses what it cannot run with: at once, with one line on standard error and a failure status.
struct RefusalCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string named;  // the option the message must name
};

class ProgramRefusal : public ::testing::TestWithParam<RefusalCase> {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillora-options-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        std::filesystem::create_directories(root / "config");  // no config file: nothing configured there
    }
    void TearDown() override {
        TestSupport::KillChild(child);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Runs the program with `arguments` and none of the caller's QUILLORA_ settings; the exit status, or -1
    // when it was still running after a generous bound and had to be killed.
    int Run(const std::vector<std::string>& arguments) {
        std::vector<std::string> argvText = {QUILLORA_PROGRAM};
        argvText.insert(argvText.end(), arguments.begin(), arguments.end());
        const auto envText = TestSupport::ChildEnvironment(
            {"QUILLORA_DATA_ROOT=" + (root / "data").string(), "XDG_CONFIG_HOME=" + (root / "config").string()},
            {"QUILLORA_", "XDG_CONFIG_HOME="});

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const auto errors = (root / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const int spawned = TestSupport::SpawnChild(child, QUILLORA_PROGRAM, argvText, envText, &actions);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "could not start " << QUILLORA_PROGRAM;
            return -1;
        }
        // A refused start ends at once; this bound only keeps a program that runs on from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string Errors() const {
        std::ifstream in(root / "stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path root;
    pid_t child = -1;
};

TEST_P(ProgramRefusal, EndsAtOnceWithOneLineNamingTheOption) {
    const int status = Run(GetParam().arguments);
    ASSERT_NE(status, -1) << "the program kept running";
    EXPECT_NE(status, 0);
    const auto errors = Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    EXPECT_EQ(errors.rfind("quillora: ", 0), 0u) << errors;
    EXPECT_NE(errors.find(GetParam().named), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramRefusal,
    ::testing::Values(
        RefusalCase{"MisspeltOption", {"--service-host=quillora.test", "--servce-host=quillora.test"}, "--servce-host"},
        RefusalCase{"UnknownFlag", {"--service-host=quillora.test", "--fullscreen"}, "--fullscreen"},
        RefusalCase{"StrayArgument", {"--service-host=quillora.test", "quillora.test"}, "quillora.test"},
        RefusalCase{"MalformedHost", {"--service-host=quillora.test/path"}, "service-host"},
        RefusalCase{"MalformedPort", {"--service-host=quillora.test", "--room-page-port=http"}, "room-page-port"},
        RefusalCase{"MalformedConnectTo", {"--service-host=quillora.test", "--connect-to=quillora.test:443"}, "connect-to"},
        RefusalCase{"MissingValue", {"--service-host"}, "service-host"}, RefusalCase{"NoServiceHost", {}, "service-host"},
        RefusalCase{"EmptyServiceHost", {"--service-host="}, "service-host"},
        RefusalCase{"LineBreakInAValue", {"--service-host=a\nb"}, "service-host"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace AppTests
