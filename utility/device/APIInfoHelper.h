#pragma once

namespace Halvo::Utils::Helper {

// Whether the platform offers the phone's status bar and hardware buttons; asked again at every read.
class APIInfoHelper {
public:
    static bool HasStatusBar() { return CheckStatusBar(); }
    static bool HasHardwareButton() { return CheckHardwareButton(); }

private:
    static bool CheckStatusBar();
    static bool CheckHardwareButton();
};

}  // namespace Halvo::Utils::Helper
