/*
 * Answers questions about the device from the system or from fixed values, unless an override is
 * in place. Each query first takes a copy of its override through Read and falls back to its own
 * source when the slot is empty. The Override functions fill or clear those slots through Write.
 * The slots belong to the process, so an override affects every caller until it is cleared.
 */
#include "platform/system/DeviceProfile.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <mutex>

namespace {

// Guards the four slots below; they are to be reached only through Read and Write.
std::mutex overrideMutex;
std::optional<std::map<std::string, std::string>> qualifierOverride;
std::optional<std::string> versionOverride;
std::optional<std::string> productNameOverride;
std::optional<std::set<std::string>> presentTypesOverride;

// Returns a copy, so the caller can use the value after the lock is released while another thread
// replaces the slot.
template <class T>
std::optional<T> Read(const std::optional<T>& value) {
    std::lock_guard lock(overrideMutex);
    return value;
}

template <class T>
void Write(std::optional<T>& slot, std::optional<T> value) {
    std::lock_guard lock(overrideMutex);
    slot = std::move(value);
}

}  // namespace

namespace Platform::ApplicationModel::Resources::Core {

std::map<std::string, std::string> ResourceContext::QualifierValues() const {
    // An override replaces the whole map: "DeviceFamily" is missing unless it was put in, and an
    // empty map still counts as an override.
    if (auto values = Read(qualifierOverride)) return *values;
    return {{"DeviceFamily", "Desktop"}};
}

void ResourceContext::OverrideQualifierValues(std::optional<std::map<std::string, std::string>> values) {
    Write(qualifierOverride, std::move(values));
}

}  // namespace Platform::ApplicationModel::Resources::Core

namespace Platform::System::Profile {

// Reads up to four numbers from the left and ignores what follows. For "6.1.0-18-amd64" they are
// 6, 1, 0 and 18, and "-amd64" is not looked at.
std::string AnalyticsInfo::PackKernelRelease(const std::string& release) {
    std::uint64_t packed = 0;
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        // Moving to the end of the text leaves the remaining numbers at 0. In "5.15.0-generic" the
        // "-" is passed, the "g" ends the version, and the fourth number is 0.
        while (at < release.size() && !(release[at] >= '0' && release[at] <= '9')) {
            // Only "." and "-" go on to the next number; anything else ends the version.
            if (release[at] != '.' && release[at] != '-') at = release.size();
            else ++at;
        }
        std::uint64_t number = 0;
        while (at < release.size() && release[at] >= '0' && release[at] <= '9') {
            // Capping after every digit keeps a number inside its 16 bits and stops long digit
            // runs from overflowing: 70000 goes 7, 70, 700, 7000, 65535.
            number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(release[at] - '0'), 0xFFFF);
            ++at;
        }
        // Each round moves the earlier numbers up by 16 bits, so after four rounds the first one
        // sits in the top 16.
        packed = (packed << 16) | number;
    }
    return std::to_string(packed);
}

// A Linux machine that runs this client is a computer with a keyboard and a pointer: the desktop family.
AnalyticsVersionInfo AnalyticsInfo::VersionInfo() {
    if (auto version = Read(versionOverride)) return AnalyticsVersionInfo("Windows.Desktop", *version);
    utsname name{};
    // If uname fails the empty text packs to "0".
    const std::string release = ::uname(&name) == 0 ? name.release : "";
    return AnalyticsVersionInfo("Windows.Desktop", PackKernelRelease(release));
}

void AnalyticsInfo::OverrideDeviceFamilyVersion(std::optional<std::string> version) {
    Write(versionOverride, std::move(version));
}

}  // namespace Platform::System::Profile

namespace Platform::Security::ExchangeActiveSyncProvisioning {

std::string EasClientDeviceInformation::SystemProductName() const {
    // An override is returned as it is, without the length limit or the trimming below.
    if (auto name = Read(productNameOverride)) return *name;
    // A missing, unreadable or empty file gives an empty name. getline takes off the line feed,
    // and the loop below removes blanks and carriage returns at the end only.
    std::ifstream in("/sys/class/dmi/id/product_name");
    std::string line;
    // One short line; a longer one is no product name.
    if (!in || !std::getline(in, line) || line.size() > 256) return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

void EasClientDeviceInformation::OverrideSystemProductName(std::optional<std::string> name) {
    Write(productNameOverride, std::move(name));
}

}  // namespace Platform::Security::ExchangeActiveSyncProvisioning

namespace Platform::Foundation::Metadata {

namespace {

// The types of the platform layer that callers ask about.
const std::set<std::string>& BuiltInTypes() {
    // Built once on the first call, which the language makes safe across threads, and constant
    // afterwards, so reading it needs no lock.
    static const std::set<std::string> types{
        "Windows.ApplicationModel.Background.BackgroundExecutionManager",
        "Windows.ApplicationModel.Contacts.ContactManager",
        "Windows.ApplicationModel.Package",
        "Windows.ApplicationModel.Resources.Core.ResourceContext",
        "Windows.Foundation.Metadata.ApiInformation",
        "Windows.Globalization.GeographicRegion",
        "Windows.Graphics.Imaging.BitmapDecoder",
        "Windows.Graphics.Imaging.BitmapEncoder",
        "Windows.Media.Playback.MediaPlayer",
        "Windows.Media.Streaming.Adaptive.AdaptiveMediaSource",
        "Windows.Security.ExchangeActiveSyncProvisioning.EasClientDeviceInformation",
        "Windows.Storage.ApplicationData",
        "Windows.System.Launcher",
        "Windows.System.Profile.AnalyticsInfo",
        "Windows.System.UserProfile.GlobalizationPreferences",
        "Windows.UI.Core.SystemNavigationManager",
        "Windows.UI.Popups.MessageDialog",
        "Windows.UI.ViewManagement.ApplicationView",
        "Windows.UI.Xaml.Controls.Frame",
        "Windows.UI.Xaml.Controls.Page",
        "Windows.Web.Http.HttpClient",
    };
    return types;
}

}  // namespace

// The match is exact, including case and the full namespace. An override stands in for the
// built-in list instead of adding to it, so an empty set makes every type absent.
bool ApiInformation::IsTypePresent(const std::string& typeName) {
    if (auto types = Read(presentTypesOverride)) return types->contains(typeName);
    return BuiltInTypes().contains(typeName);
}

void ApiInformation::OverridePresentTypes(std::optional<std::set<std::string>> typeNames) {
    Write(presentTypesOverride, std::move(typeNames));
}

}  // namespace Platform::Foundation::Metadata
