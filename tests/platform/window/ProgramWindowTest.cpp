/*
 * Runs the whole program as a child process against a local test server and checks how it ends on
 * SIGINT. SetUp prepares the server and a temporary data folder, Start launches the child with
 * both, and the test follows it through the server's requests, its exit status and the file it
 * leaves behind.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/app/pages/AppFixture.h"
#include "tests/support/ChildProcess.h"

namespace WindowTests {
namespace {

// The quillora program in its window (offscreen) as a child process against the double.
class ProgramWindowTest : private AppTests::ImageWritersFirst, public TestSupport::DoubleTest {
protected:
    void SetUp() override {
        DoubleTest::SetUp();
        root = AppTests::MakeTemporaryFolder("quillora-window-program");
    }
    void TearDown() override {
        // The child goes first, as it could still be writing into the folder removed below.
        TestSupport::KillChild(child);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        DoubleTest::TearDown();
    }

    // A failed ASSERT here returns only from Start, not from the test that called it.
    void Start() {
        std::vector<std::string> arguments = {QUILLORA_PROGRAM, "--service-host=" + std::string(ServiceDouble::HostName),
                                              "--ca-file=" + server.CaFilePath(),
                                              "--connect-to=" + server.HttpsConnectTo() + "," + server.HttpConnectTo()};
        std::vector<std::string> environment = {"QUILLORA_DATA_ROOT=" + (root / "data").string(), "QUILLORA_OPENER=/bin/true",
                                                "QUILLORA_TRACKER=", "QT_QPA_PLATFORM=offscreen"};
        ASSERT_EQ(TestSupport::SpawnChild(child, QUILLORA_PROGRAM, arguments,
                                          TestSupport::ChildEnvironment(environment, {"QUILLORA_", "QT_QPA_PLATFORM="})),
                  0);
    }

    static bool WaitFor(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        return TestSupport::WaitFor(done, timeout);
    }

    bool CoverRequested() const {
        for (const auto& request : server.Requests()) {
            // rfind with position 0 can match only at the start, so this tests for a prefix.
            if (request.path.rfind("/cover/", 0) == 0) return true;
        }
        return false;
    }

    std::filesystem::path root;
    pid_t child = -1;
};

TEST_F(ProgramWindowTest, CtrlCEndsTheWindowedProgramCleanlyAndItsWindowStateIsKept) {
    Start();
    // Covers are asked for once tiles are realised in the window's layout.
    ASSERT_TRUE(WaitFor([&] { return CoverRequested(); }));
    ::kill(child, SIGINT);
    int status = 0;
    pid_t ended = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, and its pid once it has ended.
    ASSERT_TRUE(WaitFor([&] { return (ended = ::waitpid(child, &status, WNOHANG)) == child; })) << "it ended";
    // The child has been reaped and its pid may be reused, so TearDown must not signal it.
    child = -1;
    // False if the signal itself killed the program, so this shows that SIGINT was handled.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto lines = AppTests::ReadLines(root / "data" / "LocalState" / "window-state");
    // The offscreen screen is smaller than the first run's size: the window took what fits.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("width=", 0) == 0; }),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "volume=1"), lines.end());
}

}  // namespace
}  // namespace WindowTests
