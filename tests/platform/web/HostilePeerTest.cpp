/*
 * Drives two HTTP client stacks through the same exchanges with a local server double and compares
 * how each one ends. Send hides the differences between the stacks by turning a response or an
 * exception into an Ending, so most tests are written once and run with Stack as their parameter.
 * Faults are set on the double per path, while time-outs and connection routes live in the
 * process-wide NetworkSettings, so both have to be put back between tests. Separate tests cover
 * the public address check and the refusal of a zero size limit.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequestException.h"
#include "platform/net/NetworkSettings.h"
#include "platform/net/TransferEngine.h"
#include "platform/web/HttpClient.h"
#include "platform/web/HttpContent.h"
#include "servicedouble/Server.h"
#include "tests/support/Await.h"
#include "tests/support/DoubleTest.h"

// Both HTTP stacks against a double that misbehaves on purpose: each misdeed ends in the stack's own
// failure, within its bound.

using namespace Platform;
using namespace std::chrono_literals;
using ServiceDouble::BodyFault;
using ServiceDouble::Fault;
using TestSupport::Await;
using TestSupport::Double;

namespace {

enum class Stack { Net, Web };

std::string Name(Stack stack) { return stack == Stack::Net ? "Net" : "Web"; }

// How one exchange ended: the status and body size, or the error's kind and text.
struct Ending {
    // Means that a response came back, whatever its status: a redirect handed back unfollowed ends
    // with ok true and status 302.
    bool ok = false;
    int status = 0;
    std::size_t bytes = 0;
    bool canceled = false;  // TaskCanceledException rather than HttpRequestException
    std::string error;
};

struct Exchange {
    std::string url;
    // Left empty, the stack's own default limit applies, which the huge-body test relies on.
    std::optional<std::uint64_t> limit = std::nullopt;
    std::string method = "GET";
    std::optional<std::string> form = std::nullopt;  // a form body
    // Used by the Net stack only; the Web stack takes its total from
    // NetworkSettings::WebRequestTimeout.
    std::chrono::milliseconds netTimeout = Net::HttpClient::DefaultTimeout;
};

// Catches just the two exceptions the stacks use for a failed exchange. Others, such as
// ArgumentOutOfRangeException, pass through and fail the test. The client is new for each call, so
// no client settings carry over.
Ending Send(Stack stack, const Exchange& x) {
    Ending ending;
    try {
        if (stack == Stack::Net) {
            Net::HttpClient client;
            client.Timeout(x.netTimeout);
            auto request = std::make_shared<Net::HttpRequestMessage>(Net::HttpMethod(x.method), Net::Uri(x.url));
            request->MaxResponseContentBufferSize(x.limit);
            if (x.form)
                request->Content(std::make_shared<Net::StringContent>(*x.form, "utf-8", "application/x-www-form-urlencoded"));
            const auto response = Await(client.SendAsync(request), 30s);
            ending.status = response->StatusCode();
            ending.bytes = response->Content()->Bytes().size();
        } else {
            Web::Http::HttpClient client;
            auto request = std::make_shared<Web::Http::HttpRequestMessage>(Web::Http::HttpMethod(x.method), Net::Uri(x.url));
            request->MaxResponseContentBufferSize(x.limit);
            if (x.form) {
                // No media type is given here, unlike in the Net branch, yet the redirect test
                // expects a Content-Type from both stacks, so this one has to supply its own.
                request->Content(std::make_shared<Web::Http::HttpStringContent>(*x.form));
            }
            const auto response = Await(client.SendRequestAsync(request), 30s);
            ending.status = static_cast<int>(response->StatusCode());
            ending.bytes = response->Content()->Bytes().size();
        }
        // Set last, so an exception thrown while the body is read cannot leave ok true.
        ending.ok = true;
    } catch (const Net::HttpRequestException& e) {
        ending.error = e.what();
    } catch (const TaskCanceledException& e) {
        ending.canceled = true;
        ending.error = e.what();
    }
    return ending;
}

Ending Get(Stack stack, const std::string& url, std::optional<std::uint64_t> limit = std::nullopt) {
    return Send(stack, {.url = url, .limit = limit});
}

// A TCP port that completes connections in the kernel and never says a word: TLS never gets going.
class MutePort {
public:
    MutePort() {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and bind lets the kernel choose a free one; fixed ports could
        // clash with other processes.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_fd, 16);
        // Goes in as the size of the buffer and comes back as the size of the address. The call is
        // needed to learn which port the kernel chose.
        socklen_t length = sizeof address;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
        // The kernel reports the port in network byte order.
        _port = ntohs(address.sin_port);
    }
    // Closing ends the listening, so the object has to live until the exchange with it is over.
    ~MutePort() { ::close(_fd); }
    int Port() const { return _port; }

private:
    int _fd = -1;
    int _port = 0;
};

class HostilePeerTest : public ::testing::TestWithParam<Stack> {
protected:
    // The double is shared between tests, so faults left over from elsewhere are cleared before
    // each test as well as after it.
    void SetUp() override {
        TestSupport::ReachDouble(server);
        server.ResetControls();
    }
    void TearDown() override {
        server.ResetControls();
        // Without this a one-second idle time-out or a changed route would apply to whatever test
        // runs next.
        Net::NetworkSettings::Reset();
    }

    // Drops the leading slash because the base address brings its own. The path must not be empty,
    // as substr(1) would then throw.
    static std::string Url(std::string_view path) { return ServiceDouble::Server::BaseAddress() + std::string(path.substr(1)); }

    ServiceDouble::Server& server = Double();
    const std::string regions = Url(ServiceDouble::RegionListPath);
};

TEST_P(HostilePeerTest, AReplyIsKeptUpToItsLimitExactly) {
    const auto whole = Get(GetParam(), regions);
    ASSERT_TRUE(whole.ok) << whole.error;
    // The limit below is one less than this size and must not become 0, which is refused as an
    // argument error that Send does not catch.
    ASSERT_GT(whole.bytes, 1u);

    // The limit is inclusive: a body of exactly that many bytes passes, and one byte less of
    // allowance fails.
    EXPECT_TRUE(Get(GetParam(), regions, whole.bytes).ok);
    const auto over = Get(GetParam(), regions, whole.bytes - 1);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, Net::MaxResponseBytesMessage(whole.bytes - 1));
}

TEST_P(HostilePeerTest, AHugeOrEndlessBodyIsAbortedAtTheDefaultLimit) {
    for (const auto body : {BodyFault::Huge, BodyFault::Endless}) {
        server.SetFault(std::string(ServiceDouble::RegionListPath), Fault{.body = body});
        const auto ending = Get(GetParam(), regions);
        EXPECT_FALSE(ending.ok);
        // No limit was passed, so the message must name the default one.
        EXPECT_EQ(ending.error, Net::MaxResponseBytesMessage(Net::DefaultResponseLimit));
    }
}

TEST_P(HostilePeerTest, AnEndlessBodyWithoutLengthIsAbortedAtASmallLimit) {
    // No length to refuse up front: the count of bytes as they arrive ends it.
    server.SetFault(std::string(ServiceDouble::RegionListPath), Fault{.body = BodyFault::Endless});
    const auto ending = Get(GetParam(), regions, 100'000);
    EXPECT_FALSE(ending.ok);
    EXPECT_EQ(ending.error, Net::MaxResponseBytesMessage(100'000));
}

TEST_P(HostilePeerTest, ASilentPeerFailsAtTheIdleTimeOut) {
    Net::NetworkSettings::IdleTimeout(1s);
    // Headers held back far longer than the idle bound, and than the general client's total here.
    server.SetFault(std::string(ServiceDouble::RegionListPath), Fault{.delay = 60s});
    // The idle bound of 1 s has to strike first: the total of 50 s is longer, and the headers
    // would come only after 60 s.
    const auto ending = Send(GetParam(), {.url = regions, .netTimeout = 50s});
    EXPECT_FALSE(ending.ok);
    // Tells a stall from the client's own total time-out, which would show up as a cancellation.
    EXPECT_FALSE(ending.canceled) << ending.error;
    EXPECT_EQ(ending.error, "The transfer stalled: nothing arrived within the idle time-out of 1 seconds.");
}

TEST_P(HostilePeerTest, APeerThatNeverFinishesTheHandshakeFailsAtTheConnectTimeOut) {
    MutePort mute;
    // An entry reads host:port:address:port. Connections for the first pair go to the second,
    // while the URL and its host name stay as they are.
    Net::NetworkSettings::ConnectTo({"quillora.test:443:127.0.0.1:" + std::to_string(mute.Port())});
    // The TCP connection succeeds at once, so this passes only if the connect time-out covers the
    // TLS handshake too.
    Net::NetworkSettings::ConnectTimeout(300ms);
    const auto ending = Get(GetParam(), regions);
    EXPECT_FALSE(ending.ok);
    EXPECT_FALSE(ending.canceled) << ending.error;
    EXPECT_EQ(ending.error, "The connection was not made within the connect time-out of 0.3 seconds.");
}

TEST_P(HostilePeerTest, ADrippingPeerFailsAtTheTotal) {
    // A byte every 100 ms keeps the idle bound content; only the total ends it.
    server.SetFault(std::string(ServiceDouble::RegionListPath), Fault{.drip = 100ms});
    // Each stack has its own place for the total, this setting for Web and netTimeout below for
    // Net, so both get the same 1.5 s.
    Net::NetworkSettings::WebRequestTimeout(1500ms);
    const auto ending = Send(GetParam(), {.url = regions, .netTimeout = 1500ms});
    EXPECT_FALSE(ending.ok);
    if (GetParam() == Stack::Net) {
        // The same delay is reported differently: Net raises TaskCanceledException, Web an
        // HttpRequestException with its own text.
        EXPECT_TRUE(ending.canceled);  // the general client's own time-out
        EXPECT_EQ(ending.error, "The request was canceled due to the configured HttpClient.Timeout of 1.5 seconds elapsing.");
    } else {
        EXPECT_FALSE(ending.canceled);
        EXPECT_EQ(ending.error, "The request timed out after 1.5 seconds.");
    }
}

TEST_P(HostilePeerTest, RedirectsAreFollowedUpToTen) {
    // /hop/0 -> /hop/1 -> ... -> /hop/10 -> the regions.
    for (int i = 0; i <= 10; ++i) {
        // The last hop leads to the real list, so the number of redirects is 11 less the number of
        // the starting hop.
        const auto next = i == 10 ? regions : Url("/hop/" + std::to_string(i + 1));
        server.SetFault("/hop/" + std::to_string(i), Fault{.location = next});
    }
    // Starting at hop 1 takes exactly ten redirects, the most that is allowed.
    const auto ten = Get(GetParam(), Url("/hop/1"));
    ASSERT_TRUE(ten.ok) << ten.error;
    EXPECT_EQ(ten.status, 200);
    EXPECT_GT(ten.bytes, 0u);

    // Forgets the requests of the first chain, so the count below is that of the second alone.
    server.ClearRequests();
    const auto eleven = Get(GetParam(), Url("/hop/0"));
    EXPECT_FALSE(eleven.ok);
    EXPECT_EQ(eleven.error, "The request was redirected more than 10 times.");
    // Hops 0 to 10 are each asked once. The eleventh redirect is refused before it is followed, so
    // the region list is never requested.
    EXPECT_EQ(server.Requests().size(), 11u);
}

struct RefusedRedirect {
    // Appears only in failure messages, to tell the rows of the loop apart.
    std::string name;
    std::string from;  // the path of the first request, on https unless it starts with "http:"
    std::string method;
    int status;
    std::string location;
    // False sends a POST without a form, to show that the method alone is enough to stop a
    // redirect to another host.
    bool withBody = true;  // a POST's form
};

// Adds nothing to the fixture, but GoogleTest treats it as a suite of its own, which needs its own
// instantiation below.
class RedirectPolicyTest : public HostilePeerTest {};

// A refusal under this policy is not an error: the caller gets the redirect response itself, with
// its status, and no second request is made.
TEST_P(RedirectPolicyTest, AnUnsafeRedirectIsHandedBackUnfollowed) {
    const std::vector<RefusedRedirect> cases = {
        {"down to clear text", "/r", "GET", 302, ServiceDouble::Server::RoomPageAddress("x")},
        {"a POST to another host", std::string(ServiceDouble::GamingPath), "POST", 307,
         "https://elsewhere.test" + std::string(ServiceDouble::GamingPath)},
        {"a POST to another host, for good", std::string(ServiceDouble::GamingPath), "POST", 308,
         "https://elsewhere.test" + std::string(ServiceDouble::GamingPath)},
        {"another scheme", "/r", "GET", 302, "file:///etc/passwd"},
        {"an empty POST to another host", "/r", "POST", 307, "https://elsewhere.test/r", false},
    };
    // The other host is routed to the same double, so a redirect followed by mistake would be
    // recorded as a second request instead of failing in name look-up.
    Net::NetworkSettings::ConnectTo(
        {server.HttpsConnectTo(), server.HttpConnectTo(), "elsewhere.test:443:127.0.0.1:" + std::to_string(server.HttpsPort())});
    for (const auto& c : cases) {
        // Comes before the new fault is set, since a reset afterwards would remove it. Clearing
        // the requests makes the count of 1 belong to this row alone.
        server.ResetControls();
        server.ClearRequests();
        server.SetFault(c.from, Fault{.status = c.status, .location = c.location});
        const bool form = c.method == "POST" && c.withBody;
        const auto ending = Send(
            GetParam(),
            {.url = Url(c.from), .method = c.method, .form = form ? std::optional<std::string>("ignoreUids=1") : std::nullopt});
        ASSERT_TRUE(ending.ok) << c.name << ": " << ending.error;
        EXPECT_EQ(ending.status, c.status) << c.name;
        EXPECT_EQ(server.Requests().size(), 1u) << c.name;
    }
}

TEST_P(RedirectPolicyTest, APostKeepsItsBodyOnlyWhereTheStatusSaysSo) {
    const std::string body = "ignoreUids=1.2&tabType=ALL";
    // Sends the form to a path that redirects and returns the second recorded request, the one
    // made after the redirect.
    const auto post = [&](int status, const std::string& location) {
        server.ResetControls();
        server.ClearRequests();
        server.SetFault("/moved", Fault{.status = status, .location = location});
        const auto ending = Send(GetParam(), {.url = Url("/moved"), .method = "POST", .form = body});
        EXPECT_TRUE(ending.ok) << ending.error;
        const auto requests = server.Requests();
        // An EXPECT, because the ASSERT macros return nothing and cannot be used in a lambda with
        // a result. The empty request below keeps the index in range when the count is wrong.
        EXPECT_EQ(requests.size(), 2u);
        return requests.size() == 2 ? requests[1] : ServiceDouble::RecordedRequest{};
    };
    for (const int status : {307, 308}) {
        // The target is on the same host, so the POST may be repeated with its form; the test
        // above shows the same statuses stopped at another host.
        const auto kept = post(status, Url(ServiceDouble::GamingPath));
        EXPECT_EQ(kept.method, "POST") << status;
        EXPECT_EQ(kept.body, body) << status;
        EXPECT_TRUE(kept.Header("Content-Type")) << status;
    }
    // The body and its description are left behind.
    for (const int status : {301, 302, 303}) {
        const auto asGet = post(status, Url(ServiceDouble::RegionListPath));
        EXPECT_EQ(asGet.method, "GET") << status;
        EXPECT_EQ(asGet.body, "") << status;
        // The header has to go along with the body, since a GET without one has nothing to
        // describe.
        EXPECT_EQ(asGet.Header("Content-Type"), std::nullopt) << status;
    }
}

TEST_P(RedirectPolicyTest, APublicStartNeverLeadsToAPrivateAddress) {
    // The double's host name stands for the public service through its connect-to entry; the same server
    // reached by its loopback address is a private destination.
    const auto room = *server.Data().Rooms(ServiceDouble::Listing::Gaming)[0].veyl_id;
    // The same server and page, but addressed by number, so only the form of the address differs
    // from the redirect allowed below.
    const auto loopback = "http://127.0.0.1:" + std::to_string(server.HttpPort()) + "/" + room;
    server.SetFault("/away", Fault{.location = loopback});
    // The start counts as public by its host name, although the connection really goes to the
    // loopback address. Unlike the cases above, this refusal is an error.
    const auto refused = Get(GetParam(), "http://quillora.test/away");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "The redirect from a public address to 127.0.0.1 was refused.");

    // Replaces the fault on the same path: a target given by host name is followed to the page.
    server.SetFault("/away", Fault{.location = ServiceDouble::Server::RoomPageAddress(room)});
    const auto trusted = Get(GetParam(), "http://quillora.test/away");
    EXPECT_TRUE(trusted.ok) << trusted.error;
    EXPECT_EQ(trusted.status, 200);

    // A start at a private address may go anywhere.
    server.SetFault("/" + room, Fault{});
    server.SetFault("/near", Fault{.location = loopback});
    // The start is itself at a loopback address, so the same target that was refused above is now
    // followed.
    const auto local = Get(GetParam(), "http://127.0.0.1:" + std::to_string(server.HttpPort()) + "/near");
    EXPECT_TRUE(local.ok) << local.error;
    EXPECT_EQ(local.status, 200);
}

INSTANTIATE_TEST_SUITE_P(BothStacks, RedirectPolicyTest, ::testing::Values(Stack::Net, Stack::Web),
                         [](const ::testing::TestParamInfo<Stack>& param) { return Name(param.param); });

struct AddressCase {
    std::string address;
    bool isPublic;
};

// Tests a plain function, so it needs neither the double nor the network settings.
class PublicAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PublicAddressTest, TellsPublicFromPrivate) {
    EXPECT_EQ(Net::Detail::IsPublicAddress(GetParam().address), GetParam().isPublic) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PublicAddressTest,
    ::testing::Values(AddressCase{"93.184.216.34", true}, AddressCase{"8.8.8.8", true}, AddressCase{"172.32.0.1", true},
                      AddressCase{"100.128.0.1", true}, AddressCase{"2606:4700::1111", true}, AddressCase{"::ffff:8.8.8.8", true},
                      AddressCase{"127.0.0.1", false}, AddressCase{"127.255.1.2", false}, AddressCase{"10.1.2.3", false},
                      AddressCase{"172.16.0.1", false}, AddressCase{"172.31.255.255", false}, AddressCase{"192.168.1.1", false},
                      AddressCase{"169.254.169.254", false}, AddressCase{"100.64.0.1", false}, AddressCase{"0.0.0.0", false},
                      AddressCase{"224.0.0.1", false}, AddressCase{"::1", false}, AddressCase{"::", false},
                      AddressCase{"fe80::1", false}, AddressCase{"fd00::1", false}, AddressCase{"ff02::1", false},
                      AddressCase{"::ffff:127.0.0.1", false}, AddressCase{"::ffff:192.168.0.1", false}, AddressCase{"", false},
                      AddressCase{"not an address", false}));

INSTANTIATE_TEST_SUITE_P(BothStacks, HostilePeerTest, ::testing::Values(Stack::Net, Stack::Web),
                         [](const ::testing::TestParamInfo<Stack>& param) { return Name(param.param); });

TEST(ResponseLimitTest, ZeroIsRefusedBeforeAnyRequest) {
    Net::HttpClient net;
    EXPECT_THROW(net.MaxResponseContentBufferSize(0), ArgumentOutOfRangeException);
    // The refused value must leave the earlier limit, here the default, in force.
    EXPECT_EQ(net.MaxResponseContentBufferSize(), Net::DefaultResponseLimit);
    auto netRequest = std::make_shared<Net::HttpRequestMessage>(Net::HttpMethod::Get(), Net::Uri("http://127.0.0.1:1/"));
    // The request accepts the zero, unlike the client's setter; it is refused only on sending.
    netRequest->MaxResponseContentBufferSize(0);
    // An argument error and not a connection failure shows that the limit is checked before the
    // address is tried.
    EXPECT_THROW(Await(net.SendAsync(netRequest)), ArgumentOutOfRangeException);

    // The Web stack has to keep the same rules, both in the client's setter and on sending.
    Web::Http::HttpClient web;
    EXPECT_THROW(web.MaxResponseContentBufferSize(0), ArgumentOutOfRangeException);
    EXPECT_EQ(web.MaxResponseContentBufferSize(), Net::DefaultResponseLimit);
    auto webRequest =
        std::make_shared<Web::Http::HttpRequestMessage>(Web::Http::HttpMethod::Get(), Net::Uri("http://127.0.0.1:1/"));
    webRequest->MaxResponseContentBufferSize(0);
    EXPECT_THROW(Await(web.SendRequestAsync(webRequest)), ArgumentOutOfRangeException);
}

}  // namespace
