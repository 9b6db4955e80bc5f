/*
 * Checks how the view model turns a room identifier into a stream address: it requests the room's
 * page over plain HTTP and reads the CONFIG object in it. The tests call Link, which drives
 * GetLink to its end on the UI dispatcher, and then look at the returned item and at the requests
 * the double has logged. SetUp lets the start-up loads finish and clears that log, so a count of
 * one means the room page alone. Two tables feed in page texts and identifiers, and the other
 * tests cover failed requests and the choice of port.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/net/NetworkSettings.h"
#include "servicedouble/RoomPage.h"
#include "tests/app/viewmodels/ServiceFixture.h"

namespace ViewModelTests {
namespace {

using Quillora::ViewModels::MainViewModel;
using Quillora::ViewModels::PlayerItem;
using namespace std::chrono_literals;

class GetLinkTest : public ServiceFixture {
protected:
    // Settle has to come before ClearRequests: a start-up request still on its way would land in
    // the cleared log and break the exact counts below.
    void SetUp() override {
        ServiceFixture::SetUp();
        Create();
        Settle();
        Double().ClearRequests();
    }

    // Recording starts before GetLink is called because IsLoading can already be raised inside the
    // call. The dispatcher is then run until the task completes, for at most 30 s, and Get fetches
    // the result.
    std::shared_ptr<PlayerItem> Link(std::optional<std::string> id) {
        auto names = Record();
        auto task = vm->GetLink(std::move(id));
        EXPECT_TRUE(Platform::Async::Dispatcher::UI().RunUntil([&] { return task.IsCompleted(); }, 30s));
        // Raised and lowered again: a fast reply can end the link before GetLink has even returned.
        EXPECT_EQ(std::count(names->begin(), names->end(), "IsLoading"), 2);
        EXPECT_FALSE(vm->IsLoading());
        return task.Get();
    }

    // The empty record is an item that exists with its fields absent, not a null pointer; callers
    // therefore assert the pointer before they dereference it for this check.
    static void ExpectEmpty(const PlayerItem& item) {
        EXPECT_FALSE(item.uid);
        EXPECT_FALSE(item.veylID);
        EXPECT_FALSE(item.videoSrc);
        EXPECT_FALSE(item.cover);
    }

    // A page of ours at /<id>.
    static void Page(const std::string& id, const std::string& html, int status = 200) {
        // Replies are keyed by the decoded path, so the identifier goes in as it is: for "a b" the
        // key is "/a b", although the request line carries "/a%20b".
        Double().SetReply("/" + id, {.status = status, .contentType = "text/html; charset=utf-8", .body = html});
    }
};

TEST_F(GetLinkTest, TheServicesRoomPageGivesTheStreamAddress) {
    const ServiceDouble::Room* room = nullptr;
    // A '}' inside the nickname would end the object early, as the BraceInsideAText case below
    // shows, so the first room with a nickname free of it is taken.
    for (const auto& candidate : Double().Data().Rooms(ServiceDouble::Listing::Showbiz)) {
        if (candidate.nick_name && candidate.nick_name->find('}') == std::string::npos) {
            room = &candidate;
            break;
        }
    }
    ASSERT_TRUE(room);
    const auto item = Link(room->veyl_id);
    EXPECT_EQ(item->videoSrc, ServiceDouble::StreamAddress(*room));
    EXPECT_EQ(item->veylID, room->veyl_id);
    EXPECT_EQ(item->uid, std::to_string(room->owner));
    const auto sent = Double().Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].scheme, "http");
    EXPECT_EQ(sent[0].path, "/" + *room->veyl_id);
    EXPECT_EQ(sent[0].Header("X-Requested-With"), "XMLHttpRequest");  // the client's default headers
    EXPECT_FALSE(vm->CurrentVeylItem()->videoSrc);                    // nothing is kept
}

// One page text and the stream address that must be read from it.
struct PageCase {
    std::string name;
    std::string html;
    std::optional<std::string> videoSrc;  // absent: the empty record
};

class GetLinkPageTest : public GetLinkTest, public ::testing::WithParamInterface<PageCase> {};

// Where no address is expected, the whole record has to be empty, not just videoSrc.
TEST_P(GetLinkPageTest, ReadsTheConfigurationObject) {
    Page("room1", GetParam().html);
    const auto item = Link("room1");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->videoSrc, GetParam().videoSrc);
    if (!GetParam().videoSrc) ExpectEmpty(*item);
}

// The expectations fit an object that ends at the first closing brace, wherever it stands. In
// "{nickName: 'a}b', videoSrc: ..." that brace comes before videoSrc, so the result is the empty
// record, and the nested player object has the same effect. A page with no closing brace at all
// still yields open.m3u8.
INSTANTIATE_TEST_SUITE_P(
    Pages, GetLinkPageTest,
    ::testing::Values(PageCase{"FlatScriptLiteral",
                               "<script>var CONFIG = {uid: '1', videoSrc: 'http://quillora.test/hls/a.m3u8', extra: 3};</script>",
                               "http://quillora.test/hls/a.m3u8"},
                      PageCase{"StrictJson", "<script>var CONFIG = {\"videoSrc\": \"v.m3u8\"}</script>", "v.m3u8"},
                      PageCase{"WhiteSpaceAroundTheMembers", "var CONFIG = {\n\t  videoSrc: 'w.m3u8' \u00A0\r\n  };", "w.m3u8"},
                      PageCase{"NoMarker", "<html><script>var OTHER = {videoSrc: 'x'};</script></html>", std::nullopt},
                      PageCase{"NestedObject", "var CONFIG = {player: {id: 1}, videoSrc: 'n.m3u8'};", std::nullopt},
                      PageCase{"BraceInsideAText", "var CONFIG = {nickName: 'a}b', videoSrc: 'n.m3u8'};", std::nullopt},
                      PageCase{"NoClosingBrace", "var CONFIG = {videoSrc: 'open.m3u8'", "open.m3u8"}),
    [](const auto& p) { return p.param.name; });

// No reply is scripted for this path, so the double answers by itself. The count of one shows that
// the failed request is not repeated.
TEST_F(GetLinkTest, ANotFoundPageGivesTheEmptyRecord) {
    const auto item = Link("no-such-room");
    ASSERT_TRUE(item);
    ExpectEmpty(*item);
    ASSERT_EQ(Double().Requests().size(), 1u);
}

TEST_F(GetLinkTest, AFailedConnectionGivesTheEmptyRecord) {
    Double().SetFault("/room2", {.body = ServiceDouble::BodyFault::Truncated});
    const auto item = Link("room2");
    ASSERT_TRUE(item);
    ExpectEmpty(*item);
}

// A peer on the path may answer the plain-HTTP room page with nothing, or with no end of it.
TEST_F(GetLinkTest, ASilentOrEndlessPageGivesTheEmptyRecord) {
    // The idle timeout is a static setting that outlasts the test body. Restoring it in a
    // destructor also covers an ASSERT that returns early from the loop.
    struct DefaultBoundAfter {
        ~DefaultBoundAfter() { Platform::Net::NetworkSettings::IdleTimeout(Platform::Net::NetworkSettings::DefaultIdleTimeout); }
    } restore;
    Platform::Net::NetworkSettings::IdleTimeout(1s);
    // The 60 s delay exceeds the 30 s that Link waits, so this case passes only if the 1 s idle
    // bound ends the request.
    for (const auto& fault : {ServiceDouble::Fault{.delay = 60s}, ServiceDouble::Fault{.body = ServiceDouble::BodyFault::Huge},
                              ServiceDouble::Fault{.body = ServiceDouble::BodyFault::Endless}}) {
        Double().SetFault("/room3", fault);
        const auto item = Link("room3");
        ASSERT_TRUE(item);
        ExpectEmpty(*item);
    }
}

// Absent and empty identifiers are both accepted and give the same target; neither suppresses the
// request.
TEST_F(GetLinkTest, AnAbsentOrEmptyIdentifierRequestsTheRootPage) {
    Link(std::nullopt);
    Link("");
    const auto sent = Double().Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "/");
    EXPECT_EQ(sent[1].target, "/");
}

// A service host may name its TLS port; room pages still go to the plain-HTTP port, 80 unless configured.
TEST_F(GetLinkTest, RoomPagesGoToThePlainHttpPortWhateverPortTheServiceHostNames) {
    // The TLS port is appended to the service host, yet the room address must come out without any
    // port.
    auto config = Quillora::Common::Configuration::Current();
    config.ServiceHost = std::string(ServiceDouble::HostName) + ":" + std::to_string(Double().HttpsPort());
    Quillora::Common::Configuration::SetCurrent(config);
    EXPECT_EQ(MainViewModel::RoomPageAddress("abc"), "http://quillora.test/abc");

    const auto http = std::to_string(Double().HttpPort());
    const auto https = std::to_string(Double().HttpsPort());
    config.RoomPagePort = Double().HttpPort();
    // Entries read host:port:address:port. Both ports are mapped to themselves on the loopback
    // address, so quillora.test reaches the double without a name lookup.
    config.ConnectTo = {"quillora.test:" + https + ":127.0.0.1:" + https, "quillora.test:" + http + ":127.0.0.1:" + http};
    Quillora::Common::Configuration::SetCurrent(config);
    EXPECT_EQ(MainViewModel::RoomPageAddress("abc"), "http://quillora.test:" + http + "/abc");

    // The address is now used for a real request; the Host header must name the port because it is
    // not the default 80.
    Page("room1", "var CONFIG = {videoSrc: 'p.m3u8'}");
    const auto item = Link("room1");
    EXPECT_EQ(item->videoSrc, "p.m3u8");
    const auto sent = Double().Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].scheme, "http");
    EXPECT_EQ(sent[0].Header("Host"), "quillora.test:" + http);
}

// Identifiers come from the service; none may move the request off the configured host's root.
struct HostileCase {
    std::string name;
    std::string id;
    std::string target;  // as the double must receive it
};

class HostileIdTest : public GetLinkTest, public ::testing::WithParamInterface<HostileCase> {};

// The target is the path as sent, the path is what the server decodes from it. Checking both shows
// that escaping keeps the identifier in one segment and loses nothing of it.
TEST_P(HostileIdTest, StaysOneSegmentOnTheConfiguredHost) {
    const auto& c = GetParam();
    EXPECT_EQ(MainViewModel::RoomPageAddress(c.id), "http://quillora.test" + c.target);
    Page(c.id, "var CONFIG = {videoSrc: 'ok.m3u8'}");
    const auto item = Link(c.id);
    const auto sent = Double().Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].scheme, "http");
    EXPECT_EQ(sent[0].Header("Host"), "quillora.test");
    EXPECT_EQ(sent[0].target, c.target);
    EXPECT_EQ(sent[0].path, "/" + c.id);  // the server reads back the very identifier
    EXPECT_EQ(item->videoSrc, "ok.m3u8");
}

// A percent sign is itself escaped, so "%2F%2e%2e" travels as "%252F%252e%252e" and decodes to the
// same text, not to "/..". Identifiers that are just "." or ".." have their dots escaped, since
// URL normalisation removes bare dot segments; the dots in "a/../b" may stay because its slashes
// are escaped. The é goes out as its two UTF-8 bytes, %C3%A9.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, HostileIdTest,
    ::testing::Values(HostileCase{"Plain", "abc-1_2.x~", "/abc-1_2.x~"}, HostileCase{"UserInfo", "@evil.test", "/%40evil.test"},
                      HostileCase{"Slash", "a/../b", "/a%2F..%2Fb"}, HostileCase{"Query", "x?admin=1", "/x%3Fadmin%3D1"},
                      HostileCase{"Fragment", "x#top", "/x%23top"}, HostileCase{"Percent", "%2F%2e%2e", "/%252F%252e%252e"},
                      HostileCase{"DotDot", "..", "/%2E%2E"}, HostileCase{"Dot", ".", "/%2E"},
                      HostileCase{"SchemeLike", "http://evil.test/", "/http%3A%2F%2Fevil.test%2F"},
                      HostileCase{"SpaceAndUnicode", "a b\xC3\xA9", "/a%20b%C3%A9"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace ViewModelTests
