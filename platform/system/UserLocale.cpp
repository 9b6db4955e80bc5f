/*
 * Derives the user's region and languages from environment variables, with ICU parsing the locale
 * names. Both paths go through LocaleOf; the region then needs just the country, while the
 * languages become BCP-47 tags without duplicates. The override, guarded by a mutex, replaces the
 * language list only and leaves the region to the environment.
 */
#include "platform/system/UserLocale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <unicode/locid.h>

namespace {

std::mutex languagesMutex;
std::optional<std::vector<std::string>> languagesOverride;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsPosix(const std::string& name) { return name == "C" || name == "POSIX" || name.starts_with("C."); }

// "de_DE.UTF-8@euro" as an ICU locale; C and POSIX as en_US.
icu::Locale LocaleOf(std::string name) {
    if (IsPosix(name)) return icu::Locale("en", "US");
    // Without a "." or "@" the search gives npos and the whole name stays.
    name = name.substr(0, name.find_first_of(".@"));
    std::replace(name.begin(), name.end(), '-', '_');
    return icu::Locale::createCanonical(name.c_str());
}

std::string Tag(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = locale.toLanguageTag<std::string>(status);
    // An empty string stands for a failed conversion, which Languages skips.
    return U_FAILURE(status) ? std::string() : tag;
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set, as gettext reads them.
std::string MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = Environment(name);
        if (!value.empty()) return value;
    }
    return "C";
}

}  // namespace

namespace Platform::Globalization {

GeographicRegion::GeographicRegion() {
    std::string name = Environment("LC_ALL");
    if (name.empty()) name = Environment("LANG");
    if (name.empty()) name = "C";
    icu::Locale locale = LocaleOf(name);
    // A bare language such as "de" has no country, so ICU adds the likeliest one, here "DE". The
    // status needs no check: if the country stays empty, the length test below gives "ZZ".
    if (*locale.getCountry() == '\0') {
        UErrorCode status = U_ZERO_ERROR;
        locale.addLikelySubtags(status);
    }
    const char* country = locale.getCountry();
    // A region written as digits ("419") has no two-letter code.
    _code = (std::strlen(country) == 2) ? country : "ZZ";
}

}  // namespace Platform::Globalization

namespace Platform::System::UserProfile {

std::vector<std::string> GlobalizationPreferences::Languages() {
    {
        std::lock_guard lock(languagesMutex);
        if (languagesOverride) return *languagesOverride;
    }
    std::vector<std::string> names;
    const std::string list = Environment("LANGUAGE");
    // With no further colon, end is clamped to the size and start moves past it, which ends the
    // loop. "de:en" has size 5 and gives 0 to 2, then 3 to 5, then start 6 stops. Empty pieces are
    // skipped.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start) names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    // Added last, as the least preferred. It is never empty, because MessagesLocale falls back to
    // "C".
    names.push_back(MessagesLocale());
    std::vector<std::string> tags;
    for (const auto& name : names) {
        const std::string tag = Tag(LocaleOf(name));
        // Duplicates are found by tag rather than by name, since "de_DE" and "de_DE.UTF-8" differ
        // as names but give the same tag.
        if (!tag.empty() && tag != "und" && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
    }
    if (tags.empty()) tags.push_back("en-US");
    return tags;
}

void GlobalizationPreferences::OverrideLanguages(std::optional<std::vector<std::string>> languages) {
    std::lock_guard lock(languagesMutex);
    languagesOverride = std::move(languages);
}

}  // namespace Platform::System::UserProfile
