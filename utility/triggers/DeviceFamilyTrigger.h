#pragma once

#include <optional>
#include <string>

#include "platform/xaml/VisualState.h"

namespace Halvo::CustomTriggers {

// Active while the running device's full family name ("Windows.Desktop", "Windows.Mobile") is the one asked
// for, compared exactly, as read at the last setting of DeviceFamily.
class DeviceFamilyTrigger : public Platform::Xaml::StateTriggerBase {
public:
    DeviceFamilyTrigger() = default;

    const std::optional<std::string>& DeviceFamily() const { return _queriedDeviceFamily; }
    // Null makes the trigger inactive.
    void DeviceFamily(std::optional<std::string> value);

private:
    std::optional<std::string> _queriedDeviceFamily;
    std::string _currentDeviceFamily;
};

}  // namespace Halvo::CustomTriggers
