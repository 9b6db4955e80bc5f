/*
 * Checks the text requests of AppServices from the call to the wire and back. A test may script
 * the reply for a path, sends a request and awaits it, and then looks at the returned text or at
 * the requests the server recorded. The charset cases share one parameterised test, which compares
 * the decoded text with the expected string.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/common/AppServices.h"
#include "app/common/Constants.h"
#include "platform/json/JsonValue.h"
#include "platform/net/HttpRequestException.h"
#include "tests/support/AppDouble.h"

using namespace Quillora::Common;
using ServiceDouble::ScriptedReply;
using TestSupport::Await;

namespace {

class AppServicesTest : public TestSupport::AppDoubleTest {};

// Sends a GET, a POST and a GET to a complete address, so that the shared headers are checked on
// all three kinds of call.
TEST_F(AppServicesTest, EveryRequestCarriesTheDefaultHeadersAndOneUserAgent) {
    Await(AppServices::GetStringAsync(Constants::Country_API));
    Await(AppServices::PostStringAsync(Constants::Base_API() + Constants::Showbiz_API, "ignoreUids=&tabType=ALL"));
    Await(AppServices::GetStringAsync(std::string(
        ServiceDouble::Server::RoomPageAddress(*server.Data().Rooms(ServiceDouble::Listing::Showbiz).front().veyl_id))));

    auto requests = server.Requests();
    // Fatal, because requests[2] is read further down.
    ASSERT_EQ(requests.size(), 3u);
    const auto& table = Constants::UserAgents();
    const std::set<std::string> entries(table.begin(), table.end());
    std::set<std::string> agents;
    for (const auto& r : requests) {
        EXPECT_EQ(r.Header("Accept"), "application/json");
        EXPECT_EQ(r.Header("X-Requested-With"), "XMLHttpRequest");
        // Fatal, because the next line dereferences the header.
        ASSERT_TRUE(r.Header("User-Agent"));
        agents.insert(*r.Header("User-Agent"));
    }
    ASSERT_EQ(agents.size(), 1u) << "one user agent for the whole process";
    // The table's trailing spaces may be trimmed on the wire; the text itself is one of the table's.
    const auto& agent = *agents.begin();
    // The second lookup puts one blank back: an entry ending in "Mobile/13B143 " may arrive
    // without its last character and still has to match.
    EXPECT_TRUE(entries.count(agent) || entries.count(agent + " ")) << agent;
    EXPECT_EQ(requests[2].scheme, "http") << "a complete address ignores the base address";
}

// The body holds "=" and "&", which form encoding would turn into %3D and %26, so equality with
// the recorded body shows that the caller's text is not encoded again.
TEST_F(AppServicesTest, PostSendsTheBodyAsGivenAsAForm) {
    const std::string body = "ignoreUids=101.202&tabType=ALL";
    auto text = Await(AppServices::PostStringAsync(Constants::Base_API() + Constants::Showbiz_API, body));
    EXPECT_EQ(Platform::Json::JsonValue::Parse(text).ValueType(), Platform::Json::JsonValueType::Array);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, ServiceDouble::ShowbizPath);
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
}

// The constant is passed without Base_API, so the scheme and host have to come from the base
// address.
TEST_F(AppServicesTest, ALeadingSlashResolvesAgainstTheHostRoot) {
    Await(AppServices::GetStringAsync(Constants::GameCategory_API));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].scheme, "https");
    EXPECT_EQ(requests[0].path, ServiceDouble::GameCategoryPath);
}

TEST_F(AppServicesTest, AnErrorStatusFailsWithoutText) {
    // The reply is scripted by path and has to be in place before the request goes out.
    server.SetReply(std::string(ServiceDouble::RegionListPath), ScriptedReply{404, "text/plain", "not here"});
    try {
        Await(AppServices::GetStringAsync(Constants::Country_API));
        FAIL() << "a 404 must fail the operation";
    } catch (const Platform::Net::HttpRequestException& e) {
        EXPECT_NE(std::string(e.what()).find("404"), std::string::npos) << e.what();
    }
}

// One reply and the text it must decode to; name becomes the suffix of the test's name.
struct BodyCase {
    const char* name;
    ScriptedReply reply;
    std::string expected;
};

class AppServicesBody : public TestSupport::AppDoubleTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(AppServicesBody, DecodesTheBodyByItsDeclaredCharset) {
    server.SetReply(std::string(ServiceDouble::RegionListPath), GetParam().reply);
    EXPECT_EQ(Await(AppServices::GetStringAsync(Constants::Country_API)), GetParam().expected);
}

// The replies are raw bytes and the expected texts are UTF-8. In Latin1 the single byte E9 must
// become C3 A9; in Gbk two pairs of bytes become two characters of three bytes each. Without a
// charset the bytes E2 9C 93 are kept as UTF-8. An empty body and a 204 both give an empty string,
// not an error.
INSTANTIATE_TEST_SUITE_P(
    Table, AppServicesBody,
    ::testing::Values(BodyCase{"Empty", {200, "application/json", ""}, ""}, BodyCase{"NoContent", {204, "", ""}, ""},
                      BodyCase{"Latin1", {200, "text/plain; charset=ISO-8859-1", "caf\xE9"}, "café"},
                      BodyCase{"Gbk", {200, "text/plain; charset=GBK", "\xC4\xE3\xBA\xC3"}, "你好"},
                      BodyCase{"Utf8WithoutCharset", {200, "application/json", "\"\xE2\x9C\x93\""}, "\"✓\""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
