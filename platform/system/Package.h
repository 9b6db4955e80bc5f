#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/async/Task.h"

namespace Platform::ApplicationModel {

struct PackageVersion {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Build = 0;
    std::uint16_t Revision = 0;
    friend bool operator==(const PackageVersion&, const PackageVersion&) = default;
};

class PackageId {
public:
    explicit PackageId(PackageVersion version) : _version(version) {}
    PackageVersion Version() const { return _version; }

private:
    PackageVersion _version;
};

// The running program's package: its version is the build's project version.
class Package {
public:
    static Package Current() { return Package(); }
    PackageId Id() const;

    // For tests: the version every package yields from now on; nothing goes back to the build's.
    static void OverrideVersion(std::optional<PackageVersion> version);
};

}  // namespace Platform::ApplicationModel

namespace Platform::ApplicationModel::Background {

enum class BackgroundAccessStatus {
    Unspecified = 0,
    AllowedWithAlwaysOnRealTimeConnectivity = 1,
    AllowedMayUseActiveRealTimeConnectivity = 2,
    Denied = 3,
    AlwaysAllowed = 4,
    AllowedSubjectToSystemPolicy = 5,
    DeniedBySystemPolicy = 6,
    DeniedByUser = 7,
};

enum class BackgroundExecutionCall { RemoveAccess, RequestAccess };

// Background execution is the system's to schedule here; the program keeps only whether it holds access.
// A request is granted (AllowedSubjectToSystemPolicy) unless QUILLORA_BACKGROUND_ACCESS is "denied", which
// refuses it (DeniedByUser).
class BackgroundExecutionManager {
public:
    static void RemoveAccess();
    static Async::Task<BackgroundAccessStatus> RequestAccessAsync();

    // Whether the last request was granted and no removal came after it.
    static bool HasAccess();
    // The calls so far, oldest first, so that tests see what a caller did.
    static std::vector<BackgroundExecutionCall> Calls();
    static void ClearCalls();
};

}  // namespace Platform::ApplicationModel::Background
