#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Halvo::Utils::Helper {

// The type name is spelled as callers know it.
enum class DeivceFamily : std::int32_t { Desktop = 0, Mobile = 1, IoT = 2, Xbox = 3, Unknown = 4 };

// The device and its operating system, asked of the system afresh at every read.
class DeviceHelper {
public:
    static bool IsDesktop();
    static bool IsMobile();
    static bool IsIoT();
    static bool IsXbox();
    static DeivceFamily GetDeviceFamily();

    // "major.minor.build.revision" of the packed device family version. A version text that is not an unsigned
    // 64-bit decimal number raises FormatException, or OverflowException past the range.
    static std::string OSVersion();
    static bool IsTH1OS();
    static bool IsTH2OS();
    static bool IsRS1OS();
    static bool IsRS2OS();

    static std::string DeviceModel();
    // One of the model numbers of the fast phones occurs anywhere in the product name.
    static bool IsHighPerformance();

private:
    friend struct DeviceHelperTestAccess;
    static std::array<std::string, 4> GetDeviceOsVersion();
};

}  // namespace Halvo::Utils::Helper
