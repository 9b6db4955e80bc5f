/*
 * Checks the forgiving typed deserializer and its writer on a record that can contain itself. The
 * conversion tables feed one member at a time through reading and writing and compare the
 * resulting JSON text. Other tests cover missing, repeated and unknown keys, shapes at the top
 * level, loose syntax and nesting depth. Unlike the data contract serializer, this one ignores
 * ASCII case in keys and converts between some kinds, such as number to text; what it cannot
 * convert throws and yields no partial result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/JsonSerializer.h"

using namespace Platform::Json;

namespace {

// One member of every supported kind.
struct Sample {
    std::optional<std::string> text;
    // A plain integer has no way to say "none", so null is an error here but valid for the
    // optional one below.
    std::int32_t integer{};
    bool flag{};
    std::optional<std::int32_t> maybe;
    // Holds whatever JSON value was given, without conversion, so number literals keep their form.
    std::optional<JsonValue> any;
    // The pointer lets the record contain its own type and gives null a meaning; nested records
    // make the depth tests possible.
    std::shared_ptr<Sample> child;
    // Three cases stay apart: no list, an empty list, and a list whose elements may be null
    // pointers.
    std::optional<std::vector<std::shared_ptr<Sample>>> list;
};
// The order of names here is the order in which the members are written, which the last test
// compares as text.
QUILLORA_MEMBERS(Sample, text, integer, flag, maybe, any, child, list)

using SamplePtr = std::shared_ptr<Sample>;
using SampleList = std::optional<std::vector<SamplePtr>>;

// The decoded member, written back as JSON, as the member list's writer gives it.
std::string MemberText(const SamplePtr& sample, const std::string& member) {
    // The whole record is written and parsed again to cut out one member. Parsing keeps number
    // literals, so the text is the writer's own.
    return JsonValue::Parse(SerializeObject(sample)).GetObject().Lookup(member).Stringify();
}

}  // namespace

struct ConversionCase {
    std::string member;
    // A string value includes its quotes, which is how 17 and "17" become separate cases.
    std::string value;                    // JSON text of the value
    std::optional<std::string> expected;  // the member written back; nullopt: the decoding fails
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// For "integer" and "+5" in quotes, the text {"integer":"+5"} is read as 5 and written back as 5.
TEST_P(ConversionTest, ConvertsByMemberType) {
    const auto& c = GetParam();
    const std::string text = "{\"" + c.member + "\":" + c.value + "}";
    if (!c.expected) {
        EXPECT_THROW(DeserializeObject<SamplePtr>(text), JsonReaderException) << text;
        return;
    }
    const auto sample = DeserializeObject<SamplePtr>(text);
    ASSERT_TRUE(sample);
    EXPECT_EQ(MemberText(sample, c.member), *c.expected) << text;
}

// A number or boolean becomes text just as it was spelled, so twenty digits or 1E+3 lose nothing.
// Null stays null and does not become the word. Objects and arrays have no text form here and
// fail.
INSTANTIATE_TEST_SUITE_P(
    Text, ConversionTest,
    ::testing::Values(ConversionCase{"text", R"("a\"b")", R"("a\"b")"},
                      ConversionCase{"text", "1.50", R"("1.50")"},  // the literal as written, not a reformatted number
                      ConversionCase{"text", "-0", R"("-0")"},
                      ConversionCase{"text", "12345678901234567890", R"("12345678901234567890")"},
                      ConversionCase{"text", "1E+3", R"("1E+3")"}, ConversionCase{"text", "true", R"("true")"},
                      ConversionCase{"text", "false", R"("false")"}, ConversionCase{"text", "null", "null"},
                      ConversionCase{"text", "{}", std::nullopt}, ConversionCase{"text", "[\"a\"]", std::nullopt}));

// Both 32-bit limits pass, and one step beyond either fails instead of wrapping, quoted or not.
// Inside quotes a single plus sign is allowed, though a bare +5 is not valid JSON. 1.0 and 1e2
// fail because the spelling must be that of an integer, even when the value is whole.
INSTANTIATE_TEST_SUITE_P(
    Integer, ConversionTest,
    ::testing::Values(ConversionCase{"integer", "42", "42"}, ConversionCase{"integer", "-2147483648", "-2147483648"},
                      ConversionCase{"integer", "2147483647", "2147483647"}, ConversionCase{"integer", R"("17")", "17"},
                      ConversionCase{"integer", R"("+5")", "5"}, ConversionCase{"integer", R"("-5")", "-5"},
                      ConversionCase{"integer", "2147483648", std::nullopt},
                      ConversionCase{"integer", "-2147483649", std::nullopt},
                      ConversionCase{"integer", R"("2147483648")", std::nullopt}, ConversionCase{"integer", "1.0", std::nullopt},
                      ConversionCase{"integer", "1e2", std::nullopt}, ConversionCase{"integer", R"("1.5")", std::nullopt},
                      ConversionCase{"integer", R"("12abc")", std::nullopt}, ConversionCase{"integer", R"("+-5")", std::nullopt},
                      ConversionCase{"integer", R"("")", std::nullopt}, ConversionCase{"integer", "null", std::nullopt},
                      ConversionCase{"integer", "true", std::nullopt}, ConversionCase{"integer", "[]", std::nullopt}));

// Booleans are not converted from anything: 1 and the string "true" fail, although a text member
// does accept a bare true.
INSTANTIATE_TEST_SUITE_P(Boolean, ConversionTest,
                         ::testing::Values(ConversionCase{"flag", "true", "true"}, ConversionCase{"flag", "false", "false"},
                                           ConversionCase{"flag", "null", std::nullopt},
                                           ConversionCase{"flag", "1", std::nullopt},
                                           ConversionCase{"flag", R"("true")", std::nullopt}));

// Null is allowed; any other value follows the rules of the plain integer, including the quoted
// form.
INSTANTIATE_TEST_SUITE_P(OptionalInteger, ConversionTest,
                         ::testing::Values(ConversionCase{"maybe", "null", "null"}, ConversionCase{"maybe", "7", "7"},
                                           ConversionCase{"maybe", R"("8")", "8"}, ConversionCase{"maybe", "1.5", std::nullopt},
                                           ConversionCase{"maybe", "{}", std::nullopt}));

// Values come back unchanged at any depth shown, with 1.50 keeping its zero and -1e-7 its
// exponent.
INSTANTIATE_TEST_SUITE_P(Untyped, ConversionTest,
                         ::testing::Values(ConversionCase{"any", R"({"x":[1,{"y":null}],"z":"é"})",
                                                          R"({"x":[1,{"y":null}],"z":"é"})"},
                                           ConversionCase{"any", "[true,1.50]", "[true,1.50]"},
                                           ConversionCase{"any", R"("s")", R"("s")"}, ConversionCase{"any", "-1e-7", "-1e-7"},
                                           ConversionCase{"any", "false", "false"}, ConversionCase{"any", "null", "null"}));

// Null stands for no record or no list, and [null] is a list with one empty place. A value of
// another kind is never wrapped or converted: [1] fails because the element is neither a record
// nor null.
INSTANTIATE_TEST_SUITE_P(RecordAndList, ConversionTest,
                         ::testing::Values(ConversionCase{"child", "null", "null"}, ConversionCase{"child", "[]", std::nullopt},
                                           ConversionCase{"child", R"("x")", std::nullopt},
                                           ConversionCase{"child", "1", std::nullopt}, ConversionCase{"list", "null", "null"},
                                           ConversionCase{"list", "[]", "[]"}, ConversionCase{"list", "[null]", "[null]"},
                                           ConversionCase{"list", "{}", std::nullopt},
                                           ConversionCase{"list", R"("x")", std::nullopt},
                                           ConversionCase{"list", "[1]", std::nullopt}));

// Keys that are absent leave the members as the record's constructor set them, while an explicit
// [] gives a list that is present and empty. The null between the two records keeps its index.
TEST(JsonSerializerTest, AbsentKeysKeepDefaultsAndNestedRecordsDecodeInOrder) {
    const auto sample =
        DeserializeObject<SamplePtr>(R"({"child":{"text":"c","integer":3},"list":[{"integer":1},null,{"integer":2,"list":[]}]})");
    ASSERT_TRUE(sample);
    EXPECT_FALSE(sample->text);
    EXPECT_EQ(sample->integer, 0);
    EXPECT_FALSE(sample->flag);
    EXPECT_FALSE(sample->maybe);
    EXPECT_FALSE(sample->any);
    ASSERT_TRUE(sample->child);
    EXPECT_EQ(sample->child->text, "c");
    EXPECT_EQ(sample->child->integer, 3);
    EXPECT_FALSE(sample->child->list);  // absent, not empty
    ASSERT_TRUE(sample->list);
    ASSERT_EQ(sample->list->size(), 3u);
    EXPECT_EQ((*sample->list)[0]->integer, 1);
    EXPECT_EQ((*sample->list)[1], nullptr);
    EXPECT_EQ((*sample->list)[2]->integer, 2);
    ASSERT_TRUE((*sample->list)[2]->list);
    EXPECT_TRUE((*sample->list)[2]->list->empty());
}

TEST(JsonSerializerTest, KeysMatchExactlyThenIgnoringAsciiCase) {
    // Case is ignored for ASCII letters, which the data contract serializer does not do.
    EXPECT_EQ(DeserializeObject<SamplePtr>(R"({"TeXt":"a"})")->text, "a");
    EXPECT_EQ(DeserializeObject<SamplePtr>(R"({"INTEGER":5})")->integer, 5);
    // Both keys name the same member, so the later one wins, as any repeated key does.
    EXPECT_EQ(DeserializeObject<SamplePtr>(R"({"text":"a","TEXT":"b"})")->text, "b");
    EXPECT_EQ(DeserializeObject<SamplePtr>(R"({"text":"a","text":"b"})")->text, "b");
    // A later null also counts as a value: it clears the text that was set before.
    EXPECT_EQ(DeserializeObject<SamplePtr>(R"({"text":"a","text":null})")->text, std::nullopt);
    // Near misses are unknown keys.
    EXPECT_FALSE(DeserializeObject<SamplePtr>(R"({"text ":"a","texts":"b","téxt":"c"})")->text);
}

TEST(JsonSerializerTest, UnknownKeysAreSkippedWithTheirNestedValues) {
    // The skipped object contains a "text" of its own and a string with closing brackets; neither
    // may leak into the record or end the skip early. The bad integer under "yyy" does no harm,
    // since values of unknown keys are not converted.
    const auto sample = DeserializeObject<SamplePtr>(
        R"({"zzz":{"text":"inner","a":[1,{"b":"}]"},[[]]]},"text":"outer","yyy":[{"integer":"bad"}],"integer":4})");
    EXPECT_EQ(sample->text, "outer");
    EXPECT_EQ(sample->integer, 4);
    // Skipping still checks the syntax.
    EXPECT_THROW(DeserializeObject<SamplePtr>(R"({"zzz":[1,}],"text":"x"})"), JsonReaderException);
}

// Good elements before the bad one are not returned, and a null for a boolean two levels down is
// enough to fail the list.
TEST(JsonSerializerTest, OneBadValueFailsTheWholeList) {
    EXPECT_THROW(DeserializeObject<SampleList>(R"([{"integer":1},{"integer":2},{"child":{"flag":null}}])"), JsonReaderException);
    EXPECT_THROW(DeserializeObject<SampleList>(R"([{"integer":1},{"integer":1.5}])"), JsonReaderException);
}

// Null at the top gives a null pointer or an empty optional, depending on the type asked for, and
// differs from []. Empty text is an error and not a null, and so is a second value after the
// first.
TEST(JsonSerializerTest, TopLevelShapes) {
    EXPECT_EQ(DeserializeObject<SamplePtr>("null"), nullptr);
    EXPECT_EQ(DeserializeObject<SampleList>(" null "), std::nullopt);
    const auto empty = DeserializeObject<SampleList>("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_THROW(DeserializeObject<SamplePtr>("[]"), JsonReaderException);
    EXPECT_THROW(DeserializeObject<SampleList>("{}"), JsonReaderException);
    EXPECT_THROW(DeserializeObject<SamplePtr>(R"({"text":"a"} {})"), JsonReaderException);
    EXPECT_THROW(DeserializeObject<SamplePtr>(""), JsonReaderException);
    EXPECT_THROW(DeserializeObject<SamplePtr>(R"({"text":"a")"), JsonReaderException);
}

TEST(JsonSerializerTest, LooseSyntaxUnlessStrict) {
    // Has bare keys, single quotes, both comment styles and a trailing comma. The doubled
    // backslash is C++ spelling; the reader sees \'.
    const std::string loose = "{ text: 'it\\'s', /* note */ integer: 5, // end\n }";
    const auto sample = DeserializeObject<SamplePtr>(loose);
    EXPECT_EQ(sample->text, "it's");
    EXPECT_EQ(sample->integer, 5);
    EXPECT_THROW(DeserializeObject<SamplePtr>(loose, JsonReaderOptions{.Lenient = false}), JsonReaderException);
}

