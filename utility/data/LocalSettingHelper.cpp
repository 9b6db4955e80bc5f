/*
 * Reads, writes and removes entries of the application's local settings by key. The AddValue
 * overloads and AddObject turn their argument into a SettingValue and meet in Store, the one
 * function here that inserts. The ToUtf8 overloads yield code points one at a time to AppendUtf8,
 * which encodes them or throws. Conversion finishes before Store is entered, so a text that cannot
 * be converted leaves the settings untouched.
 */
#include "utility/data/LocalSettingHelper.h"

#include "platform/core/Exceptions.h"
#include "platform/storage/ApplicationData.h"

namespace Halvo::Utils::Data {

using Platform::Storage::SettingValue;

const std::shared_ptr<Platform::Storage::ApplicationDataContainer>& LocalSettingHelper::LocalSettings() {
    // The first caller initialises this, with other threads waiting for it; if the initialiser
    // throws, the next call tries again.
    static const std::shared_ptr<Platform::Storage::ApplicationDataContainer> settings =
        Platform::Storage::ApplicationData::Current()->LocalSettings();
    return settings;
}

bool LocalSettingHelper::HasValue(const std::string& key) { return LocalSettings()->Values().HasKey(key); }

std::optional<std::string> LocalSettingHelper::GetValue(const std::string& key) {
    const auto value = LocalSettings()->Values().Lookup(key);
    if (!value) return std::nullopt;
    // A value of another kind gives a null pointer here and goes on to the throw, so callers can
    // tell it from an absent key.
    if (const auto* text = std::get_if<std::string>(&*value)) return *text;
    throw Platform::InvalidCastException("Specified cast is not valid.");
}

bool LocalSettingHelper::Store(const std::string& key, SettingValue value, bool notOverride) {
    auto& values = LocalSettings()->Values();
    // Presence alone decides: a key holding a value of another kind blocks the write too.
    if (notOverride && values.HasKey(key)) return false;
    values.Insert(key, std::move(value));
    return true;
}

bool LocalSettingHelper::AddValue(const std::string& key, const std::string& value, bool notOverride) {
    return Store(key, value, notOverride);
}

bool LocalSettingHelper::AddValue(const std::string& key, const char* value, bool notOverride) {
    // Must come before the std::string is built, which is undefined for a null pointer. Without
    // this overload a literal would choose the bool one, as pointer to bool is a built-in
    // conversion and outranks the one to std::string.
    if (!value) throw Platform::ArgumentNullException("value");
    return Store(key, std::string(value), notOverride);
}

bool LocalSettingHelper::AddValue(const std::string& key, bool value, bool notOverride) { return Store(key, value, notOverride); }

namespace {

void AppendUtf8(std::string& out, char32_t code) {
    if (code >= 0xD800 && code <= 0xDFFF) throw Platform::ArgumentException("The text holds a lone surrogate.", "value");
    if (code > 0x10FFFF) throw Platform::ArgumentException("The text holds a value beyond U+10FFFF.", "value");
    // Each branch puts the high bits in the lead byte and six bits in each following byte. U+20AC
    // takes the three-byte branch and gives E2 82 AC.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string LocalSettingHelper::ToUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // A high surrogate followed by a low one is joined, and ++i consumes the second half: D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired half passes on unchanged and
        // AppendUtf8 throws.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::string LocalSettingHelper::ToUtf8(std::u32string_view text) {
    std::string out;
    for (const char32_t code : text) AppendUtf8(out, code);
    return out;
}

std::string LocalSettingHelper::ToUtf8(std::wstring_view text) {
    static_assert(sizeof(wchar_t) == 4, "wide texts are UTF-32 here");
    std::string out;
    // A negative wchar_t becomes a value far above 0x10FFFF in the cast, so AppendUtf8 rejects it.
    for (const wchar_t code : text) AppendUtf8(out, static_cast<char32_t>(code));
    return out;
}

bool LocalSettingHelper::AddObject(const std::string& key, const std::any& value, bool notOverride) {
    // Checked before the conversion, so a present key yields false even for a value ToSettingValue
    // would refuse. Store then gets false because the question is settled.
    if (notOverride && HasValue(key)) return false;
    return Store(key, Platform::Storage::ToSettingValue(value), false);
}

void LocalSettingHelper::DeleteValue(const std::string& key) { LocalSettings()->Values().Remove(key); }

// Also drops entries written elsewhere, such as "AppVersion", so the next CheckAppVersion sees a
// changed version.
void LocalSettingHelper::CleanUpAll() { LocalSettings()->Values().Clear(); }

}  // namespace Halvo::Utils::Data
