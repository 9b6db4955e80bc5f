/*
 * Runs HttpClient end to end against a LocalServer on the loopback interface, so that real
 * sockets, headers and bodies are involved. Most tests start a request, take its result or its
 * exception through Await, and compare it with what the server's fixed routes send; two also read
 * the server's log to see what arrived on the wire. The cancellation and time-out tests rely on
 * the /slow route holding its reply back far longer than they wait. The dispatcher test pumps the
 * UI dispatcher itself, and the exit test runs in a child process with its own bare socket.
 */
#include <gtest/gtest.h>

#include "tests/support/Await.h"
#include "tests/support/RefusedPort.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/Cancellation.h"
#include "platform/async/Dispatcher.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequestException.h"
#include "tests/support/LocalServer.h"

using namespace Platform;
using namespace Platform::Net;
using namespace std::chrono_literals;

namespace {

using TestSupport::LocalServer;

using TestSupport::Await;

std::string HeaderOf(const LocalServer::Received& request, const std::string& name) {
    const auto it = request.headers.find(name);
    return it == request.headers.end() ? "<none>" : it->second;
}

// Each test gets a new pair, so a base address, default header or time-out set in one test does
// not reach the next. The client is declared last and so is destroyed first, while the server is
// still there.
class HttpClientTest : public ::testing::Test {
protected:
    LocalServer server;
    HttpClient client;
};

struct StatusCase {
    int status;
    bool success;
    std::string reason;
    std::string body;
};

class HttpClientStatusTest : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

// GetAsync hands back 404 and 500 as ordinary responses; it is left to the caller to look at
// IsSuccessStatusCode.
TEST_P(HttpClientStatusTest, YieldsTheResponseWithItsStatus) {
    const auto& c = GetParam();
    const auto response = Await(client.GetAsync(server.Url("/status/" + std::to_string(c.status))));
    EXPECT_EQ(response->StatusCode(), c.status);
    EXPECT_EQ(response->IsSuccessStatusCode(), c.success);
    EXPECT_EQ(response->ReasonPhrase(), c.reason);
    EXPECT_EQ(Await(response->Content()->ReadAsStringAsync()), c.body);
}

// The 204 row expects an empty body because the /status route sets no content for that code.
INSTANTIATE_TEST_SUITE_P(Table, HttpClientStatusTest,
                         ::testing::Values(StatusCase{200, true, "OK", "status 200"}, StatusCase{204, true, "No Content", ""},
                                           StatusCase{404, false, "Not Found", "status 404"},
                                           StatusCase{500, false, "Internal Server Error", "status 500"}));

// Unlike GetAsync, GetStringAsync returns only the text, so an unsuccessful status has to surface
// as an exception that carries the code.
TEST_F(HttpClientTest, GetStringFailsOnAnUnsuccessfulStatus) {
    try {
        Await(client.GetStringAsync(server.Url("/status/404")));
        FAIL() << "no error";
    } catch (const HttpRequestException& e) {
        EXPECT_EQ(e.StatusCode(), 404);
        EXPECT_STREQ(e.what(), "Response status code does not indicate success: 404 (Not Found).");
    }
    // An empty body with a good status is a result, not an error, and the failed call before it
    // leaves the client usable.
    EXPECT_EQ(Await(client.GetStringAsync(server.Url("/empty"))), "");
}

TEST_F(HttpClientTest, DecodesTheDeclaredCharset) {
    // The single bytes E9 and A3 become the UTF-8 pairs C3 A9 and C2 A3. The literal is split
    // before the 5 because a hex escape takes in every hex digit that follows it.
    EXPECT_EQ(Await(client.GetStringAsync(server.Url("/latin1"))),
              "caf\xC3\xA9 \xC2\xA3"
              "5");
    const auto response = Await(client.GetAsync(server.Url("/latin1")));
    EXPECT_EQ(response->Content()->Headers().ContentType()->CharSet(), "ISO-8859-1");
    // Bytes() still holds the body as it was received; only reading it as a string converts it.
    EXPECT_EQ(response->Content()->Bytes(),
              "caf\xE9 \xA3"
              "5");
    // The transfer itself succeeds here. The failure comes from the charset, hence a different
    // exception type than for a request error.
    EXPECT_THROW(Await(client.GetStringAsync(server.Url("/unknown-charset"))), InvalidOperationException);
}

TEST_F(HttpClientTest, ResolvesRelativeAddressesAgainstTheBase) {
    // No base address is set yet, so a relative address has nothing to be resolved against.
    EXPECT_THROW(Await(client.GetStringAsync("/openInterface/getGameCategory")), InvalidOperationException);

    client.BaseAddress(Uri(server.Url("/")));
    // The base path is "/", so the forms with and without a leading slash lead to the same route.
    EXPECT_EQ(Await(client.GetStringAsync("/openInterface/getGameCategory")), "[\"categories\"]");
    EXPECT_EQ(Await(client.GetStringAsync("openInterface/getGameCategory")), "[\"categories\"]");

    // A complete address ignores the base.
    client.BaseAddress(Uri("http://quillora.invalid/"));
    // Names under .invalid are reserved never to resolve, so this request can only succeed if the
    // base is left out of it.
    EXPECT_EQ(Await(client.GetStringAsync(server.Url("/status/200"))), "status 200");

    EXPECT_THROW(client.BaseAddress(Uri("/a", UriKind::Relative)), ArgumentException);
    EXPECT_THROW(Await(client.GetAsync("ftp://127.0.0.1/")), ArgumentException);
    EXPECT_THROW(Await(client.GetAsync("not a uri")), FormatException);
}

TEST_F(HttpClientTest, SendsDefaultHeadersAndTheFormBodyAsBuilt) {
    auto& headers = client.DefaultRequestHeaders();
    headers.Accept().Add(MediaTypeWithQualityHeaderValue("application/json"));
    headers.Add("X-Requested-With", "XMLHttpRequest");
    // The value ends in a blank on purpose. The check on the server's side expects it without,
    // since white space around a header value is not part of the value in HTTP.
    headers.Add("User-Agent", "Mozilla/5.0 (iPhone; CPU iPhone OS 9_1 like Mac OS X) AppleWebKit/601.1.46 Mobile/13B143 ");

    // The unescaped blank in "a b" would show any re-encoding: the body must arrive byte for byte
    // as it was built.
    const std::string body = "ignoreUids=1.2.3&tabType=ALL&raw=a b";
    const auto reply = Await(client.PostAsync(
        server.Url("/echo"), std::make_shared<StringContent>(body, "utf-8", "application/x-www-form-urlencoded")));
    EXPECT_EQ(Await(reply->Content()->ReadAsStringAsync()), body);
    // Sent only after the POST was awaited, which fixes the log order: entry 0 is the POST, entry
    // 1 the GET.
    Await(client.GetAsync(server.Url("/echo?n=1")));

    const auto log = server.Log();
    ASSERT_EQ(log.size(), 2u);
    for (const auto& request : log) {
        EXPECT_EQ(HeaderOf(request, "Accept"), "application/json");
        EXPECT_EQ(HeaderOf(request, "X-Requested-With"), "XMLHttpRequest");
        EXPECT_EQ(HeaderOf(request, "User-Agent"),
                  "Mozilla/5.0 (iPhone; CPU iPhone OS 9_1 like Mac OS X) AppleWebKit/601.1.46 Mobile/13B143");
        // The test never sets Expect, so finding it would mean that the client adds it to requests
        // on its own.
        EXPECT_EQ(HeaderOf(request, "Expect"), "<none>");
    }
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].body, body);
    EXPECT_EQ(HeaderOf(log[0], "Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(log[1].method, "GET");
    // Content-Type belongs to the content and not to the default headers, so the GET after the
    // POST must not carry it.
    EXPECT_EQ(HeaderOf(log[1], "Content-Type"), "<none>");
}

TEST_F(HttpClientTest, RequestHeadersOverrideDefaultsAndRedirectsAreFollowed) {
    client.DefaultRequestHeaders().Add("X-Requested-With", "XMLHttpRequest");
    auto request = std::make_shared<HttpRequestMessage>(HttpMethod::Get(), server.Url("/redirect"));
    // The same name is set on the client and on the request; the value on the request has to win.
    request->Headers().Add("X-Requested-With", "Override");
    const auto response = Await(client.SendAsync(request));
    EXPECT_EQ(response->StatusCode(), 200);
    EXPECT_EQ(Await(response->Content()->ReadAsStringAsync()), "status 200");

    const auto log = server.Log();
    // The redirect costs a second request, so the log holds /redirect and then /status/200, while
    // the caller sees just the final response.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].path, "/status/200");
    EXPECT_EQ(HeaderOf(log[0], "X-Requested-With"), "Override");
    EXPECT_EQ(HeaderOf(log[0], "Accept"), "<none>");  // nothing the caller did not ask for
}

TEST_F(HttpClientTest, ManyConcurrentRequestsOnOneClientEachGetTheirOwnReply) {
    constexpr int count = 32;
    std::vector<Async::Task<std::string>> tasks;
    // All the requests are started before any is awaited. Each asks for its own number, so a reply
    // handed to the wrong task shows up as a wrong string.
    for (int i = 0; i < count; ++i) tasks.push_back(client.GetStringAsync(server.Url("/echo?n=" + std::to_string(i))));
    // Started while a slow one is in flight: nothing queues behind it.
    auto slow = client.GetAsync(server.Url("/slow"));
    for (int i = 0; i < count; ++i) EXPECT_EQ(Await(tasks[i]), std::to_string(i));
    // The server holds /slow for up to 10 seconds, so this also requires the other replies to have
    // come in before that.
    EXPECT_FALSE(slow.IsCompleted());
}

TEST_F(HttpClientTest, CancellingTheTokenEndsTheRequest) {
    Async::CancellationTokenSource source;
    auto task = client.GetAsync(server.Url("/slow"), source.Token());
    // Gives the request time to get under way, so that the cancellation meets a transfer in
    // flight. The case of a token cancelled beforehand follows further down.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(task.IsCompleted());
    source.Cancel();
    // Five seconds is half of what /slow may take, so a task that ends within it was ended by the
    // token and not by the late reply.
    ASSERT_TRUE(task.WaitFor(5s));
    EXPECT_EQ(task.Status(), Async::TaskStatus::Canceled);
    // The cancelled-task kind, as for the time-out, but with its own words.
    try {
        task.Get();
        FAIL() << "no error";
    } catch (const TaskCanceledException& e) {
        EXPECT_STREQ(e.what(), "A task was canceled.");
    }

    // A token that is already cancelled must fail the request even though the route would answer
    // at once.
    Async::CancellationTokenSource early;
    early.Cancel();
    EXPECT_THROW(Await(client.GetAsync(server.Url("/status/200"), early.Token())), TaskCanceledException);
    // The client still works after a cancellation.
    EXPECT_EQ(Await(client.GetStringAsync(server.Url("/status/200"))), "status 200");
}

TEST_F(HttpClientTest, TimeOutIsATaskCanceledError) {
    EXPECT_EQ(client.Timeout(), 100s);
    EXPECT_THROW(client.Timeout(0ms), ArgumentOutOfRangeException);
    // 200 ms is what the message below must print as "0.2 seconds".
    client.Timeout(200ms);
    const auto started = std::chrono::steady_clock::now();
    try {
        Await(client.GetAsync(server.Url("/slow")));
        FAIL() << "no error";
    } catch (const TaskCanceledException& e) {
        // Time-out and cancellation share one exception type, so the message is what tells a
        // caller which of them happened.
        EXPECT_STREQ(e.what(), "The request was canceled due to the configured HttpClient.Timeout of 0.2 seconds elapsing.");
    }
    // Bounds the wait well below the 10 seconds of /slow, which shows that the client's own limit
    // ended the request.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(HttpClientTest, BrokenTransfersAndRefusedConnectionsAreRequestErrors) {
    try {
        Await(client.GetAsync(server.Url("/truncated")));
        FAIL() << "no error";
    } catch (const HttpRequestException& e) {
        // The reply did begin with a status, but the body broke off after 10 of 100 bytes. Such an
        // error carries no status code, so callers must check for a value before using it.
        EXPECT_FALSE(e.StatusCode().has_value());
        EXPECT_NE(std::string(e.what()), "");
    }

    const auto refused = "http://127.0.0.1:" + std::to_string(TestSupport::RefusedPort()) + "/";
    try {
        Await(client.GetAsync(refused));
        FAIL() << "no error";
    } catch (const HttpRequestException& e) {
        // The message must name the host, so that a log line tells which connection was refused.
        EXPECT_NE(std::string(e.what()).find("127.0.0.1"), std::string::npos) << e.what();
    }
}

// The url is taken by value so that it lives in the coroutine frame across the suspension. The
// client and text are references, so both must outlive the task.
Async::Task<std::thread::id> FetchThenReportThread(HttpClient& client, std::string url, std::string& text) {
    text = co_await client.GetStringAsync(url);
    co_return std::this_thread::get_id();
}

TEST_F(HttpClientTest, AnAwaitOnTheDispatcherResumesOnIt) {
    auto& ui = Async::Dispatcher::UI();
    std::string text;
    auto task = FetchThenReportThread(client, server.Url("/status/200"), text);
    // The continuation is queued to the dispatcher, so this thread has to run it until the task is
    // done; the 10 seconds keep a lost continuation from hanging the test.
    ASSERT_TRUE(ui.RunUntil([&] { return task.IsCompleted(); }, 10s));
    // The coroutine took its thread id after the co_await, so equality here means that it resumed
    // on this thread.
    EXPECT_EQ(task.Get(), std::this_thread::get_id());
    EXPECT_EQ(text, "status 200");
}

// Transfers still in flight when the process exits must not bring it down.
TEST(TransferEngineExitTest, ExitWithTransfersInFlightIsClean) {
    // The threadsafe style starts the test binary anew for the child instead of carrying on from a
    // bare fork, which would copy only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Port 0 lets the system pick one, and getsockname reads it back. The listen backlog completes
    // connections without an accept, so the eight requests stay open. The client is static because
    // std::exit destroys static objects but not local ones: its destructor thus runs with the
    // transfers still pending, and the child must still end with code 0.
    EXPECT_EXIT(
        {
            // A listener that never answers keeps every request open.
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            ::listen(fd, 64);
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
            static HttpClient client;
            for (int i = 0; i < 8; ++i) client.GetAsync("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
            std::this_thread::sleep_for(200ms);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
