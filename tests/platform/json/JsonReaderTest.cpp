/*
 * Pins down which texts the JSON reader accepts in its loose default form and in strict form, and
 * what an accepted value looks like when written back. Two tables cover the grammar, one for texts
 * that must parse and one for texts that must throw. The remaining tests cover error positions,
 * the nesting limit, number literals, and the reader's pull interface, where the caller steps
 * through members and elements and consumes each value before asking for the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/json/JsonReader.h"

using namespace Platform::Json;

namespace {
// Parse without options is lenient, so strict reading has to be asked for.
const JsonReaderOptions Strict{.Lenient = false};
}

// The text is always parsed in the loose form; the flag says whether strict form must give the
// same result or throw.
struct SyntaxCase {
    std::string text;
    bool strictToo;        // also valid strict JSON
    std::string expected;  // what the value writes back as
};

class ReaderAcceptsTest : public ::testing::TestWithParam<SyntaxCase> {};

// Strict JSON is a subset of the loose form, so a row valid in both must write back identically
// either way.
TEST_P(ReaderAcceptsTest, ReadsAndWritesBack) {
    const auto& c = GetParam();
    EXPECT_EQ(JsonValue::Parse(c.text).Stringify(), c.expected);
    if (c.strictToo) {
        EXPECT_EQ(JsonValue::Parse(c.text, Strict).Stringify(), c.expected);
    } else {
        EXPECT_THROW(JsonValue::Parse(c.text, Strict), JsonReaderException);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Strict, ReaderAcceptsTest,
    ::testing::Values(SyntaxCase{R"( {"a" : 1, "b":[true,false,null,{}], "c":"x"} )", true,
                                 R"({"a":1,"b":[true,false,null,{}],"c":"x"})"},
                      SyntaxCase{"[0,-0,1.50,1E5,-2.5e-3,123456789012345678901234567890]", true,
                                 "[0,-0,1.50,1E5,-2.5e-3,123456789012345678901234567890]"},
                      SyntaxCase{R"("\"\\\/\b\f\n\r\t")", true, R"("\"\\/\b\f\n\r\t")"},
                      SyntaxCase{R"("\u00e9\u4e2d\ud83d\ude00\u0000")", true, std::string("\"é中😀\\u0000\"")},
                      SyntaxCase{"\"é中😀 \xF4\x8F\xBF\xBF\"", true, "\"é中😀 \xF4\x8F\xBF\xBF\""},
                      SyntaxCase{R"({"a":1,"a":2})", true, R"({"a":2})"},  // a repeated key: the last value wins
                      SyntaxCase{"[[[]]]", true, "[[[]]]"}));

// What the loose form adds: bare keys, single quotes, comments, one trailing comma and raw control
// characters in strings. Written back, each becomes strict JSON; the raw tab, for example, turns
// into \t.
INSTANTIATE_TEST_SUITE_P(
    Lenient, ReaderAcceptsTest,
    ::testing::Values(SyntaxCase{"{a:1, $b_2:'x', _:true}", false, R"({"a":1,"$b_2":"x","_":true})"},
                      SyntaxCase{R"({'k':'say "hi"', "q":'it\'s'})", false, R"({"k":"say \"hi\"","q":"it's"})"},
                      SyntaxCase{"// head\n{/* a\n b */\"a\":1 // tail\n}", false, R"({"a":1})"},
                      SyntaxCase{"[1,2,]", false, "[1,2]"}, SyntaxCase{"{\"a\":1,}", false, R"({"a":1})"},
                      SyntaxCase{"\"a\tb\"", false, "\"a\\tb\""},  // raw control characters only in the loose form
                      SyntaxCase{"1 /* trailing */", false, "1"}));

// If the flag is false, the row checks strict form alone and says nothing about the loose one.
struct RejectCase {
    std::string text;
    bool lenientToo;  // also rejected by the loose form
};

class ReaderRejectsTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(ReaderRejectsTest, ThrowsReaderException) {
    const auto& c = GetParam();
    EXPECT_THROW(JsonValue::Parse(c.text, Strict), JsonReaderException) << c.text;
    if (c.lenientToo) {
        EXPECT_THROW(JsonValue::Parse(c.text), JsonReaderException) << c.text;
    }
}

// The loose form has limits too: doubled or lone commas, 01, .5 and +1 fail in both. The byte
// strings are broken UTF-8: C3 without a continuation byte, C0 AF as an overlong slash, ED A0 80
// as an encoded surrogate, F4 90 80 80 past U+10FFFF, and E4 B8 cut short. Escaped surrogates must
// come as a high and low pair.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderRejectsTest,
    ::testing::Values(RejectCase{"", true}, RejectCase{"   ", true}, RejectCase{"{", true}, RejectCase{"[1", true},
                      RejectCase{R"({"a" 1})", true}, RejectCase{R"({"a":})", true}, RejectCase{"[1 2]", true},
                      RejectCase{"[1,,2]", true}, RejectCase{"[,]", true}, RejectCase{"{,}", true}, RejectCase{"[1}", true},
                      RejectCase{R"({"a":1]})", true}, RejectCase{R"({"a":1}})", true}, RejectCase{"01", true},
                      RejectCase{"1.", true}, RejectCase{".5", true}, RejectCase{"-", true}, RejectCase{"+1", true},
                      RejectCase{"1e", true}, RejectCase{"tru", true}, RejectCase{"nul", true}, RejectCase{"True", true},
                      RejectCase{R"("abc)", true}, RejectCase{R"("\x41")", true}, RejectCase{R"("\u12G4")", true},
                      RejectCase{R"("\ud800")", true}, RejectCase{R"("\udc00")", true}, RejectCase{R"("\ud800\u0041")", true},
                      RejectCase{"\"\xC3\x28\"", true}, RejectCase{"\"\xC0\xAF\"", true}, RejectCase{"\"\xED\xA0\x80\"", true},
                      RejectCase{"\"\xF4\x90\x80\x80\"", true}, RejectCase{"\"\xE4\xB8\"", true}, RejectCase{"/* open", true},
                      RejectCase{"{1:2}", true}, RejectCase{"{a b:1}", true}, RejectCase{"[1,]", false},
                      RejectCase{"{a:1}", false}, RejectCase{"'x'", false}, RejectCase{R"("it\'s")", false},
                      RejectCase{"// c\n1", false}, RejectCase{"\"a\nb\"", false}));

