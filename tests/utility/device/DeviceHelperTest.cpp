/*
 * Checks the device queries: family, OS version, model name, performance class and optional
 * platform types. A test usually plants an answer in one of the platform classes, calls the static
 * helpers and compares what they make of it. Planted answers hold for the whole process, so the
 * DeviceTest fixture withdraws them after each test, and a test that plants nothing sees the real
 * machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/system/DeviceProfile.h"
#include "utility/device/APIInfoHelper.h"
#include "utility/device/DeviceHelper.h"

using namespace Halvo::Utils::Helper;
using Platform::ApplicationModel::Resources::Core::ResourceContext;
using Platform::Foundation::Metadata::ApiInformation;
using Platform::Security::ExchangeActiveSyncProvisioning::EasClientDeviceInformation;
using Platform::System::Profile::AnalyticsInfo;

namespace Halvo::Utils::Helper {
// Forwards to GetDeviceOsVersion, so that a test can compare the four parts as separate strings.
// It stands outside the anonymous namespace, where a type could not be named from another file.
struct DeviceHelperTestAccess {
    static std::array<std::string, 4> GetDeviceOsVersion() { return DeviceHelper::GetDeviceOsVersion(); }
};
}  // namespace Halvo::Utils::Helper

namespace {

class DeviceTest : public ::testing::Test {
protected:
    // Passing nullopt withdraws an override; a value left behind would decide the result of a
    // later test. This also runs after a failed expectation.
    void TearDown() override {
        ResourceContext::OverrideQualifierValues(std::nullopt);
        AnalyticsInfo::OverrideDeviceFamilyVersion(std::nullopt);
        EasClientDeviceInformation::OverrideSystemProductName(std::nullopt);
        ApiInformation::OverridePresentTypes(std::nullopt);
    }
};

struct FamilyCase {
    std::optional<std::string> qualifier;
    DeivceFamily family;
};

class DeviceFamilyTest : public DeviceTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(DeviceFamilyTest, OnlyTheExactQualifierCounts) {
    const auto& c = GetParam();
    // Language is there in each case, so nullopt tests a filled map without a DeviceFamily entry,
    // not an empty map.
    std::map<std::string, std::string> values{{"Language", "en-US"}};
    if (c.qualifier) values["DeviceFamily"] = *c.qualifier;
    ResourceContext::OverrideQualifierValues(values);
    EXPECT_EQ(DeviceHelper::GetDeviceFamily(), c.family);
    // At most one of the four predicates may hold. For "desktop" in lower case the family is
    // Unknown, and all four must be false.
    EXPECT_EQ(DeviceHelper::IsDesktop(), c.family == DeivceFamily::Desktop);
    EXPECT_EQ(DeviceHelper::IsMobile(), c.family == DeivceFamily::Mobile);
    EXPECT_EQ(DeviceHelper::IsIoT(), c.family == DeivceFamily::IoT);
    EXPECT_EQ(DeviceHelper::IsXbox(), c.family == DeivceFamily::Xbox);
}

INSTANTIATE_TEST_SUITE_P(Qualifiers, DeviceFamilyTest,
                         ::testing::Values(FamilyCase{"Desktop", DeivceFamily::Desktop},
                                           FamilyCase{"Mobile", DeivceFamily::Mobile}, FamilyCase{"IoT", DeivceFamily::IoT},
                                           FamilyCase{"Xbox", DeivceFamily::Xbox}, FamilyCase{"desktop", DeivceFamily::Unknown},
                                           FamilyCase{"Team", DeivceFamily::Unknown},
                                           FamilyCase{std::nullopt, DeivceFamily::Unknown}));

TEST_F(DeviceTest, ThisMachineIsADesktop) {
    EXPECT_EQ(DeviceHelper::GetDeviceFamily(), DeivceFamily::Desktop);
    // Pins the number behind Unknown: adding a family ahead of it would shift the number and fail
    // here.
    EXPECT_EQ(static_cast<int>(DeivceFamily::Unknown), 4);
}

TEST_F(DeviceTest, ThePackedVersionSplitsIntoFourSixteenBitParts) {
    // The number is (10 << 48) + (15063 << 16), so the parts from the top are 10, 0, 15063 and 0.
    AnalyticsInfo::OverrideDeviceFamilyVersion("2814750754275328");
    EXPECT_EQ(DeviceHelperTestAccess::GetDeviceOsVersion(), (std::array<std::string, 4>{"10", "0", "15063", "0"}));
    EXPECT_EQ(DeviceHelper::OSVersion(), "10.0.15063.0");
    EXPECT_TRUE(DeviceHelper::IsRS2OS());
    EXPECT_FALSE(DeviceHelper::IsTH1OS());
    EXPECT_FALSE(DeviceHelper::IsTH2OS());
    EXPECT_FALSE(DeviceHelper::IsRS1OS());

    // All four parts at their widest, and each read asks again.
    AnalyticsInfo::OverrideDeviceFamilyVersion("18446744073709551615");
    EXPECT_EQ(DeviceHelper::OSVersion(), "65535.65535.65535.65535");
    AnalyticsInfo::OverrideDeviceFamilyVersion(std::to_string((10ull << 48) | (14393ull << 16) | 1593));
    EXPECT_TRUE(DeviceHelper::IsRS1OS());
    EXPECT_EQ(DeviceHelper::OSVersion(), "10.0.14393.1593");
}

TEST_F(DeviceTest, AVersionThatIsNotAnUnsignedNumberReachesTheCaller) {
    for (const char* bad : {"", "10.0.15063.0", "-1", "abc"}) {
        AnalyticsInfo::OverrideDeviceFamilyVersion(bad);
        EXPECT_THROW(DeviceHelper::OSVersion(), Platform::FormatException) << bad;
        EXPECT_THROW(DeviceHelper::IsRS2OS(), Platform::FormatException) << bad;
    }
    // This is 2^64, one more than the widest value accepted above, and it must overflow instead of
    // wrapping to zero.
    AnalyticsInfo::OverrideDeviceFamilyVersion("18446744073709551616");
    EXPECT_THROW(DeviceHelper::OSVersion(), Platform::OverflowException);
}

// No override is set, so only the shape can be checked: three dots mean four parts, and a text
// starting with "0." would mean a major part of zero.
TEST_F(DeviceTest, TheRunningKernelGivesAParsableVersion) {
    const auto version = DeviceHelper::OSVersion();
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
    EXPECT_NE(version.substr(0, 2), "0.") << version;
}

struct ProductCase {
    const char* name;
    bool highPerformance;
};

class HighPerformanceTest : public DeviceTest, public ::testing::WithParamInterface<ProductCase> {};

// RM-19401 counts although its 940 sits inside a longer number, so this is a search in the text
// and not a comparison of whole model numbers.
TEST_P(HighPerformanceTest, LooksForTheNumbersAnywhere) {
    EasClientDeviceInformation::OverrideSystemProductName(GetParam().name);
    EXPECT_EQ(DeviceHelper::IsHighPerformance(), GetParam().highPerformance);
    EXPECT_EQ(DeviceHelper::DeviceModel(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Names, HighPerformanceTest,
                         ::testing::Values(ProductCase{"RM-1045", true}, ProductCase{"RM-1075", false},
                                           ProductCase{"RM-19401", true}, ProductCase{"RM-940_eu", true},
                                           ProductCase{"RM-1118", true}, ProductCase{"ThinkPad X1", false},
                                           ProductCase{"", false}));

TEST_F(DeviceTest, NoStatusBarAndNoHardwareButtonsHere) {
    EXPECT_FALSE(APIInfoHelper::HasStatusBar());
    EXPECT_FALSE(APIInfoHelper::HasHardwareButton());
    // Control for the two checks above: a lookup that answered false to everything would pass them
    // but fail here.
    EXPECT_TRUE(ApiInformation::IsTypePresent("Windows.System.Launcher"));
}

// The second set replaces the first, so an answer remembered from the first read would fail the
// last two lines.
TEST_F(DeviceTest, EachApiReadAsksThePlatformAgain) {
    ApiInformation::OverridePresentTypes(std::set<std::string>{"Windows.UI.ViewManagement.StatusBar"});
    EXPECT_TRUE(APIInfoHelper::HasStatusBar());
    EXPECT_FALSE(APIInfoHelper::HasHardwareButton());
    ApiInformation::OverridePresentTypes(std::set<std::string>{"Windows.Phone.UI.Input.HardwareButtons"});
    EXPECT_FALSE(APIInfoHelper::HasStatusBar());
    EXPECT_TRUE(APIInfoHelper::HasHardwareButton());
}

}  // namespace
