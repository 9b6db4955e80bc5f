#include "platform/system/DeviceProfile.h"

namespace Platform::System::Profile {

// A Linux machine that runs this client is a computer with a keyboard and a pointer: the desktop family.
AnalyticsVersionInfo AnalyticsInfo::VersionInfo() { return AnalyticsVersionInfo("Windows.Desktop"); }

}  // namespace Platform::System::Profile
