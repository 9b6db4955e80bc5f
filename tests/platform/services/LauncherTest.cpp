/*
 * Swaps the real opener program for a generated shell script and reads back what that script
 * logged to see how Launcher passes an address on. Each launching test sets an opener, awaits
 * LaunchUriAsync and compares its result and the log with what is expected, so the log tells
 * whether the opener ran and how its arguments were split. The opener is set through static calls
 * and outlives a test, so the fixture clears it afterwards. The process id in the folder name
 * keeps parallel runs apart.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/async/Dispatcher.h"
#include "platform/async/Task.h"
#include "platform/services/Launcher.h"
#include "tests/support/Await.h"

using namespace Platform;
using Platform::System::Launcher;

namespace {

using TestSupport::Await;

// An opener that writes each argument it gets on a line of its own and exits with the given status.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        Async::Dispatcher::UI().BindToCurrentThread();
        folder = std::filesystem::temp_directory_path() / ("quillora-launcher-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        log = folder / "launches.txt";
        std::filesystem::remove(log);
    }
    void TearDown() override {
        // Clearing the opener set by code lets the next test start from the environment or the
        // default.
        Launcher::Opener(std::nullopt);
        std::filesystem::remove_all(folder);
    }

    std::string MakeOpener(int exitStatus) {
        const auto script = folder / ("opener-" + std::to_string(exitStatus));
        // The quoted "$@" keeps an argument whole, so an address split in two would show as two
        // lines. The temporary stream closes at the end of the statement, so the script is
        // complete before it is made executable and run.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log.string() << "'; done\nexit "
                              << exitStatus << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script.string();
    }

    std::string Launches() const {
        // A log that was never written fails to open and yields "", which is how a test sees that
        // no opener ran.
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::filesystem::path log;
};

TEST_F(LauncherTest, HandsTheAddressOverAsOneArgumentThatNoShellReads) {
    Launcher::Opener(MakeOpener(0));
    // Characters a shell would act on: a command separator, a substitution and quotes.
    const std::string address = "https://quillora.test/a;b&c=$(id)'x'*";
    EXPECT_TRUE(Await(Launcher::LaunchUriAsync(Net::Uri(address))));
    EXPECT_EQ(Launches(), Net::Uri(address).ToString() + "\n");
}

TEST_F(LauncherTest, StoreReviewLinkReachesTheOpenerAsWritten) {
    Launcher::Opener(MakeOpener(0));
    EXPECT_TRUE(Await(Launcher::LaunchUriAsync(Net::Uri("ms-windows-store://review/?ProductId=9NBLGGH4R315"))));
    EXPECT_EQ(Launches(), "ms-windows-store://review/?ProductId=9NBLGGH4R315\n");
}

TEST_F(LauncherTest, FailingOrMissingOpenerYieldsFalseWithoutThrowing) {
    Launcher::Opener(MakeOpener(4));
    EXPECT_FALSE(Await(Launcher::LaunchUriAsync(Net::Uri("https://quillora.test/"))));
    // The logged line proves that the opener ran, so the false above comes from exit status 4 and
    // not from a failed start.
    EXPECT_EQ(Launches(), "https://quillora.test/\n");

    Launcher::Opener((folder / "no-such-opener").string());
    EXPECT_FALSE(Await(Launcher::LaunchUriAsync(Net::Uri("https://quillora.test/"))));
}

TEST_F(LauncherTest, RelativeAddressOpensNothing) {
    Launcher::Opener(MakeOpener(0));
    // The leading dash would read as an option to a command-line opener; the empty log shows that
    // it was not even started.
    EXPECT_FALSE(Await(Launcher::LaunchUriAsync(Net::Uri("-x/y", Net::UriKind::Relative))));
    EXPECT_EQ(Launches(), "");
}

TEST_F(LauncherTest, TheEnvironmentNamesTheOpenerUnlessCodeSetOne) {
    const std::string fromEnvironment = MakeOpener(0);
    setenv("QUILLORA_OPENER", fromEnvironment.c_str(), 1);
    EXPECT_EQ(Launcher::Opener(), fromEnvironment);
    EXPECT_TRUE(Await(Launcher::LaunchUriAsync(Net::Uri("https://quillora.test/env"))));
    EXPECT_EQ(Launches(), "https://quillora.test/env\n");
    // The variable is still set here, so this shows that code wins over it. Both have to be gone
    // before the default name appears.
    Launcher::Opener("/bin/false");
    EXPECT_EQ(Launcher::Opener(), "/bin/false");
    unsetenv("QUILLORA_OPENER");
    Launcher::Opener(std::nullopt);
    EXPECT_EQ(Launcher::Opener(), "xdg-open");
}

// The flag is written through a reference after the suspension, so the caller's variable must live
// until the task has finished.
Async::Task<bool> LaunchAndCheckThread(bool& resumedOnUi) {
    const bool launched = co_await Launcher::LaunchUriAsync(Net::Uri("https://quillora.test/thread"));
    resumedOnUi = Async::Dispatcher::UI().HasThreadAccess();
    co_return launched;
}

TEST_F(LauncherTest, AwaitingOnTheUiThreadResumesThere) {
    Launcher::Opener(MakeOpener(0));
    bool resumedOnUi = false;
    EXPECT_TRUE(Await(LaunchAndCheckThread(resumedOnUi)));
    EXPECT_TRUE(resumedOnUi);
}

}  // namespace
