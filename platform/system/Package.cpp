/*
 * Reports the running package's version and keeps the record of background access. The two halves
 * share nothing: each guards its own file-level state with its own mutex, so a version lookup
 * never waits for an access request. An override, while set, wins over the version numbers built
 * into the program; passing nothing to OverrideVersion brings those back.
 */
#include "platform/system/Package.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace Platform::ApplicationModel {

namespace {

std::mutex packageMutex;
std::optional<PackageVersion> versionOverride;

}  // namespace

PackageId Package::Id() const {
    std::lock_guard lock(packageMutex);
    if (versionOverride) return PackageId(*versionOverride);
    return PackageId(
        PackageVersion{QUILLORA_VERSION_MAJOR, QUILLORA_VERSION_MINOR, QUILLORA_VERSION_BUILD, QUILLORA_VERSION_REVISION});
}

void Package::OverrideVersion(std::optional<PackageVersion> version) {
    std::lock_guard lock(packageMutex);
    versionOverride = version;
}

}  // namespace Platform::ApplicationModel

namespace Platform::ApplicationModel::Background {

namespace {

std::mutex backgroundMutex;
bool hasAccess = false;
std::vector<BackgroundExecutionCall> calls;

// Only the exact text "denied" refuses; an unset, empty or differently cased value such as
// "Denied" grants. The variable is read anew for each request, so a change takes effect at the
// next one.
bool Refused() {
    const char* value = std::getenv("QUILLORA_BACKGROUND_ACCESS");
    return value && std::string_view(value) == "denied";
}

}  // namespace

void BackgroundExecutionManager::RemoveAccess() {
    std::lock_guard lock(backgroundMutex);
    hasAccess = false;
    calls.push_back(BackgroundExecutionCall::RemoveAccess);
}

Async::Task<BackgroundAccessStatus> BackgroundExecutionManager::RequestAccessAsync() {
    const bool refused = Refused();
    {
        // The flag and the log change under one lock, so the flag agrees with the last logged call
        // even when a removal runs at the same time.
        std::lock_guard lock(backgroundMutex);
        hasAccess = !refused;
        calls.push_back(BackgroundExecutionCall::RequestAccess);
    }
    // The task is already finished when the caller gets it.
    return Async::Task<BackgroundAccessStatus>::FromResult(refused ? BackgroundAccessStatus::DeniedByUser
                                                                   : BackgroundAccessStatus::AllowedSubjectToSystemPolicy);
}

bool BackgroundExecutionManager::HasAccess() {
    std::lock_guard lock(backgroundMutex);
    return hasAccess;
}

std::vector<BackgroundExecutionCall> BackgroundExecutionManager::Calls() {
    std::lock_guard lock(backgroundMutex);
    return calls;
}

void BackgroundExecutionManager::ClearCalls() {
    // Clears the log alone; access stays as it was.
    std::lock_guard lock(backgroundMutex);
    calls.clear();
}

}  // namespace Platform::ApplicationModel::Background
