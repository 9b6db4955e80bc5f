#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/DateTime.h"

namespace Platform::Storage {

// The kinds of value the settings store keeps; each comes back as the kind it was stored as, also in later runs.
using SettingValue = std::variant<std::string, bool, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t, std::uint32_t,
                                  std::int64_t, std::uint64_t, float, double, char16_t, DateTime, TimeSpan>;

// A boxed value of any type as a setting; "const char*" counts as text. Any other type raises
// NotSupportedException("Data of this type is not supported.").
SettingValue ToSettingValue(const std::any& value);

// The entries of a settings file's text. intact turns false when anything in it could not be read; every
// whole entry is still yielded, a later one of a key winning.
std::map<std::string, SettingValue> ParseSettings(std::string_view text, bool& intact);
// The text of a settings file holding the values, which ParseSettings reads back whole.
std::string WriteSettings(const std::map<std::string, SettingValue>& values);

// The key-value map of a settings container. A damaged file keeps its intact entries; it, or a file that is not
// a regular file or is larger than MaxFileBytes, is moved aside under a name of its own (one line on the
// standard error says so) and never overwritten. Every change is written to disk before the call returns, by
// writing a new file and renaming it over the old one, so a crash at any moment leaves the old or the new
// content, never a mix. A change that cannot be written raises IOException and is not kept.
class ApplicationDataContainerSettings {
public:
    static constexpr std::uint64_t MaxFileBytes = 16u << 20;

    explicit ApplicationDataContainerSettings(std::filesystem::path file);

    bool HasKey(const std::string& key) const;
    // Nothing for an absent key.
    std::optional<SettingValue> Lookup(const std::string& key) const;
    // True when an earlier value was replaced.
    bool Insert(const std::string& key, SettingValue value);
    // True when there was a value to remove.
    bool Remove(const std::string& key);
    void Clear();
    std::size_t Size() const;

private:
    void Load();
    void SetAside(const std::string& reason);
    void Save(const std::map<std::string, SettingValue>& values) const;

    std::filesystem::path _file;
    mutable std::mutex _mutex;
    std::map<std::string, SettingValue> _values;
};

class ApplicationDataContainer {
public:
    explicit ApplicationDataContainer(std::filesystem::path file) : _values(std::move(file)) {}
    ApplicationDataContainerSettings& Values() { return _values; }

private:
    ApplicationDataContainerSettings _values;
};

}  // namespace Platform::Storage