TEST(JsonReaderTest, ErrorNamesTheLineColumnAndOffset) {
    try {
        JsonValue::Parse("{\n  \"a\": tru\n}");
        // Without this line a parse that succeeded would let the test pass unnoticed.
        FAIL() << "no exception";
    } catch (const JsonReaderException& e) {
        // The position counts from 0: two characters on the first line, then seven before the t of
        // "tru", so 9. Line and column count from 1, which makes the same place column 8. The
        // error points at the start of the bad word, not at the place where it breaks off.
        EXPECT_EQ(e.Position(), 9u);
        EXPECT_NE(std::string(e.what()).find("line 2, column 8"), std::string::npos) << e.what();
    }
}

// The default limit takes 128 levels and refuses 129. A million open brackets must end in an
// exception, not in an exhausted stack.
TEST(JsonReaderTest, NestingLimit) {
    const auto nest = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_NO_THROW(JsonValue::Parse(nest(128)));
    EXPECT_THROW(JsonValue::Parse(nest(129)), JsonReaderException);
    EXPECT_THROW(JsonValue::Parse(std::string(1000000, '[')), JsonReaderException);
    EXPECT_THROW(JsonValue::Parse(std::string(1000000, '{')), JsonReaderException);  // not a property name
    EXPECT_NO_THROW(JsonValue::Parse(nest(300), JsonReaderOptions{.MaxDepth = 300}));
    // Depth is counted down again on the way out, so siblings do not add up.
    std::string siblings = "[";
    // The depth never passes 101, the outer array plus 100, although the loop opens 100,000 arrays
    // in all.
    for (int i = 0; i < 1000; ++i) siblings += nest(100) + ",";
    // The closing 0 follows the last comma, since strict form allows no trailing one.
    siblings += "0]";
    EXPECT_NO_THROW(JsonValue::Parse(siblings, Strict));
}

// Walks the protocol by hand. A false result from NextMember or NextElement also consumes the
// closing bracket, so no separate end call follows. PeekType leaves the value in place, and Skip
// passes over a whole nested value. ReadEnd comes last and checks that nothing but the end
// remains.
TEST(JsonReaderTest, PullsMembersAndElements) {
    JsonReader reader(R"({"a":[1,"x"],"b":{"c":null},"d":true})");
    reader.BeginObject();
    std::string_view key;
    ASSERT_TRUE(reader.NextMember(key));
    EXPECT_EQ(key, "a");
    reader.BeginArray();
    ASSERT_TRUE(reader.NextElement());
    EXPECT_EQ(reader.ReadNumber(), "1");
    ASSERT_TRUE(reader.NextElement());
    EXPECT_EQ(reader.PeekType(), JsonValueType::String);
    EXPECT_EQ(reader.ReadString(), "x");
    EXPECT_FALSE(reader.NextElement());
    ASSERT_TRUE(reader.NextMember(key));
    EXPECT_EQ(key, "b");
    reader.Skip();
    ASSERT_TRUE(reader.NextMember(key));
    EXPECT_EQ(key, "d");
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_FALSE(reader.NextMember(key));
    EXPECT_NO_THROW(reader.ReadEnd());
}

// The literal and the number are two views of one value: 1.50 keeps its zero as text and is 1.5 as
// a double. Too large a value becomes infinite and too small a one becomes 0, without an error,
// and writing back uses the literal, so 1e999 is not lost.
TEST(JsonReaderTest, NumbersKeepTheirLiteralAndValue) {
    const auto array = JsonValue::Parse("[1.50, -0, 2E3, 1e999, -1e999, 1e-999]").GetArray();
    EXPECT_EQ(array.GetAt(0).GetNumberLiteral(), "1.50");
    EXPECT_DOUBLE_EQ(array.GetAt(0).GetNumber(), 1.5);
    EXPECT_EQ(array.GetAt(1).GetNumberLiteral(), "-0");
    EXPECT_DOUBLE_EQ(array.GetAt(2).GetNumber(), 2000.0);
    EXPECT_EQ(array.GetAt(3).GetNumber(), INFINITY);
    EXPECT_EQ(array.GetAt(4).GetNumber(), -INFINITY);
    EXPECT_EQ(array.GetAt(5).GetNumber(), 0.0);
    EXPECT_EQ(array.GetAt(3).Stringify(), "1e999");
}
