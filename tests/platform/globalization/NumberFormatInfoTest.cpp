/*
 * Checks how floating-point numbers are written and read with a culture's symbols, mostly under
 * one shared invariant format. Formatting is tested in its shortest and its fixed form, parsing in
 * single precision, and both again with German and Swedish symbols. The last test changes the
 * process's numeric locale through a scope guard to show that the default format follows it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/globalization/NumberFormatInfo.h"

using namespace Platform::Globalization;

namespace {

const NumberFormatInfo invariant = NumberFormatInfo::InvariantInfo();

// Sets the process's numeric locale for one test and puts the old one back.
class ProcessLocale {
public:
    // A null name only asks for the current locale. The returned text may be overwritten by the
    // next setlocale call, so it is copied into _old before the locale is changed.
    explicit ProcessLocale(const char* name) : _old(std::setlocale(LC_NUMERIC, nullptr)) {
        _set = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_NUMERIC, _old.c_str()); }
    // False when the system lacks the locale; setlocale then returned null and changed nothing.
    bool IsSet() const { return _set; }

private:
    std::string _old;
    bool _set = false;
};

}  // namespace

struct GeneralCase {
    double value;
    std::string expected;
};

class FormatGeneralTest : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(FormatGeneralTest, ShortestDigitsWithTheExponentFormAtTheEdges) {
    EXPECT_EQ(FormatGeneral(GetParam().value, invariant), GetParam().expected);
}

// The rows mark where the notation switches: 15 whole digits are written out while 1e15 takes an
// exponent, and 0.0001 stays plain while 0.00001 becomes 1E-05. The exponent has a sign and at
// least two digits.
INSTANTIATE_TEST_SUITE_P(Table, FormatGeneralTest,
                         ::testing::Values(GeneralCase{0, "0"}, GeneralCase{-0.0, "-0"}, GeneralCase{2.5, "2.5"},
                                           GeneralCase{0.1 + 0.2, "0.30000000000000004"}, GeneralCase{-1234.5, "-1234.5"},
                                           GeneralCase{100, "100"}, GeneralCase{123456789012345.0, "123456789012345"},
                                           GeneralCase{1e15, "1E+15"}, GeneralCase{1.5e20, "1.5E+20"},
                                           GeneralCase{0.0001, "0.0001"}, GeneralCase{0.00001, "1E-05"},
                                           GeneralCase{-1.25e-7, "-1.25E-07"},
                                           GeneralCase{1.7976931348623157e308, "1.7976931348623157E+308"},
                                           GeneralCase{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                                           GeneralCase{-std::numeric_limits<double>::infinity(), "-Infinity"}));

TEST(NumberFormatInfoTest, FixedTextRoundsTheExactBinaryValue) {
    EXPECT_EQ(FormatFixed(2.26, 1, invariant), "2.3");
    EXPECT_EQ(FormatFixed(2.256, 2, invariant), "2.26");
    EXPECT_EQ(FormatFixed(2.675, 2, invariant), "2.67");  // 2.675 is stored a little below the midpoint
    // The sign survives even though the digits round to zero.
    EXPECT_EQ(FormatFixed(-0.04, 1, invariant), "-0.0");
    EXPECT_EQ(FormatFixed(1e21, 1, invariant), "1000000000000000000000.0");
    EXPECT_THROW(FormatFixed(1, -1, invariant), Platform::ArgumentOutOfRangeException);
}

TEST(NumberFormatInfoTest, ParseSingleTakesTheCulturesTextsOnly) {
    EXPECT_EQ(ParseSingle(" 2.3 ", invariant), 2.3f);
    EXPECT_EQ(ParseSingle("-1.5e2", invariant), -150.0f);
    // A value too large for a float becomes infinity and is no error; one too small becomes zero.
    // The long number below has no exponent, so its size shows only in its digits.
    EXPECT_EQ(ParseSingle("1e39", invariant), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ParseSingle("-1e-50", invariant), 0.0f);
    EXPECT_EQ(ParseSingle("340282366920938463463374607431768211456000.0", invariant), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(ParseSingle("NaN", invariant)));
    // The whole text has to be one number in the culture's form. The word "inf" is refused
    // although the C library's strtof accepts it.
    for (const char* bad : {"", " ", "2,3", "1.2.3", "--1", "e5", "1e", "abc", "2.3x", "inf"}) {
        EXPECT_THROW(ParseSingle(bad, invariant), Platform::FormatException) << bad;
    }
}

TEST(NumberFormatInfoTest, CultureSymbolsComeFromTheLocaleData) {
    const NumberFormatInfo german = NumberFormatInfo::ForLocale("de_DE.UTF-8");
    EXPECT_EQ(german.NumberDecimalSeparator(), ",");
    EXPECT_EQ(FormatGeneral(-2.5, german), "-2,5");
    EXPECT_EQ(FormatFixed(2.26, 1, german), "2,3");
    EXPECT_EQ(ParseSingle("2,3", german), 2.3f);
    EXPECT_THROW(ParseSingle("2.3", german), Platform::FormatException);
    // Swedish writes the minus sign as U+2212.
    const NumberFormatInfo swedish = NumberFormatInfo::ForLocale("sv-SE");
    // The literal is split because a hex escape takes in all hex digits that follow, so the 0
    // would join \x92. The sign is three bytes long in UTF-8, so neither formatting nor parsing
    // can treat it as one char.
    EXPECT_EQ(FormatGeneral(-0.5, swedish),
              "\xE2\x88\x92"
              "0,5");
    EXPECT_EQ(ParseSingle("\xE2\x88\x92"
                          "0,5",
                          swedish),
              -0.5f);
    EXPECT_EQ(NumberFormatInfo::ForLocale("POSIX").NumberDecimalSeparator(), ".");
}

TEST(NumberFormatInfoTest, CurrentCultureFollowsTheProcessLocale) {
    EXPECT_EQ(NumberFormatInfo::CurrentInfo().NumberDecimalSeparator(), ".");
    {
        ProcessLocale german("de_DE.UTF-8");
        // GTEST_SKIP returns from the test, and the guard's destructor still restores the locale.
        if (!german.IsSet()) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup makes it)";
        EXPECT_EQ(NumberFormatInfo::CurrentInfo().NumberDecimalSeparator(), ",");
        EXPECT_EQ(FormatGeneral(1.25), "1,25");
    }
    // The guard has gone out of scope, so the point must be back; a separator remembered from the
    // German call would fail here.
    EXPECT_EQ(FormatGeneral(1.25), "1.25");
}
