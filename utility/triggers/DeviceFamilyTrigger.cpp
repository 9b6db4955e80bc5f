/*
 * Setting the wanted family rereads the device's own name and activates the trigger on a
 * case-sensitive match; no later event re-evaluates it.
 */
#include "utility/triggers/DeviceFamilyTrigger.h"

#include "platform/system/DeviceProfile.h"

namespace Halvo::CustomTriggers {

void DeviceFamilyTrigger::DeviceFamily(std::optional<std::string> value) {
    _queriedDeviceFamily = std::move(value);
    _currentDeviceFamily = Platform::System::Profile::AnalyticsInfo::VersionInfo().DeviceFamily();
    SetActive(_queriedDeviceFamily.has_value() && *_queriedDeviceFamily == _currentDeviceFamily);
}

}  // namespace Halvo::CustomTriggers
