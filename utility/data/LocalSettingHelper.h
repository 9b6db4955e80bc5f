#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/storage/ApplicationDataContainer.h"

namespace Halvo::Utils::Data {

// The application's local settings by key. The container is taken from the current application data on first
// use and kept for the life of the process; values are not cached here.
class LocalSettingHelper {
public:
    LocalSettingHelper() = default;

    static const std::shared_ptr<Platform::Storage::ApplicationDataContainer>& LocalSettings();

    static bool HasValue(const std::string& key);
    // Nothing for an absent key; a value that is not text raises InvalidCastException.
    static std::optional<std::string> GetValue(const std::string& key);

    // False, with nothing written, when notOverride is set and the key is present; otherwise stores and yields true.
    static bool AddValue(const std::string& key, const std::string& value, bool notOverride = false);
    static bool AddValue(const std::string& key, const char* value, bool notOverride = false);
    static bool AddValue(const std::string& key, bool value, bool notOverride = false);
    // Any other value, stored as it is; a kind the store does not take raises NotSupportedException.
    template <class T>
        requires(!std::is_same_v<std::decay_t<T>, std::string> && !std::is_same_v<std::decay_t<T>, bool> &&
                 !std::is_convertible_v<T, const char*>)
    static bool AddValue(const std::string& key, T&& value, bool notOverride = false) {
        return AddObject(key, std::any(std::forward<T>(value)), notOverride);
    }

    static void DeleteValue(const std::string& key);
    static void CleanUpAll();

private:
    static bool AddObject(const std::string& key, const std::any& value, bool notOverride);
    static bool Store(const std::string& key, Platform::Storage::SettingValue value, bool notOverride);
};

}  // namespace Halvo::Utils::Data
