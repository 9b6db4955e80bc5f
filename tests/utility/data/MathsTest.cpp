/*
 * Compares the clamping and rounding functions of Maths with expected results held in tables, plus
 * a few single tests for limits that a table row cannot express well. A clamp row goes through the
 * double and float forms, and through the 32-bit integer form when both bounds are numbers. A
 * rounding row gives one double, which is also narrowed to float, and both must produce the same
 * single-precision result.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "utility/data/Maths.h"

using Halvo::Utils::UWP::Data::Maths;

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

struct ClampCase {
    double x, min, max, expected;
};

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

// Every case runs in all three number types, which must agree.
TEST_P(ClampTest, SameRuleForEveryNumberType) {
    const auto& c = GetParam();
    const double asDouble = Maths::Clamp(c.x, c.min, c.max);
    const float asFloat = Maths::Clamp(static_cast<float>(c.x), static_cast<float>(c.min), static_cast<float>(c.max));
    // NaN compares unequal to itself, so EXPECT_EQ could not confirm it. The return also keeps a
    // NaN x from reaching the integer casts below.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(asDouble));
        EXPECT_TRUE(std::isnan(asFloat));
        return;
    }
    EXPECT_EQ(asDouble, c.expected);
    EXPECT_EQ(asFloat, static_cast<float>(c.expected));
    // Casting NaN to an integer is undefined behaviour, so rows with a NaN bound stop at the
    // floating types.
    if (!std::isnan(c.min) && !std::isnan(c.max)) {
        EXPECT_EQ(
            Maths::Clamp(static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.min), static_cast<std::int32_t>(c.max)),
            static_cast<std::int32_t>(c.expected));
    }
}

// A NaN bound sets no limit while the other bound still holds: 5 with minimum NaN and maximum 10
// stays 5, but 15 becomes 10.
INSTANTIATE_TEST_SUITE_P(Table, ClampTest,
                         ::testing::Values(ClampCase{5, 0, 10, 5}, ClampCase{0, 0, 10, 0}, ClampCase{10, 0, 10, 10},
                                           ClampCase{-3, 0, 10, 0}, ClampCase{12, 0, 10, 10}, ClampCase{NaN, 0, 10, NaN},
                                           ClampCase{5, NaN, 10, 5}, ClampCase{15, NaN, 10, 10}, ClampCase{-5, 0, NaN, 0},
                                           ClampCase{12, 10, 0, 0},  // min above max: above min gives max...
                                           ClampCase{7, 10, 0, 10},  // ...and up to min gives min
                                           ClampCase{-20, 10, 0, 10}));

TEST(MathsTest, ClampKeepsTheExtremesOfIntegers) {
    EXPECT_EQ(Maths::Clamp(INT32_MIN, INT32_MIN + 1, INT32_MAX), INT32_MIN + 1);
    EXPECT_EQ(Maths::Clamp(INT32_MAX, 0, INT32_MAX), INT32_MAX);
}

struct RoundCase {
    double x;
    float f1;
    float f2;
};

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundTest, RoundsToOneAndTwoDecimals) {
    const auto& c = GetParam();
    EXPECT_EQ(Maths::ToF1(c.x), c.f1);
    EXPECT_EQ(Maths::ToF2(c.x), c.f2);
    EXPECT_EQ(Maths::ToF1(static_cast<float>(c.x)), c.f1);
    EXPECT_EQ(Maths::ToF2(static_cast<float>(c.x)), c.f2);
}

INSTANTIATE_TEST_SUITE_P(Table, RoundTest,
                         ::testing::Values(RoundCase{2.26, 2.3f, 2.26f}, RoundCase{2.256, 2.3f, 2.26f},
                                           RoundCase{-1.04, -1.0f, -1.04f}, RoundCase{0, 0.0f, 0.0f},
                                           RoundCase{123456.789, 123456.8f, 123456.79f}, RoundCase{0.004, 0.0f, 0.0f}));

TEST(MathsTest, RoundingPassesSpecialValuesAndOverflowsToInfinity) {
    EXPECT_TRUE(std::isnan(Maths::ToF1(NaN)));
    EXPECT_EQ(Maths::ToF2(std::numeric_limits<double>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Maths::ToF1(-1e300), -std::numeric_limits<float>::infinity());  // beyond single precision
}

TEST(MathsTest, RoundingWorksInACommaCulture) {
    // The pointer from setlocale may be overwritten by the next call, so the name is copied into a
    // string.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale changes nothing, so the skip has no locale to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    const float f1 = Maths::ToF1(2.26);
    const float f2 = Maths::ToF2(-2.256f);
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(f1, 2.3f);
    EXPECT_EQ(f2, -2.26f);
}