TEST(JsonSerializerTest, NestingBeyondTheLimitFailsCleanly) {
    // Builds that many nested records with null at the centre, so chain(2) is
    // {"child":{"child":null}}. The null adds no level, and chain(128) just fits the default
    // limit.
    const auto chain = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "{\"child\":";
        text += "null";
        for (int i = 0; i < depth; ++i) text += "}";
        return text;
    };
    EXPECT_NO_THROW(DeserializeObject<SamplePtr>(chain(128)));
    EXPECT_THROW(DeserializeObject<SamplePtr>(chain(129)), JsonReaderException);
    EXPECT_THROW(DeserializeObject<SamplePtr>(chain(100000)), JsonReaderException);
    // Skipped and untyped values count too.
    const std::string deep(100000, '[');
    // Skipping an unknown value and keeping an untyped one must obey the limit as well; without
    // it, 100,000 levels could exhaust the stack.
    EXPECT_THROW(DeserializeObject<SamplePtr>("{\"unknown\":" + deep), JsonReaderException);
    EXPECT_THROW(DeserializeObject<SamplePtr>("{\"any\":" + deep), JsonReaderException);
    // The limit comes from the options, so eleven levels fail when ten are allowed.
    EXPECT_THROW(DeserializeObject<SamplePtr>(chain(11), JsonReaderOptions{.MaxDepth = 10}), JsonReaderException);
}

TEST(JsonSerializerTest, SerializeWritesEveryMemberInOrder) {
    auto sample = std::make_shared<Sample>();
    sample->text = "q\"\n";
    sample->integer = -3;
    sample->maybe = 9;
    // Made from a literal, so it is written as 2.50 and not shortened to 2.5.
    sample->any = JsonValue::CreateNumberFromLiteral("2.50");
    // emplace() creates the empty list inside the optional and returns it, ready for the first
    // element.
    sample->list.emplace().push_back(std::make_shared<Sample>());
    const std::string text = SerializeObject(sample);
    // Members with no value are written as null and not left out, also in the nested record. The
    // two raw strings are joined into one by the language.
    EXPECT_EQ(text, R"({"text":"q\"\n","integer":-3,"flag":false,"maybe":9,"any":2.50,"child":null,"list":[)"
                    R"({"text":null,"integer":0,"flag":false,"maybe":null,"any":null,"child":null,"list":null}]})");
    // Reading the text and writing it again must give the same characters, so the defaults and
    // nulls survive a full round.
    EXPECT_EQ(SerializeObject(DeserializeObject<SamplePtr>(text)), text);
    EXPECT_EQ(SerializeObject(SamplePtr{}), "null");
}
