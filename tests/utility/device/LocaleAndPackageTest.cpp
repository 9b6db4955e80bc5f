/*
 * Checks which region and languages come out of the process locale variables, and how the app
 * version check decides to renew background access. The locale tests change the real environment
 * through LocaleEnvironment, which remembers the old values and restores them. The version tests
 * run on StorageTest with a fixed package version, then read the stored setting and the recorded
 * calls to see what CheckAppVersion did.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/storage/ApplicationData.h"
#include "platform/system/Package.h"
#include "platform/system/UserLocale.h"
#include "tests/support/StorageTest.h"
#include "utility/device/ApplicationPackageManager.h"
#include "utility/device/LocaleUtils.h"

using Halvo::Utils::Application::ApplicationPackageManager;
using Halvo::Utils::Global::LocaleUtils;
using Platform::ApplicationModel::Package;
using Platform::ApplicationModel::PackageVersion;
using Platform::System::UserProfile::GlobalizationPreferences;
using namespace Platform::ApplicationModel::Background;

namespace {

// Sets the locale variables for one test and puts the old values back after it.
class LocaleEnvironment : public ::testing::Test {
protected:
    // nullopt unsets a variable, so a case can also rule out what the machine had set. The
    // environment belongs to the whole process, so these tests cannot share it with others on
    // parallel threads.
    void Set(std::map<std::string, std::optional<std::string>> values) {
        for (const auto& [name, value] : values) {
            // Only the first change of a name saves the old value; otherwise a second Set in one
            // test would record the test's own value as the one to restore.
            if (!saved.contains(name)) {
                const char* old = std::getenv(name.c_str());
                saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            }
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        GlobalizationPreferences::OverrideLanguages(std::nullopt);
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};

// Holds the four variables, the region GetLocale should give and the full preference list.
// languages must not be empty, because the test body calls front() on it.
struct LocaleCase {
    std::optional<std::string> language;
    std::optional<std::string> lcAll;
    std::optional<std::string> lcMessages;
    std::optional<std::string> lang;
    std::string region;
    std::vector<std::string> languages;
};

class UserLocaleTest : public LocaleEnvironment, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(UserLocaleTest, ReadsTheProcessLocale) {
    const auto& c = GetParam();
    // All four are given in each case, since an LC_ALL left over from the shell would win over the
    // variable under test.
    Set({{"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}});
    EXPECT_EQ(LocaleUtils::GetLocale(), c.region);
    EXPECT_EQ(GlobalizationPreferences::Languages(), c.languages);
    EXPECT_EQ(LocaleUtils::GetLanguage(), c.languages.front());
}

// LC_ALL wins over LANG for both answers, while LC_MESSAGES moves only the language: fr_CA over
// de_DE gives fr-CA but still region DE.
INSTANTIATE_TEST_SUITE_P(
    Variables, UserLocaleTest,
    ::testing::Values(LocaleCase{std::nullopt, std::nullopt, std::nullopt, "de_DE.UTF-8", "DE", {"de-DE"}},
                      LocaleCase{std::nullopt, "sv_SE.UTF-8", std::nullopt, "de_DE.UTF-8", "SE", {"sv-SE"}},
                      LocaleCase{std::nullopt, std::nullopt, "fr_CA.UTF-8", "de_DE.UTF-8", "DE", {"fr-CA"}},
                      // LANGUAGE lists the preferences; the messages locale follows unless it repeats one of them.
                      LocaleCase{"pt_BR:en_GB", std::nullopt, std::nullopt, "de_AT.UTF-8", "AT", {"pt-BR", "en-GB", "de-AT"}},
                      LocaleCase{"en_GB::de_AT", std::nullopt, std::nullopt, "de_AT.UTF-8", "AT", {"en-GB", "de-AT"}},
                      // A language alone takes its likeliest region.
                      LocaleCase{std::nullopt, std::nullopt, std::nullopt, "ja", "JP", {"ja"}},
                      LocaleCase{std::nullopt, std::nullopt, std::nullopt, "C.UTF-8", "US", {"en-US"}},
                      LocaleCase{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "US", {"en-US"}}));

// An empty list is an error of its own, with no fallback to en-US as there is for unset variables.
TEST_F(LocaleEnvironment, NoPreferredLanguageIsAnOutOfRangeError) {
    GlobalizationPreferences::OverrideLanguages(std::vector<std::string>{});
    EXPECT_THROW(LocaleUtils::GetLanguage(), Platform::ArgumentOutOfRangeException);
}

class AppVersionTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        // Drops the calls recorded by earlier tests, so that a test can compare the whole list and
        // not just its end.
        BackgroundExecutionManager::ClearCalls();
        Package::OverrideVersion(PackageVersion{1, 2, 3, 4});
    }
    void TearDown() override {
        Package::OverrideVersion(std::nullopt);
        ::unsetenv("QUILLORA_BACKGROUND_ACCESS");
        StorageTest::TearDown();
    }
    static std::optional<Platform::Storage::SettingValue> Stored() {
        return Platform::Storage::ApplicationData::Current()->LocalSettings()->Values().Lookup("AppVersion");
    }
    using Calls = std::vector<BackgroundExecutionCall>;
};

TEST_F(AppVersionTest, FirstRunStoresTheVersionBuildFirstAndRenewsAccess) {
    EXPECT_EQ(Await(ApplicationPackageManager::CheckAppVersion()), BackgroundAccessStatus::AllowedSubjectToSystemPolicy);
    // The third field goes first: 1, 2, 3, 4 is stored as 3.1.2.4.
    EXPECT_EQ(Stored(), Platform::Storage::SettingValue(std::string("3.1.2.4")));
    EXPECT_EQ(BackgroundExecutionManager::Calls(),
              (Calls{BackgroundExecutionCall::RemoveAccess, BackgroundExecutionCall::RequestAccess}));
    EXPECT_TRUE(BackgroundExecutionManager::HasAccess());

    // With the version now stored, the second check removes nothing but still requests access.
    BackgroundExecutionManager::ClearCalls();
    Await(ApplicationPackageManager::CheckAppVersion());
    EXPECT_EQ(BackgroundExecutionManager::Calls(), Calls{BackgroundExecutionCall::RequestAccess});
}

TEST_F(AppVersionTest, ANewVersionOrAStoredValueOfAnotherKindCountsAsAChange) {
    auto& values = Platform::Storage::ApplicationData::Current()->LocalSettings()->Values();
    // An integer under the same key must count as a different version, not fail the check, and is
    // overwritten with the text.
    values.Insert("AppVersion", std::int32_t{3});
    Await(ApplicationPackageManager::CheckAppVersion());
    EXPECT_EQ(Stored(), Platform::Storage::SettingValue(std::string("3.1.2.4")));

    Package::OverrideVersion(PackageVersion{1, 2, 30, 4});
    BackgroundExecutionManager::ClearCalls();
    Await(ApplicationPackageManager::CheckAppVersion());
    EXPECT_EQ(Stored(), Platform::Storage::SettingValue(std::string("30.1.2.4")));
    EXPECT_EQ(BackgroundExecutionManager::Calls(),
              (Calls{BackgroundExecutionCall::RemoveAccess, BackgroundExecutionCall::RequestAccess}));
}

// The refusal comes back as the result of the check; it is not turned into an exception.
TEST_F(AppVersionTest, ARefusingSettingIsTheAnswer) {
    ::setenv("QUILLORA_BACKGROUND_ACCESS", "denied", 1);
    EXPECT_EQ(Await(ApplicationPackageManager::CheckAppVersion()), BackgroundAccessStatus::DeniedByUser);
    EXPECT_FALSE(BackgroundExecutionManager::HasAccess());
}

}  // namespace
