#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/async/Cancellation.h"
#include "platform/core/Exceptions.h"
#include "platform/net/HttpClient.h"
#include "tests/support/Await.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LocalServer.h"

namespace {

using namespace std::chrono_literals;

// The times the process's thread of that name has gone to sleep and been woken since it started.
std::optional<std::uint64_t> WakeUpsOf(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string found;
        std::getline(comm, found);
        if (found != name) continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stoull(line.substr(24));
        }
    }
    return std::nullopt;
}

// With nothing in flight the transfer thread sleeps until a transfer starts: no poll on an interval, however
// long nothing happens. Counted as the times it went to sleep, so a wake shows once it sleeps again.
TEST(TransferThreadTest, SleepsThroughAnIdleSecondAndWakesForTheNextTransfer) {
    TestSupport::LocalServer server;
    Platform::Net::HttpClient client;
    EXPECT_EQ(TestSupport::Await(client.GetStringAsync(server.Url("/status/200"))), "status 200");
    // The connection stays open for the next request; its first idle wait may still be settling. Each second
    // of the test stands for many of a real idle program; one that polled would wake in every one of them.
    const auto first = WakeUpsOf("transfer");
    ASSERT_TRUE(first.has_value()) << "the transfer thread is named";
    std::this_thread::sleep_for(1s);
    const auto settled = *WakeUpsOf("transfer");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(*WakeUpsOf("transfer"), settled) << "woken with nothing in flight";

    // A transfer that stays in flight: the thread wakes to start it, then sleeps on its connection.
    Platform::Async::CancellationTokenSource cancel;
    const auto slow = client.GetStringAsync(server.Url("/slow"), cancel.Token());
    EXPECT_TRUE(TestSupport::WaitFor([&] { return *WakeUpsOf("transfer") > settled; })) << "a new transfer wakes it";
    cancel.Cancel();
    EXPECT_THROW(TestSupport::Await(slow), Platform::OperationCanceledException);
}

}  // namespace
