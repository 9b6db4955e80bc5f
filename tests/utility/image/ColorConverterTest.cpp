/*
 * Checks the colour conversions: text and numbers to a colour, RGB values to text, hex text to
 * bytes, and the light or dark decision. ToColor searches the text and insists on a fitting count
 * of digits, while HexToColor trims the text and reads from its start, so the same input can pass
 * one and fail the other. Several suites run one body over a table of cases; the rest list their
 * inputs in the test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/Exceptions.h"
#include "utility/image/ColorConverter.h"

using Halvo::Utils::UI::ColorConverter;
using Platform::UI::Color;

namespace {

// Takes ints so that the tables can use plain literals. The casts keep the low 8 bits, so a value
// above 255 would wrap silently.
constexpr Color Argb(int a, int r, int g, int b) {
    return Color::FromArgb(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                           static_cast<std::uint8_t>(b));
}

struct TextCase {
    const char* text;
    Color color;
};

class ToColorTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ToColorTest, ExpandsTheDigitsInArgbOrder) { EXPECT_EQ(ColorConverter::ToColor(GetParam().text), GetParam().color); }

// With three or four digits each one is doubled, so "#abc" is AA BB CC. Three or six digits get
// alpha 255; with four or eight the alpha comes first.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToColorTest,
    ::testing::Values(TextCase{"#abc", Argb(255, 0xAA, 0xBB, 0xCC)}, TextCase{"#1234", Argb(0x11, 0x22, 0x33, 0x44)},
                      TextCase{"#123456", Argb(255, 0x12, 0x34, 0x56)}, TextCase{"#12345678", Argb(0x12, 0x34, 0x56, 0x78)},
                      // The search is not anchored, and a "#" without digits behind it is passed over.
                      TextCase{"color: #fff;", Argb(255, 255, 255, 255)}, TextCase{"##fff", Argb(255, 255, 255, 255)},
                      TextCase{"#xyz #0f0", Argb(255, 0, 255, 0)},
                      // The run stops at the first character that is no hexadecimal digit.
                      TextCase{"#123456zz99", Argb(255, 0x12, 0x34, 0x56)}));

class MalformedTextTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedTextTest, RaisesTheTwoLineMessage) {
    try {
        ColorConverter::ToColor(GetParam());
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test by itself.
        ADD_FAILURE() << "no error for " << GetParam();
    } catch (const Platform::FormatException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "ColorCode不符合规范,应该以#开头,加上3,4,6或8位的16进制颜色值(ARGB顺序).\r\n"
                  "#123(#FF112233),#1234(11223344),#123456(#FF123456),#12345678(#12345678),都是合法的颜色代码格式.\r\n");
    }
}

// Runs of 1, 2, 5, 7 and 10 digits are refused whole; they are not cut down to a shorter length
// that would fit.
INSTANTIATE_TEST_SUITE_P(Texts, MalformedTextTest,
                         ::testing::Values("123456", "#12345", "#1234567890", "#1", "#12", "#1234567", "", "#", "#g"));

// Alpha is the top byte and is taken as it is: 0x123456 gives alpha 0, not an opaque colour.
TEST(ColorFromNumberTest, TakesTheBytesOfAarrggbb) {
    EXPECT_EQ(ColorConverter::ToColor(-1), Argb(255, 255, 255, 255));
    EXPECT_EQ(ColorConverter::ToColor(0x123456), Argb(0, 0x12, 0x34, 0x56));
    EXPECT_EQ(ColorConverter::ToColor(static_cast<std::int32_t>(0x80FF8040u)), Argb(0x80, 0xFF, 0x80, 0x40));
}

struct HexCase {
    const char* text;
    std::optional<Color> color;
};

class HexToColorTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexToColorTest, ReadsSixOrEightDigits) {
    EXPECT_EQ(ColorConverter::HexToColor(GetParam().text), GetParam().color);
    EXPECT_EQ(ColorConverter::GetColor(GetParam().text), GetParam().color);
}

// Seven digits are read as six and the last is dropped: "#1234567" gives 12 34 56. Empty text is
// the one input here that gives no colour.
INSTANTIATE_TEST_SUITE_P(Texts, HexToColorTest,
                         ::testing::Values(HexCase{"", std::nullopt}, HexCase{" #00ff00 ", Argb(255, 0, 255, 0)},
                                           HexCase{"80FF0000", Argb(0x80, 255, 0, 0)},
                                           HexCase{"#1234567", Argb(255, 0x12, 0x34, 0x56)},
                                           HexCase{"#12345678", Argb(0x12, 0x34, 0x56, 0x78)},
                                           // Only one "#" is dropped, and only a leading one.
                                           HexCase{"\t#abcdef\n", Argb(255, 0xAB, 0xCD, 0xEF)}));

// Unlike empty text, three blanks throw, since they become empty only by trimming. In "##123456"
// one sign is dropped and the second is then met where a digit belongs.
TEST(HexToColorErrorTest, TooFewCharactersAreOutOfRangeAndOtherCharactersAreFormatErrors) {
    for (const char* text : {"#12345", "   ", "#", "12"}) {
        EXPECT_THROW(ColorConverter::HexToColor(text), Platform::ArgumentOutOfRangeException) << text;
    }
    for (const char* text : {"#12G456", "##123456", "#12 456", "#1234-6"}) {
        EXPECT_THROW(ColorConverter::HexToColor(text), Platform::FormatException) << text;
    }
}

// Two digits are a minimum and not a limit: 256 is written as 100, and -1 as the eight digits of
// its 32-bit form, so the text may be longer than seven characters.
TEST(RgbToHexTest, WritesLowerCaseWithAtLeastTwoDigitsAndNoClamping) {
    EXPECT_EQ(ColorConverter::RGBToHex(255, 0, 16), "#ff0010");
    EXPECT_EQ(ColorConverter::RGBToHex(256, 0, 0), "#1000000");
    EXPECT_EQ(ColorConverter::RGBToHex(-1, 1, 10), "#ffffffff010a");
}

TEST(DecodeFromHexStringTest, GivesOneBytePerPair) {
    EXPECT_EQ(ColorConverter::DecodeFromHexString("00ff7F"), (std::vector<std::uint8_t>{0x00, 0xFF, 0x7F}));
    EXPECT_TRUE(ColorConverter::DecodeFromHexString("").empty());
    // An odd length and a character that is no digit both raise ArgumentException, where
    // HexToColor raises FormatException for such a character.
    EXPECT_THROW(ColorConverter::DecodeFromHexString("abc"), Platform::ArgumentException);
    EXPECT_THROW(ColorConverter::DecodeFromHexString("zz"), Platform::ArgumentException);
}

struct LightCase {
    Color color;
    bool light;
};

class IsLightTest : public ::testing::TestWithParam<LightCase> {};

// The limit itself belongs to the light side: grey 120 is light and grey 119 is not.
TEST_P(IsLightTest, ComparesTheLumaWith120) {
    EXPECT_EQ(ColorConverter::IsLight(GetParam().color), GetParam().light);
    EXPECT_EQ(ColorConverter::IsLightColor(GetParam().color), GetParam().light);
    // Alpha plays no part, so a fully transparent copy must get the same answer.
    auto transparent = GetParam().color;
    transparent.A = 0;
    EXPECT_EQ(ColorConverter::IsLight(transparent), GetParam().light);
}

// Full green alone passes while full red or full blue does not, so the channels do not weigh the
// same.
INSTANTIATE_TEST_SUITE_P(Colours, IsLightTest,
                         ::testing::Values(LightCase{Argb(255, 120, 120, 120), true}, LightCase{Argb(255, 119, 119, 119), false},
                                           LightCase{Argb(255, 0, 255, 0), true}, LightCase{Argb(255, 255, 0, 0), false},
                                           LightCase{Argb(255, 0, 0, 255), false}, LightCase{Argb(255, 255, 255, 255), true}));

}  // namespace
