/*
 * Tests how the double misbehaves on request. A test sets a fault or a scripted reply for one
 * path, sends a request and compares what arrives with the healthy reply, often fetched
 * beforehand. Faults of status, delay, body and redirect act on top of whichever reply the path
 * would give, generated or scripted. Where httplib would hide the framing, the tests read the raw
 * bytes over plain HTTP. The shared server is reset around each fixture test, so settings do not
 * leak from one to the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "DoubleFixture.h"
#include "platform/json/JsonReader.h"

using namespace ServiceDouble;
using namespace ServiceDouble::Testing;

namespace {

// Opens a new client and so a new connection each time; a transfer broken by one call cannot
// disturb the next.
httplib::Result GetRegions(const Server& server) { return HttpsClient(server)->Get(std::string(RegionListPath)); }

// Needs a gaming listing of more than five rooms. Room pages are served over plain HTTP, which
// lets RawHttpGet read them.
std::string RoomPath(const Server& server) { return "/" + *server.Data().Rooms(Listing::Gaming)[5].veyl_id; }

// The match is case-sensitive and includes the line break before the name, so the status line is
// never taken for a header. The 4 added to the name's length covers that break and the ": " after
// the name. A missing header gives an empty string.
std::string HeaderValue(const std::string& raw, const std::string& name) {
    const auto at = raw.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    const auto start = at + name.size() + 4;
    return raw.substr(start, raw.find("\r\n", start) - start);
}

// Takes what follows the first blank line as it is, so a chunked body keeps its chunk-size lines.
std::string BodyOf(const std::string& raw) {
    const auto end = raw.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : raw.substr(end + 4);
}

}  // namespace

TEST_F(DoubleTest, ErrorStatusReplacesTheReply) {
    server.SetFault(std::string(RegionListPath), Fault{.status = 503});
    auto failed = GetRegions(server);
    // An error status is still a completed transfer, so the result must hold a response.
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 503);
    EXPECT_THROW(ParseStrict(failed->body), Platform::Json::JsonReaderException);

    auto other = HttpsClient(server)->Get(std::string(GameCategoryPath));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200) << "a fault stays on its own path";

    server.ClearFault(RegionListPath);
    auto healed = GetRegions(server);
    ASSERT_TRUE(healed);
    EXPECT_EQ(healed->status, 200);
}

TEST_F(DoubleTest, DelayHoldsTheReplyBack) {
    constexpr auto delay = std::chrono::milliseconds(300);
    server.SetFault(std::string(RegionListPath), Fault{.delay = delay});
    // The steady clock cannot jump when the system time is set. The measured time includes the TLS
    // handshake, so only the lower bound is checked.
    const auto started = std::chrono::steady_clock::now();
    auto result = GetRegions(server);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_GE(elapsed, delay);
    // One log entry shows that the slow reply did not lead to a second request.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(DoubleStopTest, StopEndsAPendingDelay) {
    // A server of its own, because stopping the shared one would take it away from the other
    // tests.
    Server server;
    server.Start();
    // Far beyond the test's time-out: only Stop can end it.
    server.SetFault(std::string(RegionListPath), Fault{.delay = std::chrono::minutes(30)});
    // The request blocks, so it needs its own thread. The loop below waits until the request is
    // logged; otherwise Stop could run before the client had even connected, and no delay would be
    // pending.
    std::thread client([&] { GetRegions(server); });
    while (server.Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.Stop();
    // The thread refers to the local server and must end before it is destroyed. A thread still
    // joinable at its destruction would also end the program.
    client.join();
    SUCCEED() << "Stop returned and the client was let go";
}

TEST_F(DoubleTest, MalformedJsonIsACompleteReplyThatDoesNotParse) {
    // Fetched before the fault is set, as the reference that the cut reply is compared with.
    auto whole = GetRegions(server);
    ASSERT_TRUE(whole);
    server.SetFault(std::string(RegionListPath), Fault{.body = BodyFault::MalformedJson});
    auto broken = GetRegions(server);
    ASSERT_TRUE(broken) << "the transfer itself succeeds";
    EXPECT_EQ(broken->status, 200);
    EXPECT_FALSE(broken->body.empty());
    EXPECT_EQ(whole->body.rfind(broken->body, 0), 0u) << "a cut of the real reply";
    EXPECT_LT(broken->body.size(), whole->body.size());
    // Uses the default reader options, which accept more than ParseStrict does, so the cut has to
    // be beyond lenient reading too.
    EXPECT_THROW(Platform::Json::JsonValue::Parse(broken->body), Platform::Json::JsonReaderException);
}

TEST_F(DoubleTest, JsonNullReplacesTheBody) {
    server.SetFault(std::string(GamingPath), Fault{.body = BodyFault::JsonNull});
    auto result =
        HttpsClient(server)->Post(std::string(GamingPath), CatalogueBody("", "00"), "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    // Only the body is swapped for these four characters; the status and the JSON content type
    // stay those of a normal reply.
    EXPECT_EQ(result->body, "null");
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
}

class TransferFaultTest : public DoubleTest, public ::testing::WithParamInterface<BodyFault> {};

TEST_P(TransferFaultTest, TlsClientSeesAFailedTransfer) {
    server.SetFault(std::string(RegionListPath), Fault{.body = GetParam()});
    // httplib reports no response when a body ends before its stated length or before its last
    // chunk, even though a status line had arrived.
    auto result = GetRegions(server);
    EXPECT_FALSE(result);
    EXPECT_EQ(server.Requests().size(), 1u);
    server.ClearFault(RegionListPath);
    EXPECT_TRUE(GetRegions(server)) << "the server goes on serving";
}

INSTANTIATE_TEST_SUITE_P(Table, TransferFaultTest, ::testing::Values(BodyFault::Truncated, BodyFault::Broken));

TEST_F(DoubleTest, TruncatedBodyPromisesMoreThanItSends) {
    const std::string path = RoomPath(server);
    // The healthy page supplies the full length. Both reads are raw because httplib would turn the
    // short reply into an error and hide its header.
    const std::string page = BodyOf(RawHttpGet(server.HttpPort(), path));
    ASSERT_FALSE(page.empty());
    server.SetFault(path, Fault{.body = BodyFault::Truncated});
    const std::string raw = RawHttpGet(server.HttpPort(), path);
    ASSERT_EQ(raw.rfind("HTTP/1.1 200", 0), 0u) << raw;
    // The header still states the size of the full page, while the checks below find a shorter
    // body that is a true beginning of it.
    EXPECT_EQ(HeaderValue(raw, "Content-Length"), std::to_string(page.size()));
    const std::string body = BodyOf(raw);
    EXPECT_FALSE(body.empty());
    EXPECT_LT(body.size(), page.size());
    EXPECT_EQ(page.rfind(body, 0), 0u);
}

TEST_F(DoubleTest, BrokenTransferStopsAChunkedBodyMidway) {
    const std::string path = RoomPath(server);
    server.SetFault(path, Fault{.body = BodyFault::Broken});
    const std::string raw = RawHttpGet(server.HttpPort(), path);
    ASSERT_EQ(raw.rfind("HTTP/1.1 200", 0), 0u) << raw;
    EXPECT_EQ(HeaderValue(raw, "Transfer-Encoding"), "chunked");
    // Still contains the chunk framing, so the checks search for pieces instead of comparing it
    // with the page.
    const std::string body = BodyOf(raw);
    EXPECT_NE(body.find("<!DOCTYPE html>"), std::string::npos) << "part of the page was sent";
    EXPECT_EQ(body.find("</html>"), std::string::npos) << "but not all of it";
    // A chunked body ends with a chunk of size 0; the line break before it closes the chunk that
    // came earlier.
    EXPECT_EQ(body.find("\r\n0\r\n\r\n"), std::string::npos) << "and no last chunk";
}

// --- Scripted replies ---------------------------------------------------------------------------------

TEST_F(DoubleTest, ScriptedReplyIsSentByteForByte) {
    // The byte E9 followed by a quote is not valid UTF-8, so any conversion on the way would
    // change the body and be noticed.
    const std::string latin1 = "[{\"nick_name\":\"caf\xE9\"}]";
    server.SetReply(std::string(RegionListPath), {200, "application/json; charset=ISO-8859-1", latin1});
    // Two rounds show that a reply set this way is not used up by the first request, unlike a
    // queued one.
    for (int i = 0; i < 2; ++i) {
        auto result = GetRegions(server);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=ISO-8859-1");
        EXPECT_EQ(result->body, latin1) << "request " << i;
    }
    server.ClearReplies(RegionListPath);
    auto generated = GetRegions(server);
    ASSERT_TRUE(generated);
    EXPECT_TRUE(ParseStrict(generated->body).GetObject().HasKey("tabs"));
}

TEST_F(DoubleTest, QueuedRepliesServeSuccessiveRequestsThenTheGeneratedOne) {
    const auto& rooms = server.Data().Rooms(Listing::Gaming);
    const std::string firstBatch = RoomsJson(std::span(rooms).first(13));
    // A copy, so that removing fields leaves the shared server's catalogue as it was.
    Room bare = rooms[20];
    bare.cover_m.reset();
    bare.data2.reset();
    const std::string withoutCover = RoomsJson(std::span(&bare, 1));
    // The last entry has neither type nor body: it must arrive as a 200 without a Content-Type
    // header, not with an empty one.
    server.QueueReplies(std::string(GamingPath), {{200, "application/json; charset=utf-8", firstBatch},
                                                  {200, "application/json; charset=utf-8", withoutCover},
                                                  {200, "", ""}});

    // One client sends the four requests one after another, so each takes the next entry in a
    // known order. The fourth finds the queue empty and gets a generated batch.
    auto client = HttpsClient(server);
    const auto post = [&] {
        return client->Post(std::string(GamingPath), CatalogueBody("", "00"), "application/x-www-form-urlencoded");
    };
    auto first = post();
    auto second = post();
    auto third = post();
    auto fourth = post();
    ASSERT_TRUE(first && second && third && fourth);
    EXPECT_EQ(ParseStrict(first->body).GetArray().Size(), 13u);
    const auto room = ParseStrict(second->body).GetArray().GetAt(0).GetObject();
    EXPECT_FALSE(room.HasKey("cover_m"));
    EXPECT_FALSE(room.HasKey("data2"));
    EXPECT_EQ(third->status, 200);
    EXPECT_TRUE(third->body.empty());
    EXPECT_FALSE(third->has_header("Content-Type"));
    EXPECT_GE(ParseStrict(fourth->body).GetArray().Size(), 20u) << "the queue ran out";
}

TEST_F(DoubleTest, FaultAppliesToAScriptedReply) {
    const std::string gbk = "[{\"title\":\"\xC2\xE9\xBD\xAB\"}]";
    server.SetReply(std::string(GameCategoryPath), {200, "application/json; charset=GBK", gbk});
    // The cut applies to the scripted bytes, and the reply keeps its own content type with the
    // foreign character set.
    server.SetFault(std::string(GameCategoryPath), Fault{.body = BodyFault::MalformedJson});
    auto result = HttpsClient(server)->Get(std::string(GameCategoryPath));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->body.empty());
    EXPECT_LT(result->body.size(), gbk.size());
    EXPECT_EQ(gbk.rfind(result->body, 0), 0u);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=GBK");
}

// --- Hostile peers ------------------------------------------------------------------------------------

struct EndlessCase {
    BodyFault body;
    std::string header;  // what tells the length, or that there is none
    std::string value;
};

class EndlessBodyTest : public DoubleTest, public ::testing::WithParamInterface<EndlessCase> {};

TEST_P(EndlessBodyTest, StartsWithTheReplyAndGoesOnWhileTheClientReads) {
    const std::string path = RoomPath(server);
    const std::string page = BodyOf(RawHttpGet(server.HttpPort(), path));
    server.SetFault(path, Fault{.body = GetParam().body});
    std::string header;
    std::string received;
    constexpr std::size_t enough = 4 * 1024 * 1024;  // well past the page
    // The result is ignored on purpose: stopping the download from the callback makes httplib
    // report an error even when the server did what was asked.
    HttpClient(server)->Get(
        path,
        [&](const httplib::Response& response) {
            header = response.get_header_value(GetParam().header);
            return true;
        },
        [&](const char* data, std::size_t length) {
            // Returning false cancels the transfer. The data is added before the test, so at least
            // 4194304 bytes are held when the callback stops it.
            received.append(data, length);
            return received.size() < enough;
        });
    EXPECT_EQ(header, GetParam().value);
    ASSERT_GE(received.size(), enough);
    EXPECT_EQ(received.substr(0, page.size()), page);
    // Searches from the end of the page for anything but a space; npos means that the rest is
    // filler throughout.
    EXPECT_EQ(received.find_first_not_of(' ', page.size()), std::string::npos) << "filler after the page";
}

// Huge announces a fixed length that the client gives up on long before its end, while Endless
// uses chunks and so states no length at all.
INSTANTIATE_TEST_SUITE_P(Table, EndlessBodyTest,
                         ::testing::Values(EndlessCase{BodyFault::Huge, "Content-Length", std::to_string(HugeBodyLength)},
                                           EndlessCase{BodyFault::Endless, "Transfer-Encoding", "chunked"}));

TEST_F(DoubleTest, ADripStillSendsTheWholeReplyWithItsLength) {
    // The body is five bytes long, hence the Content-Length of 5 below. Sending it slowly must not
    // turn it into a chunked reply.
    server.SetReply(std::string(RegionListPath), {200, "application/json; charset=utf-8", "[1,2]"});
    server.SetFault(std::string(RegionListPath), Fault{.drip = std::chrono::milliseconds(5)});
    auto result = GetRegions(server);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "[1,2]");
    EXPECT_EQ(result->get_header_value("Content-Length"), "5");
}

TEST_F(DoubleTest, ALocationMakesTheReplyARedirect) {
    // With no status given the redirect becomes 302. httplib does not follow redirects unless told
    // to, so the test sees the reply itself.
    server.SetFault(std::string(RegionListPath), Fault{.location = "http://elsewhere.test/x"});
    auto moved = GetRegions(server);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 302);
    EXPECT_EQ(moved->get_header_value("Location"), "http://elsewhere.test/x");
    // Replaces the earlier fault on this path without clearing it first; a status that is given,
    // such as 307, wins over the default 302.
    server.SetFault(std::string(RegionListPath), Fault{.status = 307, .location = "/y"});
    auto kept = GetRegions(server);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, 307);
    EXPECT_EQ(kept->get_header_value("Location"), "/y");
}
