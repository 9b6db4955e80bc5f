#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

// What the system says about the device: the resource qualifiers, the analytics version info and the device's
// product name. Each read asks the system again; tests put their own answers in place.
namespace Platform::ApplicationModel::Resources::Core {

class ResourceContext {
public:
    static ResourceContext GetForCurrentView() { return ResourceContext(); }
    // "DeviceFamily" is "Desktop" here.
    std::map<std::string, std::string> QualifierValues() const;

    // For tests: the map every context yields from now on; nothing goes back to the system's.
    static void OverrideQualifierValues(std::optional<std::map<std::string, std::string>> values);
};

}  // namespace Platform::ApplicationModel::Resources::Core

namespace Platform::System::Profile {

class AnalyticsVersionInfo {
public:
    AnalyticsVersionInfo(std::string deviceFamily, std::string deviceFamilyVersion)
        : _deviceFamily(std::move(deviceFamily)), _deviceFamilyVersion(std::move(deviceFamilyVersion)) {}
    // "Windows.Desktop".
    const std::string& DeviceFamily() const { return _deviceFamily; }
    // The decimal text of the running kernel's version packed into 64 bits: major, minor, patch and the first
    // number after them, 16 bits each from the top (6.1.0-18 gives 1688854155231250).
    const std::string& DeviceFamilyVersion() const { return _deviceFamilyVersion; }

private:
    std::string _deviceFamily;
    std::string _deviceFamilyVersion;
};

class AnalyticsInfo {
public:
    static AnalyticsVersionInfo VersionInfo();
    // For tests: the version text VersionInfo yields from now on; nothing goes back to the kernel's.
    static void OverrideDeviceFamilyVersion(std::optional<std::string> version);
    // The packed decimal text of a kernel release text ("6.1.0-18-amd64"); missing numbers count as 0 and
    // numbers above 65535 as 65535.
    static std::string PackKernelRelease(const std::string& release);
};

}  // namespace Platform::System::Profile

namespace Platform::Security::ExchangeActiveSyncProvisioning {

class EasClientDeviceInformation {
public:
    // The system's product name (/sys/class/dmi/id/product_name without its line end); empty where there is
    // none.
    std::string SystemProductName() const;

    // For tests: the product name every instance yields from now on; nothing goes back to the system's.
    static void OverrideSystemProductName(std::optional<std::string> name);
};

}  // namespace Platform::Security::ExchangeActiveSyncProvisioning

namespace Platform::Foundation::Metadata {

class ApiInformation {
public:
    // Whether this platform layer offers the type, by its full platform name. There is no status bar and there
    // are no hardware buttons here.
    static bool IsTypePresent(const std::string& typeName);

    // For tests: the set of present types from now on; nothing goes back to the built-in one.
    static void OverridePresentTypes(std::optional<std::set<std::string>> typeNames);
};

}  // namespace Platform::Foundation::Metadata
