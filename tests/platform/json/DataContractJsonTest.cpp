/*
 * Checks a typed JSON serializer that takes strict syntax and matches member names exactly. One
 * small record supplies the member types, and a single constant serializer is shared by the tests.
 * The table tests read a text with one member, write the whole record back and compare that
 * member's text, so reading and writing are tested together. Text the serializer cannot take must
 * end in a reader exception, not in a default value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/DataContractJsonSerializer.h"

using namespace Platform::Json;

namespace {

// Plain members refuse null, while the optional ones take it as "no value". The label starts as
// "unset" so that a missing key, which leaves it alone, can be told from a null, which clears it.
struct Measure {
    double ratio{};
    std::optional<double> maybeRatio;
    std::int64_t big{};
    std::optional<std::int64_t> maybeBig;
    std::optional<std::vector<std::optional<std::string>>> tags;
    std::optional<std::string> label = "unset";
};
QUILLORA_MEMBERS(Measure, ratio, maybeRatio, big, maybeBig, tags, label)

using MeasurePtr = std::shared_ptr<Measure>;

const DataContractJsonSerializer<MeasurePtr> serializer;

}  // namespace

struct NumberMemberCase {
    std::string member;
    // Raw JSON text: a string value brings its own quotes, so 1.5 and "1.5" are different cases.
    std::string value;
    std::optional<std::string> expected;  // the member written back; nullopt: reading fails
};

class NumberMemberTest : public ::testing::TestWithParam<NumberMemberCase> {};

TEST_P(NumberMemberTest, ReadsAndWritesBack) {
    const auto& c = GetParam();
    // For "ratio" and 1.50 this builds {"ratio":1.50}.
    const std::string text = "{\"" + c.member + "\":" + c.value + "}";
    if (!c.expected) {
        EXPECT_THROW(serializer.ReadObject(text), JsonReaderException) << text;
        return;
    }
    const auto measure = serializer.ReadObject(text);
    ASSERT_TRUE(measure);
    // The written record is parsed again to pick out one member. JsonValue keeps number literals
    // as written, so the comparison sees the serializer's own text: 1.50 goes in and 1.5 comes
    // out, because the value passed through a double.
    EXPECT_EQ(JsonValue::Parse(serializer.WriteObject(measure)).GetObject().Lookup(c.member).Stringify(), *c.expected) << text;
}

// JSON has no literal for infinity or NaN, so these travel as strings, and those names are
// accepted where a quoted number such as "1.5" is not. Comparing text also gets round NaN being
// unequal to itself.
INSTANTIATE_TEST_SUITE_P(
    Double, NumberMemberTest,
    ::testing::Values(NumberMemberCase{"ratio", "0.1", "0.1"}, NumberMemberCase{"ratio", "1.50", "1.5"},
                      NumberMemberCase{"ratio", "-2.5e-300", "-2.5e-300"},
                      NumberMemberCase{"ratio", "1e400", R"("Infinity")"},  // beyond the range of a double
                      NumberMemberCase{"ratio", R"("NaN")", R"("NaN")"},
                      NumberMemberCase{"ratio", R"("-Infinity")", R"("-Infinity")"},
                      NumberMemberCase{"ratio", R"("1.5")", std::nullopt}, NumberMemberCase{"ratio", "null", std::nullopt},
                      NumberMemberCase{"ratio", "true", std::nullopt}, NumberMemberCase{"maybeRatio", "null", "null"},
                      NumberMemberCase{"maybeRatio", "3", "3"}, NumberMemberCase{"maybeRatio", "[]", std::nullopt}));

// The extremes of 64 bits must survive digit for digit, which a detour through a double would
// spoil above 2^53. One past the maximum fails instead of wrapping. A quoted integer is read and
// written back bare; 1.0 and 1e3 are refused for their form, though their values are whole.
INSTANTIATE_TEST_SUITE_P(Int64, NumberMemberTest,
                         ::testing::Values(NumberMemberCase{"big", "9223372036854775807", "9223372036854775807"},
                                           NumberMemberCase{"big", "-9223372036854775808", "-9223372036854775808"},
                                           NumberMemberCase{"big", R"("4294967296")", "4294967296"},
                                           NumberMemberCase{"big", "9223372036854775808", std::nullopt},
                                           NumberMemberCase{"big", "1.0", std::nullopt},
                                           NumberMemberCase{"big", "null", std::nullopt},
                                           NumberMemberCase{"maybeBig", "null", "null"}, NumberMemberCase{"maybeBig", "-1", "-1"},
                                           NumberMemberCase{"maybeBig", "1e3", std::nullopt}));

// An empty list and null stay distinct, and null may stand for an element. An object as an element
// fails the whole read.
INSTANTIATE_TEST_SUITE_P(TextList, NumberMemberTest,
                         ::testing::Values(NumberMemberCase{"tags", R"(["a",null,"é\n"])", R"(["a",null,"é\n"])"},
                                           NumberMemberCase{"tags", "[]", "[]"}, NumberMemberCase{"tags", "null", "null"},
                                           NumberMemberCase{"tags", "[{}]", std::nullopt}));

TEST(DataContractJsonTest, RoundTripKeepsEveryValueExactly) {
    auto measure = std::make_shared<Measure>();
    // The sum is 0.30000000000000004, so a writer that rounded to fewer digits would give back
    // 0.3, another double.
    measure->ratio = 0.1 + 0.2;  // not a short decimal: only the shortest exact text reads back the same
    measure->maybeRatio = -0.0;
    measure->big = std::numeric_limits<std::int64_t>::min();
    measure->tags = std::vector<std::optional<std::string>>{"x\"y", std::nullopt, ""};
    measure->label = std::nullopt;
    const auto back = serializer.ReadObject(serializer.WriteObject(measure));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ratio, measure->ratio);
    ASSERT_TRUE(back->maybeRatio);
    // -0.0 equals 0.0, so a comparison would miss a lost sign; signbit sees it.
    EXPECT_TRUE(std::signbit(*back->maybeRatio));
    EXPECT_EQ(back->big, measure->big);
    EXPECT_FALSE(back->maybeBig);
    // The list holds a quote to escape, a missing element and an empty string; the last two must
    // not be merged.
    EXPECT_EQ(back->tags, measure->tags);
    EXPECT_EQ(back->label, std::nullopt);  // written as null, so the initial "unset" does not come back
}

// "Ratio" and "RATIO" are unknown keys, so ratio stays 0. The object under "extra" is skipped
// whole, and its inner label does not reach the record's own.
TEST(DataContractJsonTest, NamesMatchExactlyAndMissingMembersKeepTheirInitialValue) {
    const auto measure = serializer.ReadObject(R"({"Ratio":2,"RATIO":3,"big":4,"extra":{"label":"no"}})");
    ASSERT_TRUE(measure);
    EXPECT_EQ(measure->ratio, 0);
    EXPECT_EQ(measure->big, 4);
    EXPECT_EQ(measure->label, "unset");
}

// Unquoted keys, single quotes, a trailing comma and comments are all refused, although JsonReader
// takes them by default. Space around the value is fine.
TEST(DataContractJsonTest, TakesStrictJsonOnly) {
    EXPECT_THROW(serializer.ReadObject("{big:1}"), JsonReaderException);
    EXPECT_THROW(serializer.ReadObject(R"({"label":'a'})"), JsonReaderException);
    EXPECT_THROW(serializer.ReadObject(R"({"big":1,})"), JsonReaderException);
    EXPECT_THROW(serializer.ReadObject(R"({"big":1} // note)"), JsonReaderException);
    EXPECT_NO_THROW(serializer.ReadObject(R"( {"big":1} )"));
}

TEST(DataContractJsonTest, PlainValuesAndListsAtTheTop) {
    EXPECT_EQ(DataContractJsonSerializer<std::int32_t>().ReadObject("42"), 42);
    EXPECT_EQ(DataContractJsonSerializer<double>().WriteObject(2.5), "2.5");
    EXPECT_EQ(DataContractJsonSerializer<bool>().ReadObject("true"), true);
    // The serializer also works without a record at the top. A null element becomes a null pointer
    // and keeps its place, so the list still has two entries.
    const auto list = DataContractJsonSerializer<std::optional<std::vector<MeasurePtr>>>().ReadObject(R"([{"big":1},null])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0]->big, 1);
    EXPECT_EQ((*list)[1], nullptr);
}
