/*
 * Tests the healthy double from outside, as a client meets it: TLS, the catalogue endpoints, the
 * room pages and the request log. Listings are posted over HTTPS with the owners to leave out, and
 * replies are parsed strictly and held against the catalogue that the same server exposes in
 * memory. Room pages come over plain HTTP with a script literal that is cut out and parsed
 * leniently. The log tests rely on the fixture having emptied the log first, since they count its
 * entries.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DoubleFixture.h"
#include "platform/json/JsonReader.h"

using namespace ServiceDouble;
using namespace ServiceDouble::Testing;
using Platform::Json::JsonArray;
using Platform::Json::JsonObject;

namespace {

// A failed transfer is recorded as a test failure; ASSERT cannot be used because the function
// returns a value. Any status but 200 gives an empty array without a failure, so a caller sees it
// as a listing with no rooms.
JsonArray PostCatalogue(std::string_view path, const std::string& body) {
    auto client = HttpsClient(TestSupport::Double());
    auto result = client->Post(std::string(path), body, "application/x-www-form-urlencoded; charset=utf-8");
    if (!result) ADD_FAILURE() << "no reply: " << httplib::to_string(result.error());
    if (!result || result->status != 200) return {};
    return ParseStrict(result->body).GetArray();
}

// {101, -202} becomes "101.-202", and an empty list becomes an empty string, which excludes
// nobody.
std::string JoinOwners(const std::vector<std::int32_t>& owners) {
    std::string text;
    for (auto owner : owners) text += (text.empty() ? "" : ".") + std::to_string(owner);
    return text;
}

}  // namespace

// --- TLS -------------------------------------------------------------------------------------------

TEST_F(DoubleTest, TlsVerifiesAgainstItsAuthorityForTheHostName) {
    auto client = HttpsClient(server);
    auto result = client->Get(std::string(RegionListPath));
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);

    std::ifstream file(server.CaFilePath());
    // The stream iterators copy the file without skipping white space. The extra parentheses keep
    // the line from being read as a function declaration.
    const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(pem.rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
}

TEST_F(DoubleTest, TlsFailsForAnotherHostName) {
    // The other name is mapped to loopback as well, so the connection reaches the double and the
    // failure comes from the certificate check, not from name lookup.
    auto client = HttpsClient(server, "other.test", server.CaFilePath());
    auto result = client->Get(std::string(RegionListPath));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), httplib::Error::SSLServerVerification);
}

TEST_F(DoubleTest, TlsFailsWithoutItsAuthority) {
    // Another double's authority: a CA file that is valid but did not sign this server.
    const Server stranger;
    // The stranger is never started; it only lends its CA file. The host name is right here, so
    // the signature alone makes the check fail.
    auto client = HttpsClient(server, std::string(HostName), stranger.CaFilePath());
    auto result = client->Get(std::string(RegionListPath));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), httplib::Error::SSLServerVerification);
}

TEST_F(DoubleTest, ExposesTheConnectToMapping) {
    EXPECT_EQ(server.HttpsConnectTo(), "quillora.test:443:127.0.0.1:" + std::to_string(server.HttpsPort()));
    EXPECT_EQ(server.HttpConnectTo(), "quillora.test:80:127.0.0.1:" + std::to_string(server.HttpPort()));
    EXPECT_NE(server.HttpsPort(), server.HttpPort());
    EXPECT_EQ(Server::BaseAddress(), "https://quillora.test/");
    EXPECT_EQ(Server::RoomPageAddress("abc"), "http://quillora.test/abc");
}

// --- Catalogue endpoints -----------------------------------------------------------------------------

struct ListingCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string_view path;
    std::string tabType;
    // Whether a room of the double's data belongs under the tab type, judged from its own fields.
    std::function<bool(const Room&)> belongs;
};

class ListingTest : public DoubleTest, public ::testing::WithParamInterface<ListingCase> {};

// Pages through a whole listing the way the client does: every owner seen so far is excluded.
TEST_P(ListingTest, BatchesCoverTheListingOnceWithoutExcludedOwners) {
    const auto& c = GetParam();
    const Listing listing = c.path == GamingPath ? Listing::Gaming : Listing::Showbiz;
    // Worked out from the rooms' own fields rather than by asking the server, so that a mistake in
    // the server's filter shows up.
    std::set<std::string> expected;
    for (const auto& room : server.Data().Rooms(listing)) {
        if (c.belongs(room)) expected.insert(*room.veyl_id);
    }
    // A batch holds at most 30 rooms, so more than 30 forces at least two requests and puts the
    // exclusion to use.
    ASSERT_GT(expected.size(), 30u) << "a listing of more than one batch";

    std::vector<std::int32_t> owners;
    std::set<std::string> seen;
    // The limit ends the test even if the server ignores the exclusions and never returns an empty
    // batch. At 20 rooms a batch it still reaches 2000 rooms.
    for (int batch = 0; batch < 100; ++batch) {
        const JsonArray rooms = PostCatalogue(c.path, CatalogueBody(JoinOwners(owners), c.tabType));
        if (rooms.Size() == 0) break;
        // The minimum of 20 holds only while rooms remain after this batch. With 50 expected and
        // 30 seen, a batch of 20 completes the listing and is exempt, while one of 12 leaves 8
        // over and fails.
        if (seen.size() + rooms.Size() < expected.size()) {
            EXPECT_GE(rooms.Size(), 20u);
        }
        EXPECT_LE(rooms.Size(), 30u);
        std::set<std::int32_t> batchOwners;
        for (const auto& value : rooms) {
            const JsonObject room = value.GetObject();
            const auto owner = static_cast<std::int32_t>(room.GetNamedNumber("owner"));
            EXPECT_TRUE(batchOwners.insert(owner).second) << "owner twice in one batch";
            // The list grows while the batch is read, so a repeat within one batch fails here as
            // well as above; an owner from an earlier batch fails only here.
            EXPECT_TRUE(std::find(owners.begin(), owners.end(), owner) == owners.end()) << "excluded owner " << owner;
            const std::string veylId = room.GetNamedString("veyl_id");
            EXPECT_TRUE(expected.contains(veylId)) << veylId << " does not belong under " << c.tabType;
            seen.insert(veylId);
            owners.push_back(owner);
        }
    }
    // Equality works both ways: no room of the listing was missed and none came from outside it.
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ListingTest,
                         ::testing::Values(ListingCase{"WholeGaming", GamingPath, "00", [](const Room&) { return true; }},
                                           ListingCase{"WholeShowbiz", ShowbizPath, "ALL", [](const Room&) { return true; }},
                                           ListingCase{"Region", ShowbizPath, "JP",
                                                       [](const Room& room) { return room.country == "JP"; }},
                                           ListingCase{"GamingCategory", GamingPath, "1003",
                                                       [](const Room& room) { return room.categoryTabId == "1003"; }},
                                           ListingCase{"ShowbizCategory", ShowbizPath, "1017",
                                                       [](const Room& room) { return room.categoryTabId == "1017"; }}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct EmptyListingCase {
    std::string_view path;
    std::string tabType;
};

class EmptyListingTest : public DoubleTest, public ::testing::WithParamInterface<EmptyListingCase> {};

// A tab type that belongs to the other list, is empty or is unknown is not an error: the reply is
// 200 with an empty array.
TEST_P(EmptyListingTest, TabTypeOfTheOtherListHasNoRooms) {
    const auto& c = GetParam();
    auto client = HttpsClient(server);
    auto result = client->Post(std::string(c.path), CatalogueBody("", c.tabType), "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "[]");
}

INSTANTIATE_TEST_SUITE_P(Table, EmptyListingTest,
                         ::testing::Values(EmptyListingCase{GamingPath, "ALL"}, EmptyListingCase{ShowbizPath, "00"},
                                           EmptyListingCase{GamingPath, "JP"},  // regions are showbiz only
                                           EmptyListingCase{ShowbizPath, "1003"}, EmptyListingCase{GamingPath, "1017"},
                                           EmptyListingCase{ShowbizPath, ""}, EmptyListingCase{GamingPath, "nonsense"}));

TEST_F(DoubleTest, BatchSizeCanBeFixed) {
    // 13 lies below the normal range of 20 to 30, so the size cannot be right by chance. Passing
    // nullopt below brings that range back.
    server.SetBatchSize(13);
    EXPECT_EQ(PostCatalogue(GamingPath, CatalogueBody("", "00")).Size(), 13u);
    server.SetBatchSize(std::nullopt);
    const auto size = PostCatalogue(GamingPath, CatalogueBody("", "00")).Size();
    EXPECT_GE(size, 20u);
    EXPECT_LE(size, 30u);
    // The size varies within the range but must not change between equal requests.
    EXPECT_EQ(PostCatalogue(GamingPath, CatalogueBody("", "00")).Size(), size) << "same request, same batch";
}

TEST_F(DoubleTest, RegionListGroupsRegions) {
    auto client = HttpsClient(server);
    auto result = client->Get(std::string(RegionListPath));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
    const JsonArray tabs = ParseStrict(result->body).GetObject().GetNamedArray("tabs");
    ASSERT_GE(tabs.Size(), 3u);
    std::size_t regions = 0;
    for (const auto& tab : tabs) {
        const JsonObject group = tab.GetObject();
        // Checks that the keys are present and leaves their values open; the regions inside are
        // checked more closely.
        for (const char* key : {"tabType", "title", "desc", "id"}) EXPECT_TRUE(group.HasKey(key)) << key;
        for (const auto& sub : group.GetNamedArray("subTabs")) {
            const JsonObject region = sub.GetObject();
            EXPECT_EQ(region.Size(), 4u);
            EXPECT_FALSE(region.GetNamedString("id").empty());
            EXPECT_FALSE(region.GetNamedString("title").empty());
            ++regions;
        }
    }
    // The total is compared with the catalogue, so a group or region lost on the way to JSON is
    // noticed.
    std::size_t expected = 0;
    for (const auto& group : server.Data().RegionGroups()) expected += group.subTabs.size();
    EXPECT_EQ(regions, expected);
}

TEST_F(DoubleTest, GameCategoriesOfBothKinds) {
    auto client = HttpsClient(server);
    auto result = client->Get(std::string(GameCategoryPath));
    ASSERT_TRUE(result);
    const JsonArray categories = ParseStrict(result->body).GetArray();
    ASSERT_GE(categories.Size(), 20u);
    std::size_t gaming = 0;
    for (const auto& value : categories) {
        const JsonObject category = value.GetObject();
        for (const char* key : {"desc", "list_type", "reserve", "tabId", "title"}) EXPECT_TRUE(category.HasKey(key)) << key;
        // The array may be empty, but each entry in it must carry both a key and a value.
        for (const auto& entry : category.GetNamedArray("reserve")) {
            EXPECT_TRUE(entry.GetObject().HasKey("key"));
            EXPECT_TRUE(entry.GetObject().HasKey("value"));
        }
        gaming += category.GetNamedString("list_type").empty() ? 0 : 1;
    }
    EXPECT_GT(gaming, 0u);
    EXPECT_LT(gaming, categories.Size());
}

// --- Room pages ---------------------------------------------------------------------------------------

TEST_F(DoubleTest, RoomPageHoldsTheConfigurationAsAFlatScriptLiteral) {
    const Room& room = server.Data().Rooms(Listing::Showbiz)[3];
    auto client = HttpClient(server);
    auto result = client->Get("/" + *room.veyl_id);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");

    // Cut out as the client does: from the marker to the first closing brace.
    const std::string& page = result->body;
    const std::string marker = "var CONFIG = {";
    const auto start = page.find(marker);
    ASSERT_NE(start, std::string::npos);
    // Stopping at the first brace works because the literal is flat; a nested object, or a brace
    // inside a text, would end it too early.
    const auto end = page.find('}', start + marker.size());
    ASSERT_NE(end, std::string::npos);
    // The marker is 14 characters long and includes the opening brace. With start 100 and end 300,
    // the 186 characters from 114 on are taken, and both braces are put back around them.
    const std::string literal = "{" + page.substr(start + marker.size(), end - start - marker.size()) + "}";
    EXPECT_THROW(ParseStrict(literal), Platform::Json::JsonReaderException) << "a script literal, not JSON";
    // The default options accept the script literal that the strict reader has just refused.
    const JsonObject config = Platform::Json::JsonValue::Parse(literal).GetObject();

    EXPECT_EQ(config.Size(), 13u);
    for (const auto& [key, value] : config) {
        // Numbers are written as strings too, which is why the owner is compared through to_string
        // below.
        EXPECT_EQ(value.ValueType(), Platform::Json::JsonValueType::String) << key;
    }
    EXPECT_EQ(config.GetNamedString("videoSrc"), "http://quillora.test/hls/" + *room.veyl_id + "/index.m3u8");
    EXPECT_EQ(config.GetNamedString("veylID"), *room.veyl_id);
    EXPECT_EQ(config.GetNamedString("uid"), std::to_string(room.owner));
    EXPECT_EQ(config.GetNamedString("nickName"), *room.nick_name);
}

TEST_F(DoubleTest, EndpointsAndRoomPagesKeepToTheirSchemes) {
    const std::string veylId = *server.Data().Rooms(Listing::Gaming)[0].veyl_id;
    auto http = HttpClient(server);
    auto https = HttpsClient(server);
    auto unknownRoom = http->Get("/nosuchroom");
    auto root = http->Get("/");
    auto endpointOverHttp = http->Get(std::string(RegionListPath));
    auto pageOverHttps = https->Get("/" + veylId);
    auto wrongMethod = https->Get(std::string(GamingPath));
    // The five cases are an unknown room, the bare root, an endpoint over HTTP, a page over HTTPS
    // and a GET where a POST is expected. Pointers are used because httplib results cannot be
    // copied.
    for (auto* result : {&unknownRoom, &root, &endpointOverHttp, &pageOverHttps, &wrongMethod}) {
        ASSERT_TRUE(*result);
        EXPECT_EQ((*result)->status, 404);
    }
}

// --- Request log --------------------------------------------------------------------------------------

TEST_F(DoubleTest, LogRecordsSchemeMethodTargetHeadersAndBody) {
    auto https = HttpsClient(server);
    const httplib::Headers headers = {{"X-Requested-With", "XMLHttpRequest"},
                                      {"User-Agent", "Mozilla/5.0 (iPhone; U; CPU like Mac OS X; en) Mobile/1A543"},
                                      {"Accept", "application/json"}};
    const std::string body = CatalogueBody("101.-202", "ALL");
    ASSERT_TRUE(
        https->Post(std::string(ShowbizPath) + "?page=2", headers, body, "application/x-www-form-urlencoded; charset=utf-8"));
    auto http = HttpClient(server);
    ASSERT_TRUE(http->Get("/someroom"));

    // The two requests ran one after the other, so their order in the log is known: HTTPS first,
    // then HTTP.
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].scheme, "https");
    EXPECT_EQ(log[0].method, "POST");
    // The path leaves out the query string, whereas the target below keeps "?page=2".
    EXPECT_EQ(log[0].path, ShowbizPath);
    EXPECT_EQ(log[0].target, std::string(ShowbizPath) + "?page=2");
    EXPECT_EQ(log[0].body, body);
    // Asked for in lower case although it was sent in mixed case: the lookup ignores case.
    EXPECT_EQ(log[0].Header("x-requested-with"), "XMLHttpRequest");
    EXPECT_EQ(log[0].Header("User-Agent"), "Mozilla/5.0 (iPhone; U; CPU like Mac OS X; en) Mobile/1A543");
    EXPECT_EQ(log[0].Header("Accept"), "application/json");
    EXPECT_EQ(log[0].Header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(log[0].Header("REMOTE_ADDR"), std::nullopt) << "only what the client sent";
    EXPECT_EQ(log[1].scheme, "http");
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].path, "/someroom");
    EXPECT_TRUE(log[1].body.empty());

    server.ClearRequests();
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(DoubleTest, ServesAndLogsConcurrentClients) {
    constexpr int threads = 12;
    constexpr int perThread = 8;
    // Atomic because the workers count in parallel; they only count, and the main thread does the
    // checking.
    std::atomic<int> ok{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is copied because the loop changes it while the worker runs. The rest
        // is shared by reference, which the joins below make possible.
        workers.emplace_back([&, t] {
            auto client = HttpsClient(server);
            for (int i = 0; i < perThread; ++i) {
                // Makes each body unique: thread 3 sends 305 in its sixth round, and 8 rounds stay
                // well below the step of 100.
                auto result = client->Post(std::string(GamingPath), CatalogueBody(std::to_string(t * 100 + i), "00"),
                                           "application/x-www-form-urlencoded");
                if (result && result->status == 200 && ParseStrict(result->body).GetArray().Size() >= 20) ++ok;
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(ok.load(), threads * perThread);
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), static_cast<std::size_t>(threads * perThread));
    std::set<std::string> bodies;
    for (const auto& request : log) bodies.insert(request.body);
    // 96 different bodies in 96 entries mean that no request was logged twice or mixed with
    // another.
    EXPECT_EQ(bodies.size(), log.size());
}
