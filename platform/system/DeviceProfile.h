#pragma once

#include <string>

// What the system says about the device.
namespace Platform::System::Profile {

class AnalyticsVersionInfo {
public:
    explicit AnalyticsVersionInfo(std::string deviceFamily) : _deviceFamily(std::move(deviceFamily)) {}
    // "Windows.Desktop".
    const std::string& DeviceFamily() const { return _deviceFamily; }

private:
    std::string _deviceFamily;
};

class AnalyticsInfo {
public:
    static AnalyticsVersionInfo VersionInfo();
};

}  // namespace Platform::System::Profile
