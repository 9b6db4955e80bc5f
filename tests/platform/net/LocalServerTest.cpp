#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/LocalServer.h"

namespace {

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The test server is stopped right after it starts whenever a test ends before its first request; that stop
// must not wait for a listening loop that has not begun (a hang that ctest's time-out reports).
TEST(LocalServerTest, ServesAtOnceAndStopsAtOnce) {
    for (int i = 0; i < 50; ++i) {
        TestSupport::LocalServer server;
        ASSERT_TRUE(Accepts(server.Port())) << i;
    }
}

}  // namespace
