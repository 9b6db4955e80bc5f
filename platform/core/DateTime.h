/*
 * Represents durations and calendar dates as single 64-bit tick counts, so comparison and
 * arithmetic are integer operations and the fields are worked out on demand. TimeSpan may be
 * negative and spans the full 64-bit range; DateTime stays between MinTicks and MaxTicks, which
 * its constructors and AddTicks enforce. Dates and durations meet in the operators: two dates
 * differ by a TimeSpan, and a TimeSpan added to a date goes through AddTicks. The kind travels
 * along with a date and steers the zone conversions.
 */
#pragma once

#include <compare>
#include <cstdint>

namespace Platform {

// A signed duration in 100-nanosecond ticks.
class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr std::int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr std::int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr std::int64_t TicksPerDay = TicksPerHour * 24;

    constexpr TimeSpan() = default;
    // Explicit, so a bare integer is never silently taken for a duration.
    constexpr explicit TimeSpan(std::int64_t ticks) : _ticks(ticks) {}
    TimeSpan(int hours, int minutes, int seconds);
    // Parts are summed as given, without limits on each; a total beyond 64-bit ticks raises
    // ArgumentOutOfRangeException.
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
    // The fractional forms round to the nearest millisecond, as the platform does.
    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);

    static constexpr TimeSpan Zero() { return TimeSpan(0); }
    static constexpr TimeSpan MinValue() { return TimeSpan(INT64_MIN); }
    static constexpr TimeSpan MaxValue() { return TimeSpan(INT64_MAX); }

    constexpr std::int64_t Ticks() const { return _ticks; }
    // The parts truncate towards zero and carry the sign of the whole. For -90 minutes, Hours is
    // -1 and Minutes is -30, while TotalHours is -1.5.
    constexpr int Days() const { return static_cast<int>(_ticks / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(_ticks / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(_ticks / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(_ticks / TicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(_ticks / TicksPerMillisecond % 1000); }

    // The Total forms express the whole duration in one unit. A double holds integers exactly up
    // to 2^53, so very long durations lose their last ticks.
    double TotalDays() const { return static_cast<double>(_ticks) / TicksPerDay; }
    double TotalHours() const { return static_cast<double>(_ticks) / TicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(_ticks) / TicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(_ticks) / TicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(_ticks) / TicksPerMillisecond; }

    // Overflow raises OverflowException.
    TimeSpan operator+(TimeSpan other) const;
    TimeSpan operator-(TimeSpan other) const;
    TimeSpan operator-() const;

    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    std::int64_t _ticks = 0;
};

enum class DateTimeKind { Unspecified, Utc, Local };

// The order matters: DateTime::DayOfWeek casts a remainder from 0 to 6 straight to this type.
enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// A calendar date and clock time, 100-nanosecond ticks since 0001-01-01 00:00:00 (years 1 to 9999), with a kind.
// Comparisons and differences look at the clock reading only, never at the kind.
class DateTime {
public:
    static constexpr std::int64_t MinTicks = 0;
    // The last tick of 9999-12-31, one less than 3,652,059 whole days.
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    // 1970-01-01 00:00:00, which is 719,162 days after the first day.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    // Out-of-range arguments raise ArgumentOutOfRangeException.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day);
    DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind = DateTimeKind::Unspecified);
    // DateTimeKind is a scoped enumeration and does not convert to int, so a seventh argument
    // selects this overload only when it is a number.
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime Now();
    static DateTime UtcNow();
    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    // Relabels the same clock reading without shifting it; ToLocalTime and ToUniversalTime are the
    // ones that convert.
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind) { return DateTime(value._ticks, kind); }
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    std::int64_t Ticks() const { return _ticks; }
    DateTimeKind Kind() const { return _kind; }
    int Year() const;
    int Month() const;
    int Day() const;
    int DayOfYear() const;
    Platform::DayOfWeek DayOfWeek() const;
    // Ticks are never negative here, so the remainders of these clock fields are not either.
    int Hour() const { return static_cast<int>(_ticks / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(_ticks / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(_ticks / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(_ticks / TimeSpan::TicksPerMillisecond % 1000); }
    // Midnight of the same day, with the kind kept.
    DateTime Date() const { return DateTime(_ticks - _ticks % TimeSpan::TicksPerDay, _kind); }
    TimeSpan TimeOfDay() const { return TimeSpan(_ticks % TimeSpan::TicksPerDay); }

    // A result outside years 1 to 9999 raises ArgumentOutOfRangeException. The fractional forms round to the
    // nearest millisecond, as the platform does.
    DateTime Add(TimeSpan value) const { return AddTicks(value.Ticks()); }
    // The shared range check for Add, the fractional forms and the operators; AddMonths and
    // AddYears rebuild the date from its calendar parts instead.
    DateTime AddTicks(std::int64_t value) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    // By the system's time-zone rules (TZ). An unspecified kind counts as universal for ToLocalTime and as
    // local for ToUniversalTime; results past either end of the range are clamped to it.
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    // Both operands lie between 0 and MaxTicks, so the difference always fits.
    TimeSpan operator-(DateTime other) const { return TimeSpan(_ticks - other._ticks); }
    DateTime operator-(TimeSpan value) const { return AddTicks(-value.Ticks()); }
    DateTime operator+(TimeSpan value) const { return AddTicks(value.Ticks()); }
    bool operator==(const DateTime& other) const { return _ticks == other._ticks; }
    std::strong_ordering operator<=>(const DateTime& other) const { return _ticks <=> other._ticks; }

private:
    DateTime AddScaled(double value, std::int64_t millisecondsPerUnit) const;
    // Null pointers mark parts that are not wanted; the month search is skipped when both month
    // and day are null.
    void DatePart(int* year, int* month, int* day, int* dayOfYear) const;

    // The default is midnight on 0001-01-01, the same as MinValue.
    std::int64_t _ticks = 0;
    DateTimeKind _kind = DateTimeKind::Unspecified;
};

}  // namespace Platform
