/*
 * Reads the user's region and first language from two separate system settings, so the two need
 * not agree.
 */
#include "utility/device/LocaleUtils.h"

#include "platform/core/Exceptions.h"
#include "platform/system/UserLocale.h"

namespace Halvo::Utils::Global {

std::string LocaleUtils::GetLocale() { return Platform::Globalization::GeographicRegion().CodeTwoLetter(); }

std::string LocaleUtils::GetLanguage() {
    const auto languages = Platform::System::UserProfile::GlobalizationPreferences::Languages();
    // Checked first because front() on an empty list is undefined behaviour.
    if (languages.empty()) throw Platform::ArgumentOutOfRangeException("index");
    return languages.front();
}

}  // namespace Halvo::Utils::Global
