#pragma once

#include <optional>
#include <string>
#include <vector>

// The user's region and languages from the process locale: LANGUAGE (a colon-separated list of languages), then
// the first set one of LC_ALL, LC_MESSAGES and LANG. "C" and "POSIX" stand for en-US.
namespace Platform::Globalization {

class GeographicRegion {
public:
    // The user's home region: the region of LC_ALL, else LANG, else the likeliest region of that language.
    GeographicRegion();
    // Two upper-case letters ("DE"); "US" for the C locale.
    const std::string& CodeTwoLetter() const { return _code; }

private:
    std::string _code;
};

}  // namespace Platform::Globalization

namespace Platform::System::UserProfile {

class GlobalizationPreferences {
public:
    // BCP-47 tags, most preferred first, each once ("de-DE", "en-GB"). Never empty unless a test says so.
    static std::vector<std::string> Languages();

    // For tests: the list Languages yields from now on; nothing goes back to the environment.
    static void OverrideLanguages(std::optional<std::vector<std::string>> languages);
};

}  // namespace Platform::System::UserProfile
