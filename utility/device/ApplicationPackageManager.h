#pragma once

#include "platform/async/Task.h"
#include "platform/system/Package.h"

namespace Halvo::Utils::Application {

class ApplicationPackageManager {
public:
    ApplicationPackageManager() = default;

    // After the package version changed (the local setting "AppVersion" holds the last one, build number first),
    // withdraws background access; then always requests it and yields the answer.
    static Platform::Async::Task<Platform::ApplicationModel::Background::BackgroundAccessStatus> CheckAppVersion();
};

}  // namespace Halvo::Utils::Application
