/*
 * Gives the tests their ways to reach the double and to build or read messages. The httplib
 * clients keep the service's host name but connect to loopback, while RawHttpGet works on a bare
 * socket for tests that need the exact bytes of a reply.
 */
#include "DoubleFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/json/JsonReader.h"

namespace ServiceDouble::Testing {

std::unique_ptr<httplib::SSLClient> HttpsClient(const Server& server, const std::string& host, const std::string& caFile) {
    auto client = std::make_unique<httplib::SSLClient>(host, server.HttpsPort());
    // Changes only where the connection goes. The certificate is still checked against `host`, so
    // no name lookup is needed and a wrong name still fails.
    client->set_hostname_addr_map({{host, "127.0.0.1"}});
    client->set_ca_cert_path(caFile.c_str());
    client->enable_server_certificate_verification(true);
    client->set_read_timeout(10, 0);
    return client;
}

std::unique_ptr<httplib::SSLClient> HttpsClient(const Server& server) {
    return HttpsClient(server, std::string(HostName), server.CaFilePath());
}

std::unique_ptr<httplib::Client> HttpClient(const Server& server) {
    auto client = std::make_unique<httplib::Client>(std::string(HostName), server.HttpPort());
    client->set_hostname_addr_map({{std::string(HostName), "127.0.0.1"}});
    client->set_read_timeout(10, 0);
    return client;
}

// Returns an empty string if the socket, the connection or the send fails. After a receive
// time-out of ten seconds it returns what has arrived so far.
std::string RawHttpGet(int port, std::string_view target) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // "Connection: close" makes the server end the connection after its reply, which is what
        // ends the receive loop.
        const std::string request =
            "GET " + std::string(target) + " HTTP/1.1\r\nHost: quillora.test\r\nConnection: close\r\n\r\n";
        if (send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) received.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return received;
}

Platform::Json::JsonValue ParseStrict(std::string_view text) {
    return Platform::Json::JsonValue::Parse(text, Platform::Json::JsonReaderOptions{.Lenient = false});
}

// Nothing is escaped: "101.-202" and "ALL" give "ignoreUids=101.-202&tabType=ALL".
std::string CatalogueBody(std::string_view ignoreUids, std::string_view tabType) {
    return "ignoreUids=" + std::string(ignoreUids) + "&tabType=" + std::string(tabType);
}

}  // namespace ServiceDouble::Testing
