/*
 * Detects two phone features by looking up their Windows Runtime types by full name, so a misspelt
 * name would read as absent.
 */
#include "utility/device/APIInfoHelper.h"

#include "platform/system/DeviceProfile.h"

namespace Halvo::Utils::Helper {

using Platform::Foundation::Metadata::ApiInformation;

bool APIInfoHelper::CheckStatusBar() { return ApiInformation::IsTypePresent("Windows.UI.ViewManagement.StatusBar"); }

bool APIInfoHelper::CheckHardwareButton() { return ApiInformation::IsTypePresent("Windows.Phone.UI.Input.HardwareButtons"); }

}  // namespace Halvo::Utils::Helper
