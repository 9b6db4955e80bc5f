/*
 * Tests reading one query parameter from a URI and adding or replacing parameters in it. The
 * lookup first searches for the name as plain text and only then decodes the query, so a missing
 * name gives null but a name found elsewhere in the URI gives an error. The update decodes the
 * existing pairs, encodes the new one and joins them again, and the tables fix the visible effects
 * of that difference.
 */
#include "utility/network/UriHelper.h"

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"

using Halvo::Utils::Network::UriHelper;
using Platform::Net::Uri;

namespace {

struct GetCase {
    std::string uri;
    std::string name;
    // nullopt means the parameter is absent; an empty string means it is there without a value, as
    // in "?a=".
    std::optional<std::string> expected;
};

class GetQueryParameterTest : public ::testing::TestWithParam<GetCase> {};

TEST_P(GetQueryParameterTest, YieldsTheFirstValueOrNull) {
    EXPECT_EQ(UriHelper::GetQueryParameter(Uri(GetParam().uri), GetParam().name), GetParam().expected);
}

// The query is split before it is decoded: in "q=x+y%26z" the %26 does not end the pair, and the
// value reads "x y&z".
INSTANTIATE_TEST_SUITE_P(
    Table, GetQueryParameterTest,
    ::testing::Values(GetCase{"http://h.test/p", "a", std::nullopt}, GetCase{"http://h.test/p?", "a", std::nullopt},
                      GetCase{"http://h.test/p?a=1&b=2", "b", "2"}, GetCase{"http://h.test/p?a=1&b=2", "c", std::nullopt},
                      GetCase{"http://h.test/p?b=1&b=2", "b", "1"}, GetCase{"http://h.test/p?q=x+y%26z", "q", "x y&z"},
                      GetCase{"http://h.test/p?a=", "a", ""}));

TEST(GetQueryParameterEdgeTest, ANameFoundOnlyOutsideTheParametersIsTheDecodersError) {
    // "host" occurs in the host name, so the text test passes and the decoder has no such parameter.
    EXPECT_THROW(UriHelper::GetQueryParameter(Uri("http://myhost.test/p?a=1"), "host"), Platform::ArgumentException);
    EXPECT_THROW(UriHelper::GetQueryParameter(Uri("http://h.test/path?a=1"), "path"), Platform::ArgumentException);
    EXPECT_THROW(UriHelper::GetQueryParameter(Uri("http://h.test/p?a=bee"), "bee"), Platform::ArgumentException);
}

struct AddCase {
    std::string uri;
    std::string name;
    std::optional<std::string> value;
    std::string expectedQuery;
};

class AddOrUpdateQueryTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddOrUpdateQueryTest, AddsOrReplacesThePair) {
    const auto& c = GetParam();
    const Uri result = UriHelper::AddOrUpdateQuery(Uri(c.uri), c.name, c.value);
    EXPECT_EQ(result.Query(), c.expectedQuery);
    // The path must come through the rebuilding unchanged.
    EXPECT_EQ(result.AbsolutePath(), Uri(c.uri).AbsolutePath());
}

// A new name is encoded before it is compared with the decoded old ones: "a b" becomes "a+b", does
// not equal the stored "a b", and is appended as a second pair.
INSTANTIATE_TEST_SUITE_P(
    Table, AddOrUpdateQueryTest,
    ::testing::Values(AddCase{"http://h.test/p", "a", "x y", "?a=x+y"}, AddCase{"http://h.test/p?", "a", "1", "?a=1"},
                      AddCase{"http://h.test/p?a=1&b=2", "a", "9", "?a=9&b=2"},  // position kept
                      AddCase{"http://h.test/p?a=1&b=2", "c", "3", "?a=1&b=2&c=3"},
                      AddCase{"http://h.test/p?a=1&a=2", "a", "3", "?a=3&a=2"},    // only the first
                      AddCase{"http://h.test/p?a=x%26y", "b", "1", "?a=x&y&b=1"},  // old pairs go back decoded
                      AddCase{"http://h.test/p", "a", "é", "?a=%C3%A9"},
                      AddCase{"http://h.test/p", "a", "-_.!*()~'", "?a=-_.!*()%7E%27"},
                      AddCase{"http://h.test/p", "a", std::nullopt, "?a="},
                      AddCase{"http://h.test/p?a+b=1", "a b", "2", "?a%20b=1&a+b=2"},  // an encoded name never matches
                      AddCase{"http://h.test/p?k=a+b", "z", "1", "?k=a%20b&z=1"},      // a decoded space cannot stand in a URI
                      // Nor can a decoded "%" or a byte of 0x80 and above.
                      AddCase{"http://h.test/p?a=100%25", "b", "1", "?a=100%25&b=1"},
                      AddCase{"http://h.test/p?a=%C3%A9", "b", "1", "?a=%C3%A9&b=1"}));

TEST(AddOrUpdateQueryEdgeTest, ItsOwnResultReadsBack) {
    // Gives "?a=100%25&e=%C3%A9&b=1". If the "%" went back bare, the second update could not
    // decode "100%".
    const Uri first = UriHelper::AddOrUpdateQuery(Uri("http://h.test/p?a=100%25&e=%C3%A9"), "b", std::optional<std::string>("1"));
    const Uri again = UriHelper::AddOrUpdateQuery(first, "c", std::optional<std::string>("2"));
    EXPECT_EQ(Uri(again.ToString()).ToString(), again.ToString());
    EXPECT_EQ(UriHelper::GetQueryParameter(again, "a"), "100%");
    EXPECT_EQ(UriHelper::GetQueryParameter(again, "e"), "\xC3\xA9");
    EXPECT_EQ(UriHelper::GetQueryParameter(again, "c"), "2");
}

TEST(AddOrUpdateQueryEdgeTest, KeepsTheRestOfTheUriAndAppliesPairsInOrder) {
    const Uri result = UriHelper::AddOrUpdateQuery(Uri("https://h.test:8443/p?a=1#frag"), "b", std::optional<std::string>("2"));
    EXPECT_EQ(result.ToString(), "https://h.test:8443/p?a=1&b=2#frag");

    // Applied in turn: b=2 is appended, a becomes 3 in place, then b=4 replaces the b just added.
    const Uri many = UriHelper::AddOrUpdateQuery(Uri("http://h.test/p?a=1"), {{"b", "2"}, {"a", "3"}, {"b", "4"}});
    EXPECT_EQ(many.Query(), "?a=3&b=4");
    const Uri none =
        UriHelper::AddOrUpdateQuery(Uri("http://h.test/p?x=%41"), std::vector<std::pair<std::string, std::string>>{});
    // With no pairs the query is left as written; otherwise %41 would come back as "A".
    EXPECT_EQ(none.ToString(), "http://h.test/p?x=%41");

    // %G is no valid escape, so decoding the old pairs fails.
    EXPECT_THROW(UriHelper::AddOrUpdateQuery(Uri("http://h.test/p?a=%G"), "b", std::optional<std::string>("1")),
                 Platform::ArgumentException);
}

}  // namespace
