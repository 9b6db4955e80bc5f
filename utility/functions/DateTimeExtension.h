#pragma once

#include <string>

#include "platform/core/DateTime.h"

namespace Halvo::Utils::Functions {

// Date-time texts in four fixed patterns under the current culture ("/" and ":" are its date and time
// separators), and Unix time stamps in seconds.
class DateTimeExtension {
public:
    // yyyy/MM/dd HH:mm
    static std::string GetDateTimeIn24Format(Platform::DateTime time);
    // yyyy/MM/dd HH:mm:ss
    static std::string GetDateTimeIn24FormatWithSec(Platform::DateTime time);
    // yyyy/MM/dd hh:mm, the hour 01 to 12 with no AM/PM marker
    static std::string GetDateTimeIn12Format(Platform::DateTime time);
    // yyyy/MM/dd hh:mm:ss
    static std::string GetDateTimeIn12FormatWithSec(Platform::DateTime time);

    // Seconds from the local reading of 1970-01-01 00:00:00 UTC (by the zone's rules of that date) to the clock
    // reading of `dateTime`, whatever its kind.
    static double ToUnixTimestamp(Platform::DateTime dateTime);
    // A local date-time, rounded to the millisecond; ArgumentOutOfRangeException outside years 1 to 9999.
    static Platform::DateTime UnixTimeStampToDateTime(double unixTimeStamp);
};

}  // namespace Halvo::Utils::Functions
