/*
 * Formats date-times with fixed field order and culture-dependent separators, and converts between
 * date-times and Unix seconds. The four format methods differ only in the two flags they pass to
 * one formatter. Both conversions start from the same UTC epoch.
 */
#include "utility/functions/DateTimeExtension.h"

#include <cstdio>

#include "platform/globalization/DateTimeFormatInfo.h"

namespace Halvo::Utils::Functions {

using Platform::DateTime;

namespace {

std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string Format(DateTime time, bool twentyFourHours, bool withSeconds) {
    const auto info = Platform::Globalization::DateTimeFormatInfo::CurrentInfo();
    char year[8];
    std::snprintf(year, sizeof year, "%04d", time.Year());
    // Hours 0 and 12 both become 12, the rest their remainder: 13 gives "01" and 23 gives "11".
    const int hour = twentyFourHours ? time.Hour() : (time.Hour() % 12 == 0 ? 12 : time.Hour() % 12);
    std::string out = std::string(year) + info.DateSeparator() + TwoDigits(time.Month()) + info.DateSeparator() +
                      TwoDigits(time.Day()) + " " + TwoDigits(hour) + info.TimeSeparator() + TwoDigits(time.Minute());
    if (withSeconds) out += info.TimeSeparator() + TwoDigits(time.Second());
    return out;
}

DateTime UnixEpoch() { return DateTime(1970, 1, 1, 0, 0, 0, 0, Platform::DateTimeKind::Utc); }

}  // namespace

std::string DateTimeExtension::GetDateTimeIn24Format(DateTime time) { return Format(time, true, false); }
std::string DateTimeExtension::GetDateTimeIn24FormatWithSec(DateTime time) { return Format(time, true, true); }
std::string DateTimeExtension::GetDateTimeIn12Format(DateTime time) { return Format(time, false, false); }
std::string DateTimeExtension::GetDateTimeIn12FormatWithSec(DateTime time) { return Format(time, false, true); }

// The epoch is made local because the subtraction compares clock readings. In a zone eight hours
// ahead at the epoch, 1970-01-01 09:00 minus 08:00 gives 3600.
double DateTimeExtension::ToUnixTimestamp(DateTime dateTime) { return (dateTime - UnixEpoch().ToLocalTime()).TotalSeconds(); }

DateTime DateTimeExtension::UnixTimeStampToDateTime(double unixTimeStamp) {
    // The seconds are added in UTC and converted last, so the zone offset is that of the resulting
    // moment, not of the epoch.
    return UnixEpoch().AddSeconds(unixTimeStamp).ToLocalTime();
}

}  // namespace Halvo::Utils::Functions
