/*
 * Does calendar and duration arithmetic on 64-bit counts of 100-nanosecond ticks. Dates become
 * ticks through DateToTicks and come back through DatePart, both working from the day number since
 * 0001-01-01. Fractional amounts are first rounded to whole milliseconds, then range-checked as
 * they are added. Conversions between local and universal time ask the C library for the zone
 * offset at an instant; the local-to-universal direction has to search, because a clock reading
 * can name two instants or none.
 */
#include "platform/core/DateTime.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/core/Exceptions.h"

namespace Platform {

namespace {

constexpr std::int64_t MillisecondsPerDay = 86'400'000;
constexpr std::int64_t DaysPer400Years = 146'097;
constexpr std::int64_t DaysPer100Years = 36'524;
constexpr std::int64_t DaysPer4Years = 1'461;
// Days from 0001-01-01 to 10000-01-01, one past the last valid day: 25 cycles of 400 years less
// the 366 days of year 10000.
constexpr std::int64_t DaysTo10000 = 3'652'059;
constexpr std::int64_t MaxMilliseconds = DaysTo10000 * MillisecondsPerDay;

// Entry m - 1 holds the days before month m and entry 12 the length of the year, so the difference
// of two neighbours is the length of a month.
constexpr std::array<int, 13> DaysToMonth365{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr std::array<int, 13> DaysToMonth366{0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

const std::array<int, 13>& DaysToMonth(int year) { return DateTime::IsLeapYear(year) ? DaysToMonth366 : DaysToMonth365; }

std::int64_t DateToTicks(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        throw ArgumentOutOfRangeException(year < 1 || year > 9999 ? "year" : "month",
                                          "Year, Month, and Day parameters describe an un-representable DateTime.");
    const auto& days = DaysToMonth(year);
    if (day < 1 || day > days[month] - days[month - 1])
        throw ArgumentOutOfRangeException("day", "Year, Month, and Day parameters describe an un-representable DateTime.");
    const std::int64_t y = year - 1;
    // Whole years before this one, plus their leap days, plus the days already past in this year.
    // For 1970-01-01, y is 1969: 718,685 + 492 - 19 + 4 = 719,162 days, which is UnixEpochTicks
    // once multiplied by TicksPerDay.
    const std::int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
    return n * TimeSpan::TicksPerDay;
}

std::int64_t TimeToTicks(int hour, int minute, int second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw ArgumentOutOfRangeException("hour", "Hour, Minute, and Second parameters describe an un-representable DateTime.");
    return hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond;
}

// Rounds to whole milliseconds the way the platform's fractional operations do.
std::int64_t ScaledMilliseconds(double value, std::int64_t scale, const char* paramName) {
    if (std::isnan(value)) throw ArgumentOutOfRangeException(paramName, "Value to add was out of range.");
    // Adding half a unit away from zero before the cast truncates rounds halves outwards: 1.5
    // becomes 2 and -1.5 becomes -2.
    const double millis = value * static_cast<double>(scale) + (value >= 0 ? 0.5 : -0.5);
    // Must come before the cast, since converting a double that does not fit an integer is
    // undefined. The bound also keeps the caller's multiplication into ticks within 64 bits.
    if (millis <= -static_cast<double>(MaxMilliseconds) || millis >= static_cast<double>(MaxMilliseconds))
        throw ArgumentOutOfRangeException(paramName, "Value to add was out of range.");
    return static_cast<std::int64_t>(millis);
}

// Division rounding towards minus infinity, for instants before 1970. One tick before the epoch
// belongs to second -1, where plain division would give second 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

struct ZoneState {
    std::int64_t offsetSeconds = 0;
    bool daylight = false;
};

ZoneState ZoneAt(std::int64_t unixSeconds) {
    static std::once_flag initialised;
    // POSIX does not oblige localtime_r to read TZ itself, so tzset runs once before the first
    // lookup and concurrent first callers wait for it.
    std::call_once(initialised, [] { tzset(); });
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    // A time the C library cannot convert counts as offset zero without daylight saving, so the
    // conversion goes on as if the zone were UTC.
    if (!localtime_r(&t, &parts)) return {};
    return {parts.tm_gmtoff, parts.tm_isdst > 0};
}

// Near either end of the range a zone offset can push the ticks outside it; without this the
// DateTime constructor would throw.
std::int64_t Clamp(std::int64_t ticks) { return std::clamp(ticks, DateTime::MinTicks, DateTime::MaxTicks); }

}  // namespace

TimeSpan::TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds, 0) {}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
    // The parts need not stay within their usual ranges: 90 minutes is one hour and a half, and
    // signs may be mixed. 128 bits hold the sum for any int arguments, so only the final tick
    // count has to be checked.
    const __int128 millis = (static_cast<__int128>(days) * 86400 + static_cast<__int128>(hours) * 3600 +
                             static_cast<__int128>(minutes) * 60 + seconds) *
                                1000 +
                            milliseconds;
    const __int128 ticks = millis * TicksPerMillisecond;
    if (ticks > INT64_MAX || ticks < INT64_MIN)
        throw ArgumentOutOfRangeException("ticks", "TimeSpan overflowed because the duration is too long.");
    _ticks = static_cast<std::int64_t>(ticks);
}

namespace {
// The scale is milliseconds per unit. FromSeconds(0.0625) gives 62.5, then 63 after adding the
// half, so 63 ms; the negative mirrors it at -63 ms.
TimeSpan Interval(double value, double scale) {
    if (std::isnan(value)) throw ArgumentException("TimeSpan does not accept floating point Not-a-Number values.");
    const double millis = value * scale + (value >= 0 ? 0.5 : -0.5);
    // Infinities end up here as overflow too. The limits are whole milliseconds whose tick counts
    // still fit 64 bits, so the multiplication below cannot overflow.
    if (millis > static_cast<double>(INT64_MAX / TimeSpan::TicksPerMillisecond) ||
        millis < static_cast<double>(INT64_MIN / TimeSpan::TicksPerMillisecond))
        throw OverflowException("TimeSpan overflowed because the duration is too long.");
    return TimeSpan(static_cast<std::int64_t>(millis) * TimeSpan::TicksPerMillisecond);
}
}  // namespace

TimeSpan TimeSpan::FromDays(double value) { return Interval(value, 86'400'000.0); }
TimeSpan TimeSpan::FromHours(double value) { return Interval(value, 3'600'000.0); }
TimeSpan TimeSpan::FromMinutes(double value) { return Interval(value, 60'000.0); }
TimeSpan TimeSpan::FromSeconds(double value) { return Interval(value, 1000.0); }
TimeSpan TimeSpan::FromMilliseconds(double value) { return Interval(value, 1.0); }

TimeSpan TimeSpan::operator+(TimeSpan other) const {
    std::int64_t result;
    if (__builtin_add_overflow(_ticks, other._ticks, &result))
        throw OverflowException("TimeSpan overflowed because the duration is too long.");
    return TimeSpan(result);
}

TimeSpan TimeSpan::operator-(TimeSpan other) const {
    std::int64_t result;
    if (__builtin_sub_overflow(_ticks, other._ticks, &result))
        throw OverflowException("TimeSpan overflowed because the duration is too long.");
    return TimeSpan(result);
}

TimeSpan TimeSpan::operator-() const {
    // The most negative 64-bit value has no positive counterpart, so negating it would overflow.
    if (_ticks == INT64_MIN) throw OverflowException("Negating the minimum value of a twos complement number is invalid.");
    return TimeSpan(-_ticks);
}

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : _ticks(ticks), _kind(kind) {
    if (ticks < MinTicks || ticks > MaxTicks)
        throw ArgumentOutOfRangeException("ticks", "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
}

DateTime::DateTime(int year, int month, int day) : _ticks(DateToTicks(year, month, day)) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : _ticks(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second)), _kind(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, kind) {
    if (millisecond < 0 || millisecond > 999)
        throw ArgumentOutOfRangeException("millisecond", "Valid values are between 0 and 999, inclusive.");
    _ticks += millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::UtcNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // Brings the clock's own resolution to ticks; anything finer than 100 nanoseconds is cut off.
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(sinceEpoch);
    return DateTime(UnixEpochTicks + ticks.count(), DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

bool DateTime::IsLeapYear(int year) {
    if (year < 1 || year > 9999) throw ArgumentOutOfRangeException("year", "Year must be between 1 and 9999.");
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DateTime::DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) throw ArgumentOutOfRangeException("month", "Month must be between one and twelve.");
    const auto& days = DaysToMonth(year);
    return days[month] - days[month - 1];
}

void DateTime::DatePart(int* year, int* month, int* day, int* dayOfYear) const {
    // Peels off 400-, 100-, 4- and 1-year cycles, leaving n as the zero-based day of the year. The
    // two caps matter on 2000-12-31: 146,096 days remain after four 400-year cycles, which divides
    // into 4 centuries and is cut to 3; later 1,460 days give 4 years, again cut to 3. That leaves
    // n at 365, day 366 of year 2000.
    std::int64_t n = _ticks / TimeSpan::TicksPerDay;
    const std::int64_t y400 = n / DaysPer400Years;
    n -= y400 * DaysPer400Years;
    std::int64_t y100 = n / DaysPer100Years;
    if (y100 == 4) y100 = 3;  // the last day of a 400-year cycle
    n -= y100 * DaysPer100Years;
    const std::int64_t y4 = n / DaysPer4Years;
    n -= y4 * DaysPer4Years;
    std::int64_t y1 = n / 365;
    if (y1 == 4) y1 = 3;  // the last day of a leap year
    n -= y1 * 365;
    const int y = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    if (year) *year = y;
    if (dayOfYear) *dayOfYear = static_cast<int>(n) + 1;
    if (!month && !day) return;
    const auto& days = DaysToMonth(y);
    // Dividing by 32 never overshoots because no month is longer than 31 days, so the search only
    // has to move forward. Day 59 of a common year (zero-based) starts at month 2, moves to 3 and
    // yields 1 March.
    int m = static_cast<int>(n >> 5) + 1;
    while (n >= days[m]) ++m;
    if (month) *month = m;
    if (day) *day = static_cast<int>(n) - days[m - 1] + 1;
}

int DateTime::Year() const {
    int y = 0;
    DatePart(&y, nullptr, nullptr, nullptr);
    return y;
}

int DateTime::Month() const {
    int m = 0;
    DatePart(nullptr, &m, nullptr, nullptr);
    return m;
}

int DateTime::Day() const {
    int d = 0;
    DatePart(nullptr, nullptr, &d, nullptr);
    return d;
}

int DateTime::DayOfYear() const {
    int d = 0;
    DatePart(nullptr, nullptr, nullptr, &d);
    return d;
}

// Day number 0 plus 1 gives Monday in the enumeration, whose order starts with Sunday at 0. For
// 1970-01-01, 719,163 % 7 is 4, Thursday.
DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<Platform::DayOfWeek>((_ticks / TimeSpan::TicksPerDay + 1) % 7);
}

DateTime DateTime::AddTicks(std::int64_t value) const {
    std::int64_t result;
    // The overflow test comes first, so the range comparisons never judge a wrapped result.
    if (__builtin_add_overflow(_ticks, value, &result) || result < MinTicks || result > MaxTicks)
        throw ArgumentOutOfRangeException("value", "The added or subtracted value results in an un-representable DateTime.");
    return DateTime(result, _kind);
}

DateTime DateTime::AddScaled(double value, std::int64_t millisecondsPerUnit) const {
    // Only the added amount is rounded to milliseconds; finer ticks already in this value survive.
    return AddTicks(ScaledMilliseconds(value, millisecondsPerUnit, "value") * TimeSpan::TicksPerMillisecond);
}

DateTime DateTime::AddMilliseconds(double value) const { return AddScaled(value, 1); }
DateTime DateTime::AddSeconds(double value) const { return AddScaled(value, 1000); }
DateTime DateTime::AddMinutes(double value) const { return AddScaled(value, 60'000); }
DateTime DateTime::AddHours(double value) const { return AddScaled(value, 3'600'000); }
DateTime DateTime::AddDays(double value) const { return AddScaled(value, MillisecondsPerDay); }

DateTime DateTime::AddMonths(int months) const {
    if (months < -120'000 || months > 120'000)
        throw ArgumentOutOfRangeException("months", "Months value must be between +/-120000.");
    int y = 0, m = 0, d = 0;
    DatePart(&y, &m, &d, nullptr);
    // Zero-based month counted from January of year y, so that division and remainder split it
    // into years and months.
    const int i = m - 1 + months;
    if (i >= 0) {
        m = i % 12 + 1;
        y += i / 12;
    } else {
        // C++ division truncates towards zero, hence the shifted terms. January minus one month
        // has i = -1, giving month 12 and one year back; i = -12 gives month 1, also one year
        // back.
        m = 12 + (i + 1) % 12;
        y += (i - 11) / 12;
    }
    if (y < 1 || y > 9999)
        throw ArgumentOutOfRangeException("months", "The added or subtracted value results in an un-representable DateTime.");
    // Cuts the day to the length of the target month: 31 January plus one month is 28 or 29
    // February. The year check above has to precede it, or DaysInMonth would throw naming another
    // parameter.
    d = std::min(d, DaysInMonth(y, m));
    return DateTime(DateToTicks(y, m, d) + _ticks % TimeSpan::TicksPerDay, _kind);
}

DateTime DateTime::AddYears(int years) const {
    if (years < -10'000 || years > 10'000)
        throw ArgumentOutOfRangeException("years", "The added or subtracted value results in an un-representable DateTime.");
    // The limit on years keeps the product within what AddMonths accepts. 29 February moves to 28
    // February when the target year is not a leap year.
    return AddMonths(years * 12);
}

DateTime DateTime::ToLocalTime() const {
    if (_kind == DateTimeKind::Local) return *this;
    // The zone is looked up by whole second, but the offset is added to the full tick count, so
    // the fraction of a second is kept.
    const std::int64_t utcSeconds = FloorDiv(_ticks - UnixEpochTicks, TimeSpan::TicksPerSecond);
    const std::int64_t offset = ZoneAt(utcSeconds).offsetSeconds;
    return DateTime(Clamp(_ticks + offset * TimeSpan::TicksPerSecond), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (_kind == DateTimeKind::Utc) return *this;
    // Seconds since 1970 as the local clock would count them, which differ from true Unix seconds
    // by the offset being sought.
    const std::int64_t local = FloorDiv(_ticks - UnixEpochTicks, TimeSpan::TicksPerSecond);

    // The offsets in force around this reading; a reading is valid under an offset when the instant it names
    // under that offset really has it. Two valid offsets: the reading repeats (clocks went back) and counts as
    // standard time. None: the reading fell into a gap (clocks went forward) and the standard offset applies.
    std::vector<ZoneState> nearby;
    // Two days either way reaches past the reading by more than an offset, so the offsets before
    // and after a nearby change are both met. Equal offsets are kept once.
    for (std::int64_t shift : {-2 * 86400LL, -86400LL, 0LL, 86400LL, 2 * 86400LL}) {
        const ZoneState z = ZoneAt(local + shift);
        if (std::none_of(nearby.begin(), nearby.end(), [&](const ZoneState& n) { return n.offsetSeconds == z.offsetSeconds; }))
            nearby.push_back(z);
    }
    std::vector<ZoneState> valid;
    for (const ZoneState& z : nearby)
        if (ZoneAt(local - z.offsetSeconds).offsetSeconds == z.offsetSeconds) valid.push_back(z);
    // Take a change from +1 to +2 hours at 01:00 UTC and the reading 02:30. Read as +1 it is 01:30
    // UTC, where +2 applies; read as +2 it is 00:30 UTC, where +1 applies. Neither is valid, so
    // all nearby offsets compete and standard +1 gives 01:30 UTC.
    const std::vector<ZoneState>& pool = valid.empty() ? nearby : valid;
    ZoneState chosen = pool.front();
    for (const ZoneState& z : pool) {
        // Standard time beats daylight time whatever the offsets. Between two of the same sort the
        // smaller offset wins, which is the later instant.
        if (z.daylight != chosen.daylight) {
            if (!z.daylight) chosen = z;
        } else if (z.offsetSeconds < chosen.offsetSeconds) {
            chosen = z;
        }
    }
    return DateTime(Clamp(_ticks - chosen.offsetSeconds * TimeSpan::TicksPerSecond), DateTimeKind::Utc);
}

}  // namespace Platform
