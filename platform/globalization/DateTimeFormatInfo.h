#pragma once

#include <string>
#include <string_view>

// Date and time texts of a culture, in the shape of the platform's DateTimeFormatInfo. The current culture follows
// the LC_TIME category as setlocale last set it ("C" and "POSIX" are the invariant culture, "/" and ":"); the
// separators are those of ICU's short date and short time patterns for that language and region.
namespace Platform::Globalization {

class DateTimeFormatInfo {
public:
    static DateTimeFormatInfo CurrentInfo();
    static DateTimeFormatInfo InvariantInfo() { return DateTimeFormatInfo(); }
    static DateTimeFormatInfo ForLocale(std::string_view localeName);

    const std::string& DateSeparator() const { return _dateSeparator; }
    const std::string& TimeSeparator() const { return _timeSeparator; }

private:
    std::string _dateSeparator = "/";
    std::string _timeSeparator = ":";
};

}  // namespace Platform::Globalization
