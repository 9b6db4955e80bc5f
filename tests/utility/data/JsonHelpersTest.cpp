/*
 * Fixes the exact text that JsonMaker produces and what JsonParser returns for each kind of
 * member. JsonMaker works by plain concatenation: MakeJsonObj gives one `"name":value` fragment
 * without braces, and MakeJsonString joins fragments with commas and adds the braces. The
 * JsonParser tests read one shared document, `sample`, and expect a default instead of an
 * exception when a member is absent or of an unsuitable kind. Two tests switch the process-wide
 * numeric locale and have to put it back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/JsonValue.h"
#include "utility/data/JsonMaker.h"
#include "utility/data/JsonParser.h"

using Halvo::Utils::Data::Json::JsonMaker;
using Halvo::Utils::Data::Json::JsonParser;
using Platform::Json::JsonArray;
using Platform::Json::JsonValue;

TEST(JsonMakerTest, MembersByValueKind) {
    // A string literal converts to bool more readily than to std::string, so this also checks that
    // the value is taken as text and not written as `true`.
    EXPECT_EQ(JsonMaker::MakeJsonObj("a", "b"), R"("a":"b")");
    // The third argument puts a backslash before each quote the maker adds, so the fragment can
    // sit inside another JSON string. With two arguments, as in the `ok` line below, a bool is the
    // value itself.
    EXPECT_EQ(JsonMaker::MakeJsonObj("a", "b", true), R"(\"a\":\"b\")");
    EXPECT_EQ(JsonMaker::MakeJsonObj("a", std::string("b")), R"("a":"b")");
    EXPECT_EQ(JsonMaker::MakeJsonObj("ok", true), R"("ok":true)");
    EXPECT_EQ(JsonMaker::MakeJsonObj("ok", false, true), R"(\"ok\":false)");
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    EXPECT_EQ(JsonMaker::MakeJsonObj("n", -2147483647 - 1), R"("n":-2147483648)");
    EXPECT_EQ(JsonMaker::MakeJsonObj("n", 2.5), R"("n":2.5)");
    EXPECT_EQ(JsonMaker::MakeJsonObj("n", 1e20, true), R"(\"n\":1E+20)");
    JsonArray array;
    array.Append(JsonValue::CreateStringValue("x"));
    // A number made from a literal keeps its spelling, trailing zero included, when the array is
    // written out.
    array.Append(JsonValue::CreateNumberFromLiteral("1.50"));
    EXPECT_EQ(JsonMaker::MakeJsonObj("list", array), R"("list":["x",1.50])");
    EXPECT_EQ(JsonMaker::MakeJsonObj("list", JsonArray(), true), R"(\"list\":[])");
}

TEST(JsonMakerTest, NothingIsEscaped) {
    // The quote in the name and the backslash and quote in the value come out unchanged, so
    // callers must pass text that is already fit for JSON.
    EXPECT_EQ(JsonMaker::MakeJsonObj("q\"", "back\\slash\""), "\"q\"\":\"back\\slash\"\"");
    EXPECT_EQ(JsonMaker::MakeJsonObj("", ""), R"("":"")");
}

TEST(JsonMakerTest, DoublesFollowTheProcessLocale) {
    // Copied into a string because the next setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    const std::string member = JsonMaker::MakeJsonObj("n", 2.5);
    // Restored before the comparison; `member` was already formatted under the German locale.
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(member, R"("n":2,5)");
}

TEST(JsonMakerTest, MakeJsonStringJoinsTheFragments) {
    EXPECT_EQ(JsonMaker::MakeJsonString({}), "{}");
    EXPECT_EQ(JsonMaker::MakeJsonString({R"("a":1)"}), R"({"a":1})");
    // The empty third fragment is joined like the others, which leaves a comma before the closing
    // brace.
    const std::vector<std::string> parts{JsonMaker::MakeJsonObj("a", "b"), JsonMaker::MakeJsonObj("ok", true), ""};
    EXPECT_EQ(JsonMaker::MakeJsonString(parts), R"({"a":"b","ok":true,})");
    // A list of well-formed members makes an object that the platform reads back.
    const auto object = JsonValue::Parse(JsonMaker::MakeJsonString({parts[0], parts[1]})).GetObject();
    EXPECT_EQ(object.GetNamedString("a"), "b");
    EXPECT_TRUE(object.GetNamedBoolean("ok"));
}

namespace {

const JsonValue sample = JsonValue::Parse(
    R"({"text":"t","number":1.50,"negative":-0.25,"yes":true,"no":false,"nothing":null,"list":[1,2],"object":{"k":"v"}})");

}  // namespace

// One row states what every getter returns for the same member. The defaults passed in the test
// are chosen to stand out: `sample` holds neither the text "d" nor the number -1.
struct GetterCase {
    std::string member;
    std::optional<std::string> text;  // GetStringFromJsonObj with the default "d"
    double number;                    // GetNumberFromJsonObj with the default -1
    bool boolean;                     // GetBooleanFromJsonObj with the default true
    bool isArray;
    bool isObject;
};

class JsonParserTest : public ::testing::TestWithParam<GetterCase> {};

TEST_P(JsonParserTest, ReadsTheMemberOrYieldsTheDefault) {
    const auto& c = GetParam();
    EXPECT_EQ(JsonParser::GetStringFromJsonObj(sample, c.member, "d"), c.text);
    EXPECT_EQ(JsonParser::GetNumberFromJsonObj(sample, c.member, -1), c.number);
    const auto nullable = JsonParser::GetNullableNumberFromJsonObj(sample, c.member);
    // -1 marks a member that gives no number, and the nullable getter, called without a default,
    // must then return nullopt.
    EXPECT_EQ(nullable, c.number == -1 ? std::nullopt : std::optional<double>(c.number));
    // With true as the default, a false result can only have been read from the document, as for
    // the member `no`.
    EXPECT_EQ(JsonParser::GetBooleanFromJsonObj(sample, c.member, true), c.boolean);
    EXPECT_EQ(JsonParser::GetJsonArrayFromJsonObj(sample, c.member).has_value(), c.isArray);
    EXPECT_EQ(JsonParser::GetJsonObjFromJsonObj(sample, c.member).has_value(), c.isObject);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonParserTest,
    ::testing::Values(GetterCase{"text", "t", -1, true, false, false},
                      GetterCase{"number", "1.5", 1.5, true, false, false},  // the general text, not the literal
                      GetterCase{"negative", "-0.25", -0.25, true, false, false},
                      GetterCase{"yes", "true", -1, true, false, false}, GetterCase{"no", "false", -1, false, false, false},
                      GetterCase{"nothing", "d", -1, true, false, false}, GetterCase{"list", "d", -1, true, true, false},
                      GetterCase{"object", "d", -1, true, false, true}, GetterCase{"absent", "d", -1, true, false, false},
                      GetterCase{"TEXT", "d", -1, true, false, false}));  // names match exactly

TEST(JsonParserGuardTest, DefaultsWithoutOneAndValuesThatAreNoObject) {
    // `nothing` is present but null, and it gives the default just as an absent member does.
    EXPECT_EQ(JsonParser::GetStringFromJsonObj(sample, "nothing"), std::nullopt);
    EXPECT_EQ(JsonParser::GetNumberFromJsonObj(sample, "text"), 0);
    EXPECT_FALSE(JsonParser::GetBooleanFromJsonObj(sample, "absent"));
    // A null value, an array, and a string whose characters happen to spell an object; the string
    // must not be parsed.
    for (const JsonValue& notObject : {JsonValue(), JsonValue::Parse("[1]"), JsonValue::CreateStringValue("{}")}) {
        EXPECT_EQ(JsonParser::GetStringFromJsonObj(notObject, "text", "d"), "d");
        EXPECT_EQ(JsonParser::GetNullableNumberFromJsonObj(notObject, "number", 7.0), 7.0);
        EXPECT_FALSE(JsonParser::GetJsonObjFromJsonObj(notObject, "object"));
    }
    // The array and object come back as the same nodes, so changes through them show in the source.
    auto list = JsonParser::GetJsonArrayFromJsonObj(sample, "list");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Size(), 2u);
    EXPECT_EQ(JsonParser::GetJsonObjFromJsonObj(sample, "object")->GetNamedString("k"), "v");
}

TEST(JsonParserGuardTest, NumberTextsFollowTheProcessLocale) {
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    // The number becomes text here, while the German locale is in force, so the comparison can
    // wait until the old one is back.
    const auto text = JsonParser::GetStringFromJsonObj(sample, "negative");
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(text, "-0,25");
}
