/*
 * Renews background access after a package update, comparing the running version with the text
 * kept in local settings.
 */
#include "utility/device/ApplicationPackageManager.h"

#include <string>

#include "platform/storage/ApplicationData.h"

namespace Halvo::Utils::Application {

using Platform::ApplicationModel::Background::BackgroundAccessStatus;
using Platform::ApplicationModel::Background::BackgroundExecutionManager;

Platform::Async::Task<BackgroundAccessStatus> ApplicationPackageManager::CheckAppVersion() {
    const auto version = Platform::ApplicationModel::Package::Current().Id().Version();
    const std::string text = std::to_string(version.Build) + "." + std::to_string(version.Major) + "." +
                             std::to_string(version.Minor) + "." + std::to_string(version.Revision);
    auto& values = Platform::Storage::ApplicationData::Current()->LocalSettings()->Values();
    const auto stored = values.Lookup("AppVersion");
    const auto* storedText = stored ? std::get_if<std::string>(&*stored) : nullptr;
    // An absent entry, as on a first run, or one that is not text counts as a changed version.
    if (!storedText || *storedText != text) {
        values.Insert("AppVersion", text);
        BackgroundExecutionManager::RemoveAccess();
    }
    co_return co_await BackgroundExecutionManager::RequestAccessAsync();
}

}  // namespace Halvo::Utils::Application
