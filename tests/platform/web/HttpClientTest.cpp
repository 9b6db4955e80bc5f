/*
 * Runs the HTTP client against a local server and checks both sides of the exchange: the response
 * the caller gets and the log of what arrived. The fixture owns one server and one client, and its
 * helper turns a method, a path and an optional body into a request and waits for the answer.
 * Errors are awaited the same way, so each failure test names the exception type that comes out of
 * the task. An empty log then proves that a refused or cancelled request never left the client.
 * The last test needs no server, since it builds a response by hand.
 */
#include "platform/web/HttpClient.h"

#include <gtest/gtest.h>

#include "platform/async/Cancellation.h"
#include "platform/net/HttpRequestException.h"
#include "tests/support/LocalServer.h"

using namespace Platform;
using namespace Platform::Web::Http;

namespace {

using TestSupport::LocalServer;

// GoogleTest builds a new fixture object for each test, so a test may close the client or count
// log entries without affecting the next one.
class WebHttpClientTest : public ::testing::Test {
protected:
    std::shared_ptr<HttpResponseMessage> Send(const HttpMethod& method, const std::string& path,
                                              std::shared_ptr<IHttpContent> content = nullptr) {
        // The server's port becomes part of the absolute URI here; the client refuses a relative
        // one, as RefusesWhatItCannotSend shows.
        auto request = std::make_shared<HttpRequestMessage>(method, Net::Uri(server.Url(path)));
        request->Content(std::move(content));
        return client.SendRequestAsync(request).Get();
    }

    // Declared before the client, so it is destroyed after it: the client never outlives the
    // server it talks to.
    LocalServer server;
    HttpClient client;
};

// The success flag is the expected answer of IsSuccessStatusCode and also picks which branch of
// the test runs.
struct StatusCase {
    int status;
    std::string body;
    bool success;
};

class WebHttpClientStatusTest : public WebHttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(WebHttpClientStatusTest, AnyStatusIsAResponseAndOnlyTheSuccessCheckRejects) {
    const auto& c = GetParam();
    const auto response = Send(HttpMethod::Get(), "/status/" + std::to_string(c.status));
    EXPECT_EQ(static_cast<int>(response->StatusCode()), c.status);
    EXPECT_EQ(response->IsSuccessStatusCode(), c.success);
    // The body is read for error statuses too, and before the success check. For 204 it must come
    // back as an empty buffer, so Content() has to be usable even without a body.
    const auto bytes = response->Content()->ReadAsBufferAsync().Get().ToVector();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.body);
    if (c.success) {
        EXPECT_NO_THROW(response->EnsureSuccessStatusCode());
    } else {
        // A try block instead of EXPECT_THROW, because the status and the message of the exception
        // are checked as well. FAIL() returns from the test and throws nothing, so the catch below
        // cannot hide it.
        try {
            response->EnsureSuccessStatusCode();
            FAIL() << "no error for " << c.status;
        } catch (const Net::HttpRequestException& e) {
            EXPECT_EQ(e.StatusCode(), c.status);
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.status)), std::string::npos) << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, WebHttpClientStatusTest,
                         ::testing::Values(StatusCase{200, "status 200", true}, StatusCase{204, "", true},
                                           StatusCase{404, "status 404", false}, StatusCase{500, "status 500", false}));

TEST_F(WebHttpClientTest, FormAndStringContentTravelWithTheirTypes) {
    // The pairs sit in a vector and must keep their order, b before a. A space becomes "+", "&"
    // becomes %26, "=" becomes %3D, "é" becomes its two UTF-8 bytes %C3%A9, and "~" stays while
    // "*" becomes %2A.
    auto form = Send(HttpMethod::Post(), "/echo",
                     std::make_shared<HttpFormUrlEncodedContent>(
                         std::vector<std::pair<std::string, std::string>>{{"b", "x y"}, {"a", "1&2=3"}, {"é", "~*"}}));
    EXPECT_EQ(form->Content()->ReadAsStringAsync().Get(), "b=x+y&a=1%262%3D3&%C3%A9=~%2A");

    auto text = Send(HttpMethod::Put(), "/echo", std::make_shared<HttpStringContent>("grüße"));
    EXPECT_EQ(text->Content()->ReadAsStringAsync().Get(), "grüße");

    const auto log = server.Log();
    // Fatal on a wrong count, since the lines below index both entries.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].headers.find("Content-Type")->second, "application/x-www-form-urlencoded");
    EXPECT_EQ(log[1].method, "PUT");
    EXPECT_EQ(log[1].headers.find("Content-Type")->second, "text/plain; charset=UTF-8");
    EXPECT_EQ(log[1].body, "grüße");
}

