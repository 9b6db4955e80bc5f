#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/net/HttpContent.h"

using namespace Platform::Net;

namespace {

const std::string Fffd = "\xEF\xBF\xBD";

struct Body {
    const char* name;
    std::string bytes;
    std::string text;  // as read from a reply that is declared UTF-8 or declares nothing
};

void PrintTo(const Body& b, std::ostream* os) { *os << b.name; }

std::string Read(const std::string& bytes, const std::string& contentType) {
    ByteArrayContent content(bytes);
    if (!contentType.empty()) content.Headers().TryAddWithoutValidation("Content-Type", contentType);
    return content.ReadAsStringAsync().Get();
}

std::string Nul() { return std::string(1, '\0'); }

// A long valid run before the first bad byte, so that what comes before and after it is both checked.
std::string LongPrefix() {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "r\xC3\xA9";
    return text;
}

const Body Bodies[] = {
    {"Empty", "", ""},
    {"Ascii", "{\"rooms\":[1,2]}", "{\"rooms\":[1,2]}"},
    {"Scripts", "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\xA6\x89", "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\xA6\x89"},
    {"Nul", "a" + Nul() + "b", "a" + Nul() + "b"},
    {"EdgesOfEachLength", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
     "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    {"Noncharacters", "\xEF\xBF\xBE\xEF\xB7\x90", "\xEF\xBF\xBE\xEF\xB7\x90"},
    {"LeadingMarkDropped", "\xEF\xBB\xBF{}", "{}"},
    {"OnlyTheMark", "\xEF\xBB\xBF", ""},
    {"InnerMarkKept",
     "a\xEF\xBB\xBF"
     "b",
     "a\xEF\xBB\xBF"
     "b"},
    {"TwoMarksKeepTheSecond", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
    {"LoneContinuation",
     "a\x80"
     "b",
     "a" + Fffd + "b"},
    {"ByteFF",
     "a\xFF"
     "b",
     "a" + Fffd + "b"},
    {"OverlongTwo", "\xC0\xAF", Fffd + Fffd},
    {"OverlongThree", "\xE0\x80\xAF", Fffd + Fffd + Fffd},
    {"OverlongFour", "\xF0\x80\x80\xAF", Fffd + Fffd + Fffd + Fffd},
    {"HighSurrogate", "\xED\xA0\x80", Fffd + Fffd + Fffd},
    {"LowSurrogate", "x\xED\xBF\xBFy", "x" + Fffd + Fffd + Fffd + "y"},
    // Forms past U+10FFFF are not UTF-8 either, though the old long forms of it had them.
    {"PastTheLastCodePoint", "\xF4\x90\x80\x80", Fffd + Fffd + Fffd + Fffd},
    {"LeadF5", "\xF5\x80\x80\x80", Fffd + Fffd + Fffd + Fffd},
    {"FiveByteForm", "\xF8\x88\x80\x80\x80", Fffd + Fffd + Fffd + Fffd + Fffd},
    {"CutInTheMiddle",
     "\xE4\xB8"
     "A",
     Fffd + Fffd + "A"},
    {"CutAtTheEnd", "x\xF0\x9F\xA6", "x" + Fffd},
    {"LongFormCutAtTheEnd", "x\xF4\x90", "x" + Fffd},
    {"LoneLeadAtTheEnd", "x\xC3", "x" + Fffd},
    {"MarkThenBadByte", "\xEF\xBB\xBF\xFFz", Fffd + "z"},
    {"BadByteAfterALongRun",
     LongPrefix() + "\xFF"
                    "tail\xC3\xA9",
     LongPrefix() + Fffd + "tail\xC3\xA9"},
    {"SixteenAscii", "0123456789abcdef", "0123456789abcdef"},
    {"BadByteAfterSixteen", "0123456789abcdef\x80", "0123456789abcdef" + Fffd},
    {"BadByteAtFifteen",
     "0123456789abcde\x80"
     "0123456789abcdef",
     "0123456789abcde" + Fffd + "0123456789abcdef"},
    {"SeveralBadRuns", "\xC3\xA9\x80\xC3\xA9\xC3\xE4\xB8\xAD", "\xC3\xA9" + Fffd + "\xC3\xA9" + Fffd + "\xE4\xB8\xAD"},
};

// Every way a reply says it is UTF-8, and saying nothing, reads the same.
const char* const Utf8Declarations[] = {"",
                                        "application/json",
                                        "application/json; charset=utf-8",
                                        "text/html; charset=UTF-8",
                                        "text/plain; charset=\"Utf8\"",
                                        "text/plain;charset=utf8"};

class Utf8ReplyTest : public ::testing::TestWithParam<std::tuple<const char*, Body>> {};

TEST_P(Utf8ReplyTest, ReadsAsUtf8) {
    const auto& [contentType, body] = GetParam();
    EXPECT_EQ(Read(body.bytes, contentType), body.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8ReplyTest,
                         ::testing::Combine(::testing::ValuesIn(Utf8Declarations), ::testing::ValuesIn(Bodies)));

struct OtherCase {
    const char* contentType;
    std::string bytes;
    std::string text;
};

void PrintTo(const OtherCase& c, std::ostream* os) { *os << c.contentType << ": " << ::testing::PrintToString(c.bytes); }

class OtherCharsetTest : public ::testing::TestWithParam<OtherCase> {};

TEST_P(OtherCharsetTest, ConvertsFromTheDeclaredSet) {
    EXPECT_EQ(Read(GetParam().bytes, GetParam().contentType), GetParam().text);
}

// Bytes that would be valid UTF-8 still go through the declared set; another name for UTF-8 keeps a leading mark.
INSTANTIATE_TEST_SUITE_P(Table, OtherCharsetTest,
                         ::testing::Values(OtherCase{"text/plain; charset=ISO-8859-1", "caf\xC3\xA9", "caf\xC3\x83\xC2\xA9"},
                                           OtherCase{"text/plain; charset=ISO-8859-1", "\xEF\xBB\xBFx",
                                                     "\xC3\xAF\xC2\xBB\xC2\xBFx"},
                                           OtherCase{"text/plain; charset=windows-1252", "\x80\xFF", "\xE2\x82\xAC\xC3\xBF"},
                                           OtherCase{"text/plain; charset=ISO-IR-193", "caf\xC3\xA9", "caf\xC3\xA9"},
                                           OtherCase{"text/plain; charset=ISO-IR-193", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
                                           OtherCase{"text/plain; charset=ISO-IR-193",
                                                     "a\xFF"
                                                     "b",
                                                     "a" + Fffd + "b"},
                                           OtherCase{"text/plain; charset=UTF-16LE", std::string("a\0b\0", 4), "ab"}));

}  // namespace
