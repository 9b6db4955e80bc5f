#pragma once

#include <string>

namespace Halvo::Utils::Global {

class LocaleUtils {
public:
    // The user's home region in two letters.
    static std::string GetLocale();
    // The most preferred language tag; ArgumentOutOfRangeException when the user prefers none.
    static std::string GetLanguage();
};

}  // namespace Halvo::Utils::Global
