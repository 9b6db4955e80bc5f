#include "platform/services/AnalyticsInfo.h"

namespace Platform::System::Profile {

namespace {
std::optional<std::string>& Override() {
    static std::optional<std::string> family;
    return family;
}
}  // namespace

// A Linux machine that runs this client is a computer with a keyboard and a pointer: the desktop family.
std::string AnalyticsVersionInfo::DeviceFamily() const { return Override().value_or("Windows.Desktop"); }

const AnalyticsVersionInfo& AnalyticsInfo::VersionInfo() {
    static const AnalyticsVersionInfo info;
    return info;
}

void AnalyticsInfo::OverrideDeviceFamily(std::optional<std::string> family) { Override() = std::move(family); }

}  // namespace Platform::System::Profile
