/*
 * Pins down the calendar arithmetic, rounding, range limits and time zone conversions of DateTime
 * and TimeSpan. Tables of literal dates run through parameterised fixtures, while two seeded
 * random loops check that splitting or converting a value loses no ticks. Ticks are 100 ns steps
 * counted from 0001-01-01 00:00, so 10'000 of them make a millisecond. Tests that depend on a zone
 * change the process-wide TZ variable through a fixture: UseZone has to run before the conversion
 * and TearDown undoes it, so these tests must not run on parallel threads of one process.
 */
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>

#include "platform/core/Exceptions.h"

using namespace Platform;

namespace {

// One instant written twice, as calendar parts and as ticks, so that both directions are checked
// against literals and not only against each other.
struct CivilCase {
    int year, month, day, hour, minute, second, millisecond;
    std::int64_t ticks;
    int dayOfYear;
    DayOfWeek dayOfWeek;
};

class DateTimeCivilTest : public ::testing::TestWithParam<CivilCase> {};

TEST_P(DateTimeCivilTest, ComponentsAndTicksAgree) {
    const CivilCase& c = GetParam();
    const DateTime fromParts(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
    EXPECT_EQ(fromParts.Ticks(), c.ticks);
    const DateTime fromTicks(c.ticks);
    EXPECT_EQ(fromTicks.Year(), c.year);
    EXPECT_EQ(fromTicks.Month(), c.month);
    EXPECT_EQ(fromTicks.Day(), c.day);
    EXPECT_EQ(fromTicks.Hour(), c.hour);
    EXPECT_EQ(fromTicks.Minute(), c.minute);
    EXPECT_EQ(fromTicks.Second(), c.second);
    EXPECT_EQ(fromTicks.Millisecond(), c.millisecond);
    EXPECT_EQ(fromTicks.DayOfYear(), c.dayOfYear);
    EXPECT_EQ(fromTicks.DayOfWeek(), c.dayOfWeek);
}

// The rows sit where the leap rules and the range ends bite. Day 60 is 29 February in 2000 (31 +
// 29) but 1 March in 2100 (31 + 28 + 1), because 2100 is no leap year. The last row has 999 ms but
// no finer part, so it lies 9'999 ticks below MaxTicks.
INSTANTIATE_TEST_SUITE_P(Table, DateTimeCivilTest,
                         ::testing::Values(CivilCase{1, 1, 1, 0, 0, 0, 0, 0, 1, DayOfWeek::Monday},
                                           CivilCase{1970, 1, 1, 0, 0, 0, 0, DateTime::UnixEpochTicks, 1, DayOfWeek::Thursday},
                                           CivilCase{2000, 2, 29, 12, 0, 0, 0, 630'874'224'000'000'000, 60, DayOfWeek::Tuesday},
                                           CivilCase{2024, 1, 5, 15, 4, 9, 0, 638'400'638'490'000'000, 5, DayOfWeek::Friday},
                                           CivilCase{2024, 12, 31, 0, 0, 0, 0, 638'712'000'000'000'000, 366, DayOfWeek::Tuesday},
                                           CivilCase{2100, 3, 1, 0, 0, 0, 0, 662'431'392'000'000'000, 60, DayOfWeek::Monday},
                                           CivilCase{9999, 12, 31, 23, 59, 59, 999, DateTime::MaxTicks - 9'999, 365,
                                                     DayOfWeek::Friday}));

TEST(DateTime, ComponentsRoundTripOverTheWholeRange) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> anyTicks(DateTime::MinTicks, DateTime::MaxTicks);
    // The seed is fixed, so a failing value turns up again on the next run with the same standard
    // library.
    for (int i = 0; i < 20000; ++i) {
        const DateTime t(anyTicks(random));
        // The parts stop at milliseconds, so the remainder of 0 to 9'999 ticks has to be added
        // back before the totals can match.
        const DateTime rebuilt = DateTime(t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(), t.Second(), t.Millisecond())
                                     .AddTicks(t.Ticks() % TimeSpan::TicksPerMillisecond);
        ASSERT_EQ(rebuilt.Ticks(), t.Ticks());
        // One tick before the next midnight must still report the same day, which catches a day
        // boundary that is off by one.
        ASSERT_EQ(t.Date().AddDays(1).AddTicks(-1).Day(), t.Day());
    }
}

struct InvalidParts {
    int year, month, day, hour, minute, second, millisecond;
};

class DateTimeInvalidTest : public ::testing::TestWithParam<InvalidParts> {};

TEST_P(DateTimeInvalidTest, IsRejected) {
    const InvalidParts& p = GetParam();
    EXPECT_THROW(DateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond), ArgumentOutOfRangeException);
}

// Each row breaks a single part and leaves the others valid, so the exception can be put down to
// that part. 2100-02-29 fails only if the century rule is applied, and 24:00 is not accepted as
// another name for midnight.
INSTANTIATE_TEST_SUITE_P(Table, DateTimeInvalidTest,
                         ::testing::Values(InvalidParts{2023, 2, 29, 0, 0, 0, 0}, InvalidParts{2100, 2, 29, 0, 0, 0, 0},
                                           InvalidParts{0, 1, 1, 0, 0, 0, 0}, InvalidParts{10000, 1, 1, 0, 0, 0, 0},
                                           InvalidParts{2024, 13, 1, 0, 0, 0, 0}, InvalidParts{2024, 4, 31, 0, 0, 0, 0},
                                           InvalidParts{2024, 1, 1, 24, 0, 0, 0}, InvalidParts{2024, 1, 1, 0, 60, 0, 0},
                                           InvalidParts{2024, 1, 1, 0, 0, 0, 1000}, InvalidParts{2024, 1, 0, 0, 0, 0, 0}));

TEST(DateTime, TicksOutsideTheRangeAreRejected) {
    EXPECT_THROW(DateTime(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime::MaxValue().AddTicks(1), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime::MinValue().AddSeconds(-1), ArgumentOutOfRangeException);
    // 1e300 seconds do not fit a 64-bit tick count, and converting such a double to an integer is
    // undefined in C++, so the range has to be tested while the value is still a double.
    EXPECT_THROW(DateTime::MinValue().AddSeconds(1e300), ArgumentOutOfRangeException);
    // NaN compares false with every bound, so a check of the form "below minimum or above maximum"
    // would let it through.
    EXPECT_THROW(DateTime::MinValue().AddSeconds(std::nan("")), ArgumentOutOfRangeException);
}

struct FractionCase {
    double seconds;
    std::int64_t expectedTicks;
};

class DateTimeFractionTest : public ::testing::TestWithParam<FractionCase> {};

TEST_P(DateTimeFractionTest, AddSecondsRoundsToTheNearestMillisecond) {
    const DateTime epoch(DateTime::UnixEpochTicks, DateTimeKind::Utc);
    const DateTime result = epoch.AddSeconds(GetParam().seconds);
    EXPECT_EQ(result.Ticks() - epoch.Ticks(), GetParam().expectedTicks);
    EXPECT_EQ(result.Kind(), DateTimeKind::Utc);
}

// Halves round away from zero: 0.0005 s is 0.5 ms and becomes 1 ms, or 10'000 ticks, and 1.2345 s
// is 1234.5 ms and becomes 1235 ms, or 12'350'000 ticks. The negative rows show that rounding is
// to the nearest value and not downwards, since -0.4 ms gives 0 and not -1 ms.
INSTANTIATE_TEST_SUITE_P(Table, DateTimeFractionTest,
                         ::testing::Values(FractionCase{0.0004, 0}, FractionCase{0.0005, 10'000}, FractionCase{-0.0004, 0},
                                           FractionCase{-0.0006, -10'000}, FractionCase{1.2345, 12'350'000},
                                           FractionCase{-86400.0, -TimeSpan::TicksPerDay}));

// The month is moved first and the day is then cut to the length of the new month, so 31 January
// plus one month is 29 February in 2024. Going back 13 months from January 2024 has to borrow two
// years and lands in December 2022.
TEST(DateTime, AddMonthsClampsTheDayToTheTargetMonth) {
    EXPECT_EQ(DateTime(2024, 1, 31, 8, 0, 0).AddMonths(1), DateTime(2024, 2, 29, 8, 0, 0));
    EXPECT_EQ(DateTime(2024, 3, 31).AddMonths(-1), DateTime(2024, 2, 29));
    EXPECT_EQ(DateTime(2024, 11, 15).AddMonths(3), DateTime(2025, 2, 15));
    EXPECT_EQ(DateTime(2024, 1, 15).AddMonths(-13), DateTime(2022, 12, 15));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    EXPECT_THROW(DateTime(9999, 12, 1).AddMonths(1), ArgumentOutOfRangeException);
}

TEST(DateTime, DifferencesAndComparisonsIgnoreTheKind) {
    const DateTime utc(2024, 1, 5, 15, 4, 9, DateTimeKind::Utc);
    const DateTime local(2024, 1, 5, 15, 4, 9, DateTimeKind::Local);
    EXPECT_EQ(utc, local);
    EXPECT_EQ((utc - local).Ticks(), 0);
    const DateTime earlier(2024, 1, 5, 14, 4, 8);
    // 14:04:08 is one hour and one second before 15:04:09, hence -3601; the operands' kinds differ
    // and cause no shift.
    EXPECT_EQ((earlier - utc).TotalSeconds(), -3601.0);
    EXPECT_LT(earlier, local);
    EXPECT_EQ((utc + TimeSpan(1, 0, 0)).Hour(), 16);
    EXPECT_EQ((utc + TimeSpan(1, 0, 0)).Kind(), DateTimeKind::Utc);
}

TEST(DateTime, UtcNowIsTheSystemClock) {
    // time() reads a coarser clock that may lag a few milliseconds behind, so compare with the fine one.
    using namespace std::chrono;
    const auto before = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const DateTime now = DateTime::UtcNow();
    const auto after = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Ten ticks make a microsecond. A clock cut to whole milliseconds would usually fall below the
    // lower bound, so this also checks the resolution of UtcNow.
    const std::int64_t micros = (now.Ticks() - DateTime::UnixEpochTicks) / 10;
    EXPECT_GE(micros, before);
    EXPECT_LE(micros, after);
    EXPECT_EQ(now.Kind(), DateTimeKind::Utc);
}

// Runs each test under one time zone and puts the process's zone back afterwards.
class TimeZoneTest : public ::testing::Test {
protected:
    void UseZone(const char* zone) {
        // Only the first call in a test saves the old value; a second call would otherwise save
        // the test's own zone and TearDown would restore that. The text "\x01" stands for a
        // variable that was not set, which differs from one set to an empty string.
        if (!_saved) _saved = std::getenv("TZ") ? std::string(std::getenv("TZ")) : std::string("\x01");
        setenv("TZ", zone, 1);
        // The C library keeps its zone data until it is told to read TZ again, so changing the
        // variable alone is not enough.
        tzset();
    }
    // GoogleTest calls this after a failed assertion too, so a failing test does not leak its zone
    // into the next one. With nothing saved, UseZone never ran and the environment is left alone.
    void TearDown() override {
        if (!_saved) return;
        if (*_saved == "\x01") unsetenv("TZ");
        else setenv("TZ", _saved->c_str(), 1);
        tzset();
    }

private:
    std::optional<std::string> _saved;
};

// Both times are stored without a kind; the test stamps Utc or Local on them just before
// converting.
struct ZoneCase {
    const char* zone;
    DateTime utc;
    DateTime local;
};

// TimeZoneTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ZoneConversionTest : public TimeZoneTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(ZoneConversionTest, ConvertsBothWays) {
    const ZoneCase& c = GetParam();
    UseZone(c.zone);
    const DateTime toLocal = DateTime::SpecifyKind(c.utc, DateTimeKind::Utc).ToLocalTime();
    EXPECT_EQ(toLocal.Ticks(), c.local.Ticks());
    EXPECT_EQ(toLocal.Kind(), DateTimeKind::Local);
    const DateTime toUtc = DateTime::SpecifyKind(c.local, DateTimeKind::Local).ToUniversalTime();
    EXPECT_EQ(toUtc.Ticks(), c.utc.Ticks());
    EXPECT_EQ(toUtc.Kind(), DateTimeKind::Utc);
}

// The rows cover winter and summer offsets (+1 and +2 hours in Berlin), offsets with half hours
// (12:00 becomes 08:30 in St John's) and a change of date (+14 hours turns 23:00 into 13:00 the
// next day). The UTC row uses the very first instant, far before the Unix epoch.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoneConversionTest,
    ::testing::Values(ZoneCase{"Europe/Berlin", DateTime(2024, 1, 15, 12, 0, 0), DateTime(2024, 1, 15, 13, 0, 0)},
                      ZoneCase{"Europe/Berlin", DateTime(2024, 7, 1, 12, 0, 0), DateTime(2024, 7, 1, 14, 0, 0)},
                      ZoneCase{"America/St_Johns", DateTime(2024, 1, 15, 12, 0, 0), DateTime(2024, 1, 15, 8, 30, 0)},
                      ZoneCase{"Asia/Kolkata", DateTime(1970, 1, 1, 0, 0, 0), DateTime(1970, 1, 1, 5, 30, 0)},
                      ZoneCase{"Pacific/Kiritimati", DateTime(2024, 1, 1, 23, 0, 0), DateTime(2024, 1, 2, 13, 0, 0)},
                      ZoneCase{"UTC", DateTime(1, 1, 1, 0, 0, 0), DateTime(1, 1, 1, 0, 0, 0)}));

TEST_F(TimeZoneTest, RepeatedLocalHourCountsAsStandardTime) {
    UseZone("Europe/Berlin");
    // 2024-10-27 02:30 happens twice in Berlin; standard time (+01:00) is the later instant.
    const DateTime repeated(2024, 10, 27, 2, 30, 0, DateTimeKind::Local);
    // 02:30 less the standard hour is 01:30; the summer offset of two hours would give 00:30.
    EXPECT_EQ(repeated.ToUniversalTime(), DateTime(2024, 10, 27, 1, 30, 0));
}

// Berlin's clocks jump from 02:00 to 03:00 on this day, so 02:30 never occurs. Taking off the
// standard hour gives 01:30 UTC, which is after the change at 01:00 UTC; converting back therefore
// adds two hours and yields 03:30, not the time put in.
TEST_F(TimeZoneTest, SkippedLocalHourUsesTheStandardOffset) {
    UseZone("Europe/Berlin");
    const DateTime skipped(2024, 3, 31, 2, 30, 0, DateTimeKind::Local);
    const DateTime utc = skipped.ToUniversalTime();
    EXPECT_EQ(utc, DateTime(2024, 3, 31, 1, 30, 0));
    EXPECT_EQ(utc.ToLocalTime(), DateTime(2024, 3, 31, 3, 30, 0));
}

// With no kind, each conversion assumes the value is of the other sort: noon gains 5:30 on the way
// to local time and loses 5:30 on the way to universal time. A value already of the target kind
// keeps its ticks.
TEST_F(TimeZoneTest, UnspecifiedKindIsUniversalForToLocalAndLocalForToUniversal) {
    UseZone("Asia/Kolkata");
    const DateTime noon(2024, 6, 1, 12, 0, 0);
    EXPECT_EQ(noon.ToLocalTime(), DateTime(2024, 6, 1, 17, 30, 0));
    EXPECT_EQ(noon.ToUniversalTime(), DateTime(2024, 6, 1, 6, 30, 0));
    const DateTime local = DateTime::SpecifyKind(noon, DateTimeKind::Local);
    EXPECT_EQ(local.ToLocalTime().Ticks(), noon.Ticks());
    const DateTime utc = DateTime::SpecifyKind(noon, DateTimeKind::Utc);
    EXPECT_EQ(utc.ToUniversalTime().Ticks(), noon.Ticks());
}

// The zones are picked for the sign of their offset. Kiritimati is ahead of UTC, so local time
// would pass the upper end; St John's is behind, so local time would fall below zero, and
// universal time would pass the upper end. The result stops at the limit instead of throwing as
// AddTicks does.
TEST_F(TimeZoneTest, ConversionsPastTheRangeAreClamped) {
    UseZone("Pacific/Kiritimati");
    EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Utc).ToLocalTime().Ticks(), DateTime::MaxTicks);
    UseZone("America/St_Johns");
    EXPECT_EQ(DateTime(0, DateTimeKind::Utc).ToLocalTime().Ticks(), 0);
    EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Local).ToUniversalTime().Ticks(), DateTime::MaxTicks);
}

TEST_F(TimeZoneTest, UniversalToLocalAndBackIsTheIdentity) {
    UseZone("America/New_York");
    std::mt19937_64 random(11);
    std::uniform_int_distribution<std::int64_t> instants(DateTime(1900, 1, 1).Ticks(), DateTime(2100, 1, 1).Ticks());
    for (int i = 0; i < 5000; ++i) {
        const DateTime utc(instants(random), DateTimeKind::Utc);
        ASSERT_EQ(utc.ToLocalTime().ToUniversalTime().Ticks(), utc.Ticks()) << utc.Year() << "-" << utc.Month();
    }
}

TEST(TimeSpan, ComponentsOfANegativeSpanAreNegative) {
    // The span is 86400 + 7200 + 180 + 4.005 = 93784.005 seconds before the sign is turned. Parts
    // are cut towards zero, so each carries the sign; rounding down would make Days -2.
    const TimeSpan span = -TimeSpan(1, 2, 3, 4, 5);
    EXPECT_EQ(span.Days(), -1);
    EXPECT_EQ(span.Hours(), -2);
    EXPECT_EQ(span.Minutes(), -3);
    EXPECT_EQ(span.Seconds(), -4);
    EXPECT_EQ(span.Milliseconds(), -5);
    EXPECT_DOUBLE_EQ(span.TotalSeconds(), -93784.005);
}

TEST(TimeSpan, FractionalFactoriesRoundToMillisecondsAndRejectOverflow) {
    EXPECT_EQ(TimeSpan::FromSeconds(1.0004).Ticks(), TimeSpan::TicksPerSecond);
    // -1000.5 ms rounds away from zero to -1001 ms, the same rule as in DateTime::AddSeconds.
    EXPECT_EQ(TimeSpan::FromSeconds(-1.0005).Ticks(), -10'010'000);
    EXPECT_EQ(TimeSpan::FromDays(1.5), TimeSpan(1, 12, 0, 0));
    EXPECT_THROW(TimeSpan::FromDays(1e20), OverflowException);
    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), ArgumentException);
    EXPECT_THROW(TimeSpan::MaxValue() + TimeSpan(1), OverflowException);
    // The negative side of the range reaches further than the positive one, so the lowest value
    // has no counterpart to return.
    EXPECT_THROW(-TimeSpan::MinValue(), OverflowException);
}

}  // namespace
