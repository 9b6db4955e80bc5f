#include "utility/data/LocalSettingHelper.h"

#include "platform/core/Exceptions.h"
#include "platform/storage/ApplicationData.h"

namespace Halvo::Utils::Data {

using Platform::Storage::SettingValue;

const std::shared_ptr<Platform::Storage::ApplicationDataContainer>& LocalSettingHelper::LocalSettings() {
    static const std::shared_ptr<Platform::Storage::ApplicationDataContainer> settings =
        Platform::Storage::ApplicationData::Current()->LocalSettings();
    return settings;
}

bool LocalSettingHelper::HasValue(const std::string& key) { return LocalSettings()->Values().HasKey(key); }

std::optional<std::string> LocalSettingHelper::GetValue(const std::string& key) {
    const auto value = LocalSettings()->Values().Lookup(key);
    if (!value) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&*value)) return *text;
    throw Platform::InvalidCastException("Specified cast is not valid.");
}

bool LocalSettingHelper::Store(const std::string& key, SettingValue value, bool notOverride) {
    auto& values = LocalSettings()->Values();
    if (notOverride && values.HasKey(key)) return false;
    values.Insert(key, std::move(value));
    return true;
}

bool LocalSettingHelper::AddValue(const std::string& key, const std::string& value, bool notOverride) {
    return Store(key, value, notOverride);
}

bool LocalSettingHelper::AddValue(const std::string& key, const char* value, bool notOverride) {
    if (!value) throw Platform::ArgumentNullException("value");
    return Store(key, std::string(value), notOverride);
}

bool LocalSettingHelper::AddValue(const std::string& key, bool value, bool notOverride) {
    return Store(key, value, notOverride);
}

bool LocalSettingHelper::AddObject(const std::string& key, const std::any& value, bool notOverride) {
    if (notOverride && HasValue(key)) return false;
    return Store(key, Platform::Storage::ToSettingValue(value), false);
}

void LocalSettingHelper::DeleteValue(const std::string& key) { LocalSettings()->Values().Remove(key); }

void LocalSettingHelper::CleanUpAll() { LocalSettings()->Values().Clear(); }

}  // namespace Halvo::Utils::Data
