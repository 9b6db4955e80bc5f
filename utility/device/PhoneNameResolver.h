#pragma once

#include <optional>
#include <string>

#include "utility/device/CanonicalPhoneName.h"

namespace Halvo::Utils::Device {

// Marketing names of Nokia/Microsoft, HTC, Samsung, LG and Huawei phones from what the phone reports. The tables
// are built once, on first use, and only read afterwards, so any thread may resolve at any time.
class PhoneNameResolver {
public:
    // A new result on every call. A null manufacturer, or a null model of one of the five known makers, raises
    // ArgumentNullException; an unknown maker passes a null model through.
    static CanonicalPhoneName Resolve(const std::optional<std::string>& manufacturer, const std::optional<std::string>& model);

private:
    static CanonicalPhoneName ResolveNokia(const std::string& manufacturer, const std::string& model);
    static CanonicalPhoneName ResolveHtc(const std::string& manufacturer, const std::string& model);
    static CanonicalPhoneName ResolveSamsung(const std::string& manufacturer, const std::string& model);
    static CanonicalPhoneName ResolveLg(const std::string& manufacturer, const std::string& model);
    static CanonicalPhoneName ResolveHuawei(const std::string& manufacturer, const std::string& model);
};

}  // namespace Halvo::Utils::Device
