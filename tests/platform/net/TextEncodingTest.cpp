#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <vector>

#include <string>
#include <tuple>

#include "platform/net/HttpContent.h"
#include "platform/net/TextEncoding.h"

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

// glibc's iconv from UTF-8 to UTF-8, each byte it refuses marked and skipped, a cut-short end marked once.
class IconvReference {
public:
    IconvReference() : _cd(iconv_open("UTF-8", "UTF-8")) {}
    ~IconvReference() { iconv_close(_cd); }
    IconvReference(const IconvReference&) = delete;
    IconvReference& operator=(const IconvReference&) = delete;

    std::string operator()(std::string input) {
        iconv(_cd, nullptr, nullptr, nullptr, nullptr);
        std::string output;
        char* in = input.data();
        std::size_t inLeft = input.size();
        char buffer[64];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const auto result = iconv(_cd, &in, &inLeft, &out, &outLeft);
            output.append(buffer, out - buffer);
            if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
            output += Fffd;
            if (errno == EINVAL) break;
            ++in;
            --inLeft;
            iconv(_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return output;
    }

private:
    iconv_t _cd;
};

// Up to three bytes no form past U+10FFFF is whole, so iconv's reading is the one to keep, byte for byte.
TEST(TextEncodingTest, ShortSequencesReadAsIconvReadThem) {
    IconvReference iconvRead;
    std::vector<std::string> inputs;
    for (int a = 0; a < 256; ++a) {
        inputs.push_back(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    // Three bytes over the bytes where UTF-8's rules change.
    const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC,
                                   0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
    for (const auto a : edges) {
        for (const auto b : edges) {
            for (const auto c : edges) inputs.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        }
    }
    std::size_t differing = 0;
    for (const auto& input : inputs) {
        // Also behind a run of text, so that what is kept before the first bad byte is checked too.
        for (const auto& bytes : {input, "0123456789abcdef" + input}) {
            if (bytes.starts_with("\xEF\xBB\xBF")) continue;  // the leading mark is dropped before either reads
            const auto ours = Platform::Net::Detail::DecodeToUtf8(bytes, "utf-8");
            if (ours != iconvRead(bytes) && ++differing <= 5) ADD_FAILURE() << ::testing::PrintToString(bytes);
        }
    }
    EXPECT_EQ(differing, 0u);
}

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
