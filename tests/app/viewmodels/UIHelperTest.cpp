/*
 * Covers two separate jobs of UIHelper: cutting the text between two markers, and setting the user
 * agent that platform requests carry by default. The cutting tests are plain calls fed from a
 * table, plus one test for start indexes outside the input. The user agent tests send requests to
 * the fixture's service double and read the header back from what it recorded. They all change one
 * default that outlives the fixture object, so it is reset after each test.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/common/UIHelper.h"
#include "platform/core/Exceptions.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkSettings.h"
#include "tests/app/viewmodels/ServiceFixture.h"

namespace ViewModelTests {
namespace {

using Quillora::Common::UIHelper;
using namespace std::chrono_literals;

struct CutCase {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique there and hold only letters, digits and underscores.
    std::string name;
    std::string input;
    std::string start;
    std::string end;
    int startIndex;
    // Chooses GetLastTxtBtwn, which finds the last start marker and pays no heed to startIndex: 7
    // with "[a] [b]" still gives "b".
    bool last;
    std::string expected;
};

class GetTxtBtwnTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(GetTxtBtwnTest, CutsBetweenTheMarkers) {
    const auto& c = GetParam();
    const auto cut = c.last ? UIHelper::GetLastTxtBtwn(c.input, c.start, c.end, c.startIndex)
                            : UIHelper::GetTxtBtwn(c.input, c.start, c.end, c.startIndex);
    EXPECT_EQ(cut, c.expected);
}

// A start index moves the search for the start marker, and the end marker is looked for only
// behind the one found. In "[a] [b]" index 1 skips the bracket at 0, so the one at 4 is found and
// the cut is "b". A missing start gives an empty text, a missing end gives the rest of the input.
INSTANTIATE_TEST_SUITE_P(
    Table, GetTxtBtwnTest,
    ::testing::Values(
        CutCase{"SpacesKept", "var CONFIG = { x:1 }", "var CONFIG = {", "}", 0, false, " x:1 "},
        CutCase{"NoStart", "var OTHER = {x:1}", "var CONFIG = {", "}", 0, false, ""},
        CutCase{"NoEndRunsToTheEnd", "a var CONFIG = {x:1", "var CONFIG = {", "}", 0, false, "x:1"},
        CutCase{"FirstFromZero", "[a] [b]", "[", "]", 0, false, "a"}, CutCase{"FirstFromOne", "[a] [b]", "[", "]", 1, false, "b"},
        CutCase{"Last", "[a] [b]", "[", "]", 0, true, "b"}, CutCase{"LastIgnoresStartIndex", "[a] [b]", "[", "]", 7, true, "b"},
        CutCase{"EmptyBetween", "x[]y", "[", "]", 0, false, ""},
        CutCase{"EndSearchedBehindTheStart", "]x[y]", "[", "]", 0, false, "y"},
        CutCase{"StartIndexAtTheEnd", "[a]", "[", "]", 3, false, ""},
        CutCase{"EmptyStartIsFoundAtTheStartIndex", "ab]c]", "", "]", 3, false, "c"},
        CutCase{"EmptyEndCutsNothing", "a[bc", "[", "", 0, false, ""},
        CutCase{"StartAtTheVeryEnd", "ab[", "[", "]", 0, false, ""},
        // Positions count UTF-16 code units: "é" is one, the emoji two.
        CutCase{"StartIndexAfterTwoByteLetter", "\xC3\xA9[a][b]", "[", "]", 1, false, "a"},
        CutCase{"StartIndexInsideTheNextCut", "\xC3\xA9[a][b]", "[", "]", 2, false, "b"},
        CutCase{"StartIndexAfterAnEmoji", "\xF0\x9F\x98\x80[a][b]", "[", "]", 2, false, "a"},
        CutCase{"StartIndexPastTheEmojisOpenBracket", "\xF0\x9F\x98\x80[a][b]", "[", "]", 3, false, "b"},
        CutCase{"MultiByteContentKept", "<\xE4\xB8\xAD\xF0\x9F\x98\x80>", "<", ">", 0, false, "\xE4\xB8\xAD\xF0\x9F\x98\x80"}),
    [](const auto& p) { return p.param.name; });

TEST(GetTxtBtwnRange, StartIndexOutsideTheInputFails) {
    // The input is three units long, so these are the nearest values outside the accepted range of
    // 0 to 3.
    for (const int index : {-1, 4}) {
        try {
            UIHelper::GetTxtBtwn("[a]", "[", "]", index);
            ADD_FAILURE() << "no error for " << index;
        } catch (const Platform::ArgumentOutOfRangeException& e) {
            EXPECT_EQ(e.ParamName(), "startIndex");
        }
    }
    // "é" is one unit: 2 is past the end of a two-unit text although it has three bytes.
    EXPECT_THROW(UIHelper::GetTxtBtwn("\xC3\xA9[", "[", "]", 3), Platform::ArgumentOutOfRangeException);
    // The text has two units, so 2 is its end, which is still a valid place to start. Nothing is
    // found there, but that is no error.
    EXPECT_NO_THROW(UIHelper::GetTxtBtwn("\xC3\xA9[", "[", "]", 2));
}

// The default user agent that the platform's own requests carry.
class DefaultUserAgentTest : public ServiceFixture {
protected:
    // Without this reset a value set here would go out with the requests of whichever test runs
    // next.
    void TearDown() override {
        Platform::Net::NetworkSettings::DefaultUserAgent(std::nullopt);
        ServiceFixture::TearDown();
    }

    // A request of the platform's client that sets no User-Agent of its own.
    static std::optional<std::string> SentUserAgent() {
        // Earlier requests are dropped so that the last one recorded can only come from this call.
        Double().ClearRequests();
        Platform::Net::HttpClient client;
        auto task = client.GetAsync(ServiceDouble::Server::RoomPageAddress("ua"));
        EXPECT_TRUE(task.WaitFor(30s));
        const auto sent = Double().Requests();
        // A request that never arrived gives a marker text, which keeps it apart from a request
        // that arrived without the header, for which the optional is empty.
        return sent.empty() ? std::optional<std::string>("<no request>") : sent.back().Header("User-Agent");
    }
};

TEST_F(DefaultUserAgentTest, PlatformRequestsWithoutTheirOwnCarryIt) {
    Double();  // the configuration is in place
    // Read before anything is set, so that the last check can compare with the platform's own
    // value after the reset.
    const auto platformDefault = SentUserAgent();
    ASSERT_TRUE(platformDefault);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(platformDefault->rfind("Quillora/", 0), 0u) << *platformDefault;
    EXPECT_GT(platformDefault->size(), std::string("Quillora/").size());
    UIHelper::SetDefaultUserAgent("QuilloraTest/1.0 (Linux)");
    EXPECT_EQ(SentUserAgent(), "QuilloraTest/1.0 (Linux)");
    Platform::Net::NetworkSettings::DefaultUserAgent(std::nullopt);
    EXPECT_EQ(SentUserAgent(), platformDefault);
}

TEST_F(DefaultUserAgentTest, TheApplicationClientKeepsItsOwnHeader) {
    // Set before the client is created and sends, so the default has its chance to replace the
    // client's own header.
    UIHelper::SetDefaultUserAgent("QuilloraTest/1.0");
    Create();
    Settle();
    const auto sent = RequestsTo(ServiceDouble::ShowbizPath);
    ASSERT_EQ(sent.size(), 1u);
    const auto agent = sent[0].Header("User-Agent");
    ASSERT_TRUE(agent);
    EXPECT_NE(*agent, "QuilloraTest/1.0");
    EXPECT_EQ(agent->rfind("Mozilla/5.0", 0), 0u);
}

TEST_F(DefaultUserAgentTest, CharactersOutsideTheEightBitSetBecomeQuestionMarks) {
    UIHelper::SetDefaultUserAgent("Q/1 (\xC3\xBC \xE4\xB8\xAD \xF0\x9F\x98\x80)");
    // U+00FC fits in one byte and is sent as FC. The Chinese character gives one question mark and
    // the emoji two, one for each UTF-16 unit. The backslash keeps the two marks and the bracket
    // from being read as a trigraph.
    EXPECT_EQ(SentUserAgent(), "Q/1 (\xFC ? ?\?)");
}

TEST_F(DefaultUserAgentTest, AnInvalidValueKeepsThePreviousOne) {
    UIHelper::SetDefaultUserAgent("Good/1.0");
    // The helper does not report a refused value: neither this line break nor the empty text below
    // throws, and the earlier agent stays in force. The setting underneath does throw, as the last
    // check shows.
    UIHelper::SetDefaultUserAgent("Bad/1.0\r\nX-Injected: 1");
    UIHelper::SetDefaultUserAgent("");
    EXPECT_EQ(SentUserAgent(), "Good/1.0");
    EXPECT_THROW(Platform::Net::NetworkSettings::DefaultUserAgent("a\nb"), Platform::FormatException);
}

}  // namespace
}  // namespace ViewModelTests
