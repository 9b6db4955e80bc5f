#pragma once

#include <string>
#include <string_view>

namespace Platform::Globalization::Detail {

// The C locale's texts are the invariant culture's.
inline bool IsInvariantLocale(std::string_view name) {
    return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

// "de_DE.UTF-8@euro" names the culture by its part before the code set; ICU writes "de-DE" as "de_DE".
inline std::string IcuLocaleName(std::string_view localeName) {
    std::string name(localeName.substr(0, localeName.find_first_of(".@")));
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

}  // namespace Platform::Globalization::Detail
