/*
 * Checks that the service double turns on TCP_NODELAY for the connections it accepts, once over
 * HTTPS and once over HTTP. The test connects a plain client socket, then searches this process's
 * own descriptors for the other end and reads the option there. This works only because client and
 * server share one process.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "DoubleFixture.h"

using namespace ServiceDouble::Testing;

namespace {

std::optional<sockaddr_in> Address(int fd, bool peer) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int result = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                            : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // Fails for a descriptor that is no socket and, when the peer is asked for, for a listening
    // socket, so the scan below can try every descriptor.
    if (result != 0 || address.sin_family != AF_INET) return std::nullopt;
    return address;
}

// The server's end of the connection whose client end is `client`: the double runs in this process.
int AcceptedEnd(int client) {
    const auto mine = Address(client, false);
    const auto theirs = Address(client, true);
    if (!mine || !theirs) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            const int fd = std::stoi(entry.path().filename().string());
            const auto local = Address(fd, false);
            const auto remote = Address(fd, true);
            // The accepted end mirrors the client: if the client goes from port 40000 to 8443,
            // this matches local 8443 with remote 40000. The client's own descriptor has them
            // reversed.
            if (local && remote && local->sin_port == theirs->sin_port && remote->sin_port == mine->sin_port) return fd;
        }
        // connect() can return before the server thread has called accept(), so the descriptor may
        // not exist on the first scan.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

class SocketTest : public DoubleTest, public ::testing::WithParamInterface<bool> {};

// A reply written in pieces must not wait for the peer's delayed acknowledgement between them.
TEST_P(SocketTest, AcceptedConnectionsSendWithoutDelay) {
    const int port = GetParam() ? server.HttpsPort() : server.HttpPort();
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(client, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int accepted = AcceptedEnd(client);
    ASSERT_GE(accepted, 0) << "the double did not take the connection";
    int noDelay = 0;
    socklen_t length = sizeof noDelay;
    ASSERT_EQ(getsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
    EXPECT_NE(noDelay, 0);
    close(client);
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, SocketTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& scheme) { return scheme.param ? "Https" : "Http"; });

}  // namespace
