/*
 * Checks the date and time separators found for a locale name, and the upper-casing and trimming
 * of UTF-8 text. Locale names come with underscore or hyphen, and with or without an encoding
 * suffix.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/globalization/DateTimeFormatInfo.h"
#include "platform/globalization/TextCasing.h"

using namespace Platform::Globalization;

namespace {

struct SeparatorCase {
    const char* locale;
    const char* date;
    const char* time;
};

class DateTimeSeparatorTest : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(DateTimeSeparatorTest, ComesFromTheCulturesShortPatterns) {
    const auto info = DateTimeFormatInfo::ForLocale(GetParam().locale);
    EXPECT_EQ(info.DateSeparator(), GetParam().date) << GetParam().locale;
    EXPECT_EQ(info.TimeSeparator(), GetParam().time) << GetParam().locale;
}

// The Finnish and Danish rows use a dot in times as well, so a fixed colon would fail.
INSTANTIATE_TEST_SUITE_P(Cultures, DateTimeSeparatorTest,
                         ::testing::Values(SeparatorCase{"C", "/", ":"}, SeparatorCase{"POSIX", "/", ":"},
                                           SeparatorCase{"de_DE.UTF-8", ".", ":"}, SeparatorCase{"en_US", "/", ":"},
                                           SeparatorCase{"nl-NL", "-", ":"}, SeparatorCase{"fi_FI", ".", "."},
                                           SeparatorCase{"da_DK", ".", "."}));

TEST(TextCasingTest, UpperCasesUnderTheInvariantCulture) {
    EXPECT_EQ(ToUpperInvariant("abc-xyz 09"), "ABC-XYZ 09");
    // The sharp s becomes two letters, so mapping one character to one character is not enough.
    EXPECT_EQ(ToUpperInvariant("straße"), "STRASSE");
    EXPECT_EQ(ToUpperInvariant("istanbul"), "ISTANBUL");
    EXPECT_EQ(ToUpperInvariant("é中"), "É中");
    EXPECT_EQ(ToUpperInvariant(""), "");
}

TEST(TextCasingTest, TrimsUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(TrimWhiteSpace(" \t\r\n x y \n"), "x y");
    EXPECT_EQ(TrimWhiteSpace("\u00a0\u3000x\u2003"), "x");
    EXPECT_EQ(TrimWhiteSpace("   "), "");
    // U+200B has no width, but Unicode does not class it as white space, so it stays.
    EXPECT_EQ(TrimWhiteSpace("\u200bx"), "\u200bx");
    // A broken byte ends the trimming rather than being taken for white space.
    EXPECT_EQ(TrimWhiteSpace(" \xff "), "\xff");
}

}  // namespace
