/*
 * Answers questions about the device from three system sources: the device family qualifier, the
 * packed family version and the product name. The family tests share one qualifier lookup, while
 * the version text and the build checks share one parse and split of the version number. A
 * malformed version therefore makes the build checks throw too, not just the version text.
 */
#include "utility/device/DeviceHelper.h"

#include <cstdio>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/system/DeviceProfile.h"

namespace Halvo::Utils::Helper {

namespace {

// The comparison is exact and case-sensitive. A missing qualifier matches no family, so
// GetDeviceFamily then ends at Unknown.
bool FamilyIs(std::string_view family) {
    const auto values = Platform::ApplicationModel::Resources::Core::ResourceContext::GetForCurrentView().QualifierValues();
    const auto found = values.find("DeviceFamily");
    return found != values.end() && found->second == family;
}

// The platform's unsigned 64-bit parse: white space around and a leading "+" allowed, digits only.
std::uint64_t ParseUInt64(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // One sign at most is dropped, and after the trimming, so "+ 5" and "++5" both fail at the
    // digit test below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) throw Platform::FormatException("Input string was not in a correct format.");
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') throw Platform::FormatException("Input string was not in a correct format.");
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently. With
        // 1844674407370955161 read so far, a next digit 5 still fits, but for 6 the bound drops to
        // 1844674407370955160 and this throws.
        if (value > (UINT64_MAX - digit) / 10)
            throw Platform::OverflowException("Value was either too large or too small for a UInt64.");
        value = value * 10 + digit;
    }
    return value;
}

std::array<std::uint64_t, 4> VersionParts() {
    const auto v = ParseUInt64(Platform::System::Profile::AnalyticsInfo::VersionInfo().DeviceFamilyVersion());
    // Four 16-bit fields, highest first: 2814750438211584 splits into 10, 0, 10240 and 16384. The
    // top field needs no mask, as the shift leaves only 16 bits.
    return {v >> 48, (v >> 32) & 0xFFFF, (v >> 16) & 0xFFFF, v & 0xFFFF};
}

std::string ProductName() {
    return Platform::Security::ExchangeActiveSyncProvisioning::EasClientDeviceInformation().SystemProductName();
}

}  // namespace

bool DeviceHelper::IsDesktop() { return FamilyIs("Desktop"); }
bool DeviceHelper::IsMobile() { return FamilyIs("Mobile"); }
bool DeviceHelper::IsIoT() { return FamilyIs("IoT"); }
bool DeviceHelper::IsXbox() { return FamilyIs("Xbox"); }

DeivceFamily DeviceHelper::GetDeviceFamily() {
    if (IsDesktop()) return DeivceFamily::Desktop;
    if (IsMobile()) return DeivceFamily::Mobile;
    if (IsIoT()) return DeivceFamily::IoT;
    if (IsXbox()) return DeivceFamily::Xbox;
    return DeivceFamily::Unknown;
}

std::array<std::string, 4> DeviceHelper::GetDeviceOsVersion() {
    const auto parts = VersionParts();
    return {std::to_string(parts[0]), std::to_string(parts[1]), std::to_string(parts[2]), std::to_string(parts[3])};
}

std::string DeviceHelper::OSVersion() {
    const auto parts = VersionParts();
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
           std::to_string(parts[3]);
}

// The build checks compare the third version part for equality, so a build between or after the
// listed ones satisfies none of them.
bool DeviceHelper::IsTH1OS() { return GetDeviceOsVersion()[2] == "10240"; }
bool DeviceHelper::IsTH2OS() { return GetDeviceOsVersion()[2] == "10586"; }
bool DeviceHelper::IsRS1OS() { return GetDeviceOsVersion()[2] == "14393"; }
bool DeviceHelper::IsRS2OS() { return GetDeviceOsVersion()[2] == "15063"; }

std::string DeviceHelper::DeviceModel() { return ProductName(); }

bool DeviceHelper::IsHighPerformance() {
    const std::string name = ProductName();
    for (const std::string_view number :
         {"927", "1045", "1087", "1104", "1105", "1085", "1116", "1118", "937", "938", "939", "940"}) {
        // A plain substring test: "RM-1045_1012" matches through "1045", and so would a longer
        // number that contains a listed one.
        if (name.find(number) != std::string::npos) return true;
    }
    return false;
}

}  // namespace Halvo::Utils::Helper
