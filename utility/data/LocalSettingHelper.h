#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Exceptions.h"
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
    // Any other value: a text of any string type (string_view, UTF-8, UTF-16, UTF-32 and wide strings,
    // their pointers and arrays) is stored as UTF-8 text; everything else as it is, where a kind the store
    // does not take raises NotSupportedException.
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, std::string> && !std::is_same_v<std::decay_t<T>, bool> &&
             !std::is_convertible_v<T, const char*>) static bool AddValue(const std::string& key, T&& value,
                                                                          bool notOverride = false) {
        using P = std::remove_cvref_t<T>;
        if constexpr (std::is_pointer_v<P> && IsCharacter<std::remove_cv_t<std::remove_pointer_t<P>>>) {
            if (!value) throw Platform::ArgumentNullException("value");  // no text at all
        }
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return Store(key, std::string(std::string_view(value)), notOverride);
        } else if constexpr (std::is_convertible_v<const T&, std::u8string_view>) {
            const std::u8string_view text(value);
            return Store(key, std::string(text.begin(), text.end()), notOverride);
        } else if constexpr (std::is_convertible_v<const T&, std::u16string_view>) {
            return Store(key, ToUtf8(std::u16string_view(value)), notOverride);
        } else if constexpr (std::is_convertible_v<const T&, std::u32string_view>) {
            return Store(key, ToUtf8(std::u32string_view(value)), notOverride);
        } else if constexpr (std::is_convertible_v<const T&, std::wstring_view>) {
            return Store(key, ToUtf8(std::wstring_view(value)), notOverride);
        } else {
            return AddObject(key, std::any(std::forward<T>(value)), notOverride);
        }
    }

    static void DeleteValue(const std::string& key);
    static void CleanUpAll();

private:
    template <class C>
    static constexpr bool IsCharacter = std::is_same_v<C, char> || std::is_same_v<C, char8_t> || std::is_same_v<C, char16_t> ||
                                        std::is_same_v<C, char32_t> || std::is_same_v<C, wchar_t>;
    // ArgumentException for a lone surrogate or a value beyond U+10FFFF, which UTF-8 text cannot hold.
    static std::string ToUtf8(std::u16string_view text);
    static std::string ToUtf8(std::u32string_view text);
    static std::string ToUtf8(std::wstring_view text);

    static bool AddObject(const std::string& key, const std::any& value, bool notOverride);
    static bool Store(const std::string& key, Platform::Storage::SettingValue value, bool notOverride);
};

}  // namespace Halvo::Utils::Data
