/*
 * Checks how a form-encoded query is split into decoded name and value pairs that keep their
 * order. The table walks the decoder and compares the entries and their count; the other tests
 * cover lookup by name, access by index and broken escapes.
 */
#include "platform/web/WwwFormUrlDecoder.h"

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"

using Platform::Foundation::WwwFormUrlDecoder;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The expected entries are a list and not a map, because repeated names and their order must be
// kept.
struct DecodeCase {
    std::string query;
    Entries expected;
};

class WwwFormUrlDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(WwwFormUrlDecoderTest, SplitsAndDecodesInOrder) {
    const WwwFormUrlDecoder decoder(GetParam().query);
    Entries actual;
    for (const auto& entry : decoder) actual.emplace_back(entry.Name(), entry.Value());
    EXPECT_EQ(actual, GetParam().expected);
    EXPECT_EQ(decoder.Size(), GetParam().expected.size());
}

// Splitting comes before decoding: "c=%26%3d%C3%A9" stays one pair with the value "&=é". An empty
// piece between or after "&" is dropped, but "=v" keeps an empty name and "flag" gets an empty
// value. A "+" means a space, so a real plus arrives as %2B.
INSTANTIATE_TEST_SUITE_P(Table, WwwFormUrlDecoderTest,
                         ::testing::Values(DecodeCase{"", {}}, DecodeCase{"?", {}},
                                           DecodeCase{"?a=1&b=2", {{"a", "1"}, {"b", "2"}}},
                                           DecodeCase{"a=1&b=2", {{"a", "1"}, {"b", "2"}}},  // the "?" is optional
                                           DecodeCase{"b=2&a=1&b=3", {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
                                           DecodeCase{"a=x+y&c=%26%3d%C3%A9", {{"a", "x y"}, {"c", "&=é"}}},
                                           DecodeCase{"flag&=v&e=", {{"flag", ""}, {"", "v"}, {"e", ""}}},
                                           DecodeCase{"a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
                                           DecodeCase{"a=b=c", {{"a", "b=c"}}},           // only the first "=" splits
                                           DecodeCase{"a=%FF", {{"a", "\xEF\xBF\xBD"}}},  // not UTF-8
                                           DecodeCase{"%2B=%2b", {{"+", "+"}}}));

TEST(WwwFormUrlDecoderEdgeTest, GetFirstValueByNameTakesTheFirstAndFailsForAMissingName) {
    const WwwFormUrlDecoder decoder("?b=2&a=1&b=3&B=4");
    EXPECT_EQ(decoder.GetFirstValueByName("b"), "2");
    // Names are case-sensitive: "B" skips the two "b" entries and finds the last one.
    EXPECT_EQ(decoder.GetFirstValueByName("B"), "4");
    EXPECT_THROW(decoder.GetFirstValueByName("c"), Platform::ArgumentException);
    EXPECT_THROW(decoder.GetFirstValueByName(""), Platform::ArgumentException);
    EXPECT_EQ(decoder.GetAt(1).Name(), "a");
    // The query has four entries, so the valid indexes are 0 to 3 and 4 is the first one past the
    // end.
    EXPECT_THROW(decoder.GetAt(4), Platform::ArgumentOutOfRangeException);
}

TEST(WwwFormUrlDecoderEdgeTest, RejectsABrokenEscape) {
    // No digit, one digit, a digit that is not hex, a bad escape in a name, and one in a later
    // pair after a good one.
    for (const char* query : {"a=%", "a=%4", "a=%G1", "%zz=1", "a=1&b=%2"}) {
        // The constructor itself throws, so a broken query never yields a decoder with only some
        // of its entries.
        EXPECT_THROW(WwwFormUrlDecoder{query}, Platform::ArgumentException) << query;
    }
}

}  // namespace