TEST_F(WebHttpClientTest, RequestHeadersTravelWithTheRequest) {
    auto request = std::make_shared<HttpRequestMessage>(HttpMethod::Get(), Net::Uri(server.Url("/status/200")));
    request->Headers().Add("X-Test", "own");
    client.SendRequestAsync(request).Get();
    const auto log = server.Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].headers.count("X-Test"), 1u);
    EXPECT_EQ(log[0].headers.find("X-Test")->second, "own");
    EXPECT_EQ(log[0].headers.count("Content-Type"), 0u);  // no body, no content type
}

TEST_F(WebHttpClientTest, BufferKeepsBytesAndStringFollowsTheDeclaredCharset) {
    // Zero and 0xFF would not survive being treated as a C string or as UTF-8 text, so equal bytes
    // show that the buffer path decodes nothing.
    const auto bytes = client.GetAsync(Net::Uri(server.Url("/bytes"))).Get()->Content()->ReadAsBufferAsync().Get().ToVector();
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0x01, 0xFF, 0xFE}));

    const auto latin1 = client.GetAsync(Net::Uri(server.Url("/latin1"))).Get();
    // In ISO-8859-1 "é" is the single byte E9 and "£" is A3; the string comes back as UTF-8, where
    // each takes two bytes.
    EXPECT_EQ(latin1->Content()->ReadAsStringAsync().Get(), "café £5");
    EXPECT_EQ(latin1->Content()->Headers().ContentType()->CharSet(), "ISO-8859-1");

    // The request itself must succeed with an unknown charset; only reading the body as text
    // fails.
    const auto unknown = client.GetAsync(Net::Uri(server.Url("/unknown-charset"))).Get();
    EXPECT_THROW(unknown->Content()->ReadAsStringAsync().Get(), InvalidOperationException);
}

TEST_F(WebHttpClientTest, BrokenTransfersAndRefusedConnectionsFailWithARequestError) {
    // A cut-off body fails the request task itself, so the caller gets no response holding part of
    // the data.
    EXPECT_THROW(client.GetAsync(Net::Uri(server.Url("/truncated"))).Get(), Net::HttpRequestException);
    EXPECT_THROW(client.GetAsync(Net::Uri(LocalServer::RefusedUrl())).Get(), Net::HttpRequestException);
}

TEST_F(WebHttpClientTest, CancellationIsATaskCanceledErrorBeforeAndDuringTheTransfer) {
    Async::CancellationTokenSource before;
    before.Cancel();
    EXPECT_THROW(client.GetAsync(Net::Uri(server.Url("/status/200")), before.Token()).Get(), TaskCanceledException);
    EXPECT_TRUE(server.Log().empty());

    Async::CancellationTokenSource during;
    auto task = client.GetAsync(Net::Uri(server.Url("/slow")), during.Token());
    // Still unfinished after 100 ms, so the cancel below hits a request under way and not one
    // already answered.
    EXPECT_FALSE(task.WaitFor(std::chrono::milliseconds(100)));
    during.Cancel();
    // Bounds the wait: if the cancel had no effect, the test stops here after five seconds and
    // does not block in Get().
    ASSERT_TRUE(task.WaitFor(std::chrono::seconds(5)));
    EXPECT_THROW(task.Get(), TaskCanceledException);
}

TEST_F(WebHttpClientTest, RefusesWhatItCannotSend) {
    EXPECT_THROW(client.SendRequestAsync(nullptr).Get(), ArgumentNullException);
    auto relative = std::make_shared<HttpRequestMessage>();
    relative->RequestUri(Net::Uri("/x", Net::UriKind::Relative));
    EXPECT_THROW(client.SendRequestAsync(relative).Get(), ArgumentException);
    EXPECT_THROW(client.GetAsync(Net::Uri("ftp://127.0.0.1/x")).Get(), ArgumentException);

    // Closing has to come last, because the client refuses each later request. The empty log at
    // the end covers all four refusals of this test.
    client.Close();
    EXPECT_THROW(client.GetAsync(Net::Uri(server.Url("/status/200"))).Get(), ObjectDisposedException);
    EXPECT_TRUE(server.Log().empty());
}

TEST(WebHttpResponseMessageTest, CloseDropsTheBodyButKeepsTheStatus) {
    HttpResponseMessage response(HttpStatusCode::NotFound);
    response.Content(std::make_shared<HttpStringContent>("body"));
    EXPECT_EQ(response.ReasonPhrase(), "Not Found");
    response.Close();
    EXPECT_EQ(response.StatusCode(), HttpStatusCode::NotFound);
    // Content() is still dereferenced after Close(), so it must not become null; the body just
    // reads as zero bytes.
    EXPECT_EQ(response.Content()->ReadAsBufferAsync().Get().Length(), 0u);
    EXPECT_THROW(HttpResponseMessage(static_cast<HttpStatusCode>(1000)), ArgumentOutOfRangeException);
}

}  // namespace
