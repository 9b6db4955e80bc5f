#pragma once

#include <optional>
#include <string>

namespace Platform::System::Profile {

class AnalyticsVersionInfo {
public:
    // The platform's full family name of the running device: "Windows.Desktop" on a computer.
    std::string DeviceFamily() const;
};

class AnalyticsInfo {
public:
    static const AnalyticsVersionInfo& VersionInfo();

    // For tests: the family the next reads report; nullopt goes back to the running device's.
    static void OverrideDeviceFamily(std::optional<std::string> family);
};

}  // namespace Platform::System::Profile
