/*
 * Works out a locale's date and time separators by reading them out of ICU's short date and short
 * time patterns. ForLocale builds the two formats, PatternOf takes their pattern text and
 * SeparatorBetween cuts out the literal between two neighbouring fields; a step that yields
 * nothing leaves the invariant "/" or ":" in place. CurrentInfo asks the C library for the LC_TIME
 * name and goes through ForLocale when that name differs from the one it has cached.
 */
#include "platform/globalization/DateTimeFormatInfo.h"

#include <clocale>
#include <memory>
#include <mutex>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include "platform/globalization/LocaleDetail.h"

namespace Platform::Globalization {

namespace {

bool IsFieldLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The literal text behind the first field of one of `from` up to the next field, when that field is one of `to`;
// empty otherwise. Quoted text counts as literal.
std::string SeparatorBetween(const icu::UnicodeString& pattern, std::u16string_view from, std::u16string_view to) {
    const int32_t n = pattern.length();
    int32_t i = 0;
    bool quoted = false;
    // Passes over fields that are not in `from`: in "a h:mm" the letter a is skipped and the scan
    // stops at h.
    for (; i < n; ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') quoted = !quoted;
        else if (!quoted && from.find(c) != std::u16string_view::npos) break;
    }
    if (i == n) return {};
    const char16_t field = pattern.charAt(i);
    while (i < n && pattern.charAt(i) == field) ++i;
    icu::UnicodeString literal;
    for (; i < n; ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && IsFieldLetter(c)) {
            if (to.find(c) == std::u16string_view::npos) return {};
            std::string out;
            // In "d. M. yy" the literal between d and M is ". ", which trimming turns into ".".
            literal.trim().toUTF8String(out);
            return out;
        } else {
            literal.append(c);
        }
    }
    return {};
}

void PatternOf(const icu::DateFormat* format, icu::UnicodeString& pattern) {
    // A format of another class leaves the pattern as it was, here empty, and SeparatorBetween
    // returns an empty text for that.
    if (const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format)) simple->toPattern(pattern);
}

}  // namespace

DateTimeFormatInfo DateTimeFormatInfo::ForLocale(std::string_view localeName) {
    DateTimeFormatInfo info;
    if (Detail::IsInvariantLocale(localeName)) return info;
    const icu::Locale locale(icu::Locale::createCanonical(Detail::IcuLocaleName(localeName).c_str()));
    icu::UnicodeString datePattern;
    icu::UnicodeString timePattern;
    std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    std::unique_ptr<icu::DateFormat> time(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    if (date) PatternOf(date.get(), datePattern);
    if (time) PatternOf(time.get(), timePattern);
    const std::string dateSeparator = SeparatorBetween(datePattern, u"yMdL", u"yMdL");
    const std::string timeSeparator = SeparatorBetween(timePattern, u"HhKk", u"m");
    if (!dateSeparator.empty()) info._dateSeparator = dateSeparator;
    if (!timeSeparator.empty()) info._timeSeparator = timeSeparator;
    return info;
}

DateTimeFormatInfo DateTimeFormatInfo::CurrentInfo() {
    // Building ICU's formats is slow, so the last culture is kept for as long as the locale stays.
    static std::mutex mutex;
    // "C" matches the default-constructed info below, so a process in the C locale does not reach
    // ICU.
    static std::string cachedName = "C";
    static DateTimeFormatInfo cached;
    const char* current = std::setlocale(LC_TIME, nullptr);
    const std::string name = current ? current : "C";
    std::lock_guard lock(mutex);
    if (name != cachedName) {
        // The name is stored last: if ForLocale throws, the old name still belongs to the old info
        // and the next call tries again.
        cached = ForLocale(name);
        cachedName = name;
    }
    return cached;
}

}  // namespace Platform::Globalization
