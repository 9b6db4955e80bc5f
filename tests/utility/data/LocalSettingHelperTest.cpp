/*
 * Checks what LocalSettingHelper stores, returns and refuses, both through its own getters and in
 * the settings file. A write goes through AddValue, which picks the stored kind from the
 * argument's type; OnDisk then reads the file afresh to show that the value was saved with that
 * kind. All calls are static and share one process-wide store, so SetUp empties it and the tests
 * can reuse the same keys. Calls that throw must leave the store as it was, and several tests look
 * at it afterwards to confirm that.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/storage/ApplicationData.h"
#include "utility/data/LocalSettingHelper.h"

using namespace Platform;
using namespace Platform::Storage;
using Halvo::Utils::Data::LocalSettingHelper;

namespace {

// The helper keeps the container it met first for the whole process, so the suite fixes one data root before
// that first use and empties the store before each test.
class LocalSettingHelperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp needs the six trailing X characters and replaces them in place, hence a string
        // of our own to write to.
        std::string pattern = (std::filesystem::temp_directory_path() / "quillora-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ApplicationData::SetDataRoot(root);
        // Called for its effect alone: the helper now takes hold of the container under `root`.
        // Before SetDataRoot it would have met a different one.
        LocalSettingHelper::LocalSettings();
    }
    static void TearDownTestSuite() {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void SetUp() override { LocalSettingHelper::CleanUpAll(); }

    // What a later run would read from disk.
    static std::optional<SettingValue> OnDisk(const std::string& key) {
        // A second container built on the same file, so a value held only in the helper's memory
        // would not be found.
        return ApplicationDataContainer(root / "Settings" / "settings.dat").Values().Lookup(key);
    }

    static inline std::filesystem::path root;
};

TEST_F(LocalSettingHelperTest, AddValueWithNotOverrideKeepsAPresentValue) {
    EXPECT_TRUE(LocalSettingHelper::AddValue("key", "old", true));
    EXPECT_FALSE(LocalSettingHelper::AddValue("key", "new", true));
    // The key alone decides: a bool or an int is refused as well when a text is already there.
    EXPECT_FALSE(LocalSettingHelper::AddValue("key", true, true));
    EXPECT_FALSE(LocalSettingHelper::AddValue("key", 5, true));
    EXPECT_EQ(LocalSettingHelper::GetValue("key"), "old");
    EXPECT_EQ(OnDisk("key"), SettingValue(std::string("old")));
}

TEST_F(LocalSettingHelperTest, AddValueByDefaultReplaces) {
    EXPECT_TRUE(LocalSettingHelper::AddValue("key", std::string("one")));
    EXPECT_TRUE(LocalSettingHelper::AddValue("key", "two"));
    EXPECT_EQ(LocalSettingHelper::GetValue("key"), "two");
    // A replacement may change the kind, here from text to bool.
    EXPECT_TRUE(LocalSettingHelper::AddValue("key", false));
    EXPECT_EQ(OnDisk("key"), SettingValue(false));
}

TEST_F(LocalSettingHelperTest, EachFormStoresItsOwnKind) {
    LocalSettingHelper::AddValue("text", "abc");
    LocalSettingHelper::AddValue("flag", true);
    LocalSettingHelper::AddValue("count", 42);
    LocalSettingHelper::AddValue("ratio", 0.25);
    // 2^40 is 1099511627776, far past 32 bits, so storing it through the int form would change the
    // value.
    LocalSettingHelper::AddValue("big", std::int64_t{1} << 40);
    LocalSettingHelper::AddValue("when", DateTime(2024, 1, 5, 15, 4, 9, DateTimeKind::Utc));
    EXPECT_EQ(OnDisk("text"), SettingValue(std::string("abc")));
    EXPECT_EQ(OnDisk("flag"), SettingValue(true));
    EXPECT_EQ(OnDisk("count"), SettingValue(std::int32_t{42}));
    EXPECT_EQ(OnDisk("ratio"), SettingValue(0.25));
    EXPECT_EQ(OnDisk("big"), SettingValue(std::int64_t{1} << 40));
    // The expected value is built without a kind, while the stored one was given as UTC; the two
    // must still compare equal.
    EXPECT_EQ(OnDisk("when"), SettingValue(DateTime(2024, 1, 5, 15, 4, 9)));
}

TEST_F(LocalSettingHelperTest, GetValueOfAbsentOrNonTextValues) {
    EXPECT_EQ(LocalSettingHelper::GetValue("absent"), std::nullopt);
    LocalSettingHelper::AddValue("flag", true);
    LocalSettingHelper::AddValue("count", 1);
    // A value of another kind throws and is not turned into text, which leaves nullopt to mean
    // that the key is absent.
    EXPECT_THROW(LocalSettingHelper::GetValue("flag"), InvalidCastException);
    EXPECT_THROW(LocalSettingHelper::GetValue("count"), InvalidCastException);
    EXPECT_TRUE(LocalSettingHelper::HasValue("flag"));
    EXPECT_FALSE(LocalSettingHelper::HasValue("absent"));
}

TEST_F(LocalSettingHelperTest, AnUnsupportedKindRaisesAndStoresNothing) {
    // A vector compiles as an argument and is refused only at run time.
    EXPECT_THROW(LocalSettingHelper::AddValue("list", std::vector<int>{1, 2}), NotSupportedException);
    EXPECT_FALSE(LocalSettingHelper::HasValue("list"));
    LocalSettingHelper::AddValue("list", "present");
    // Replacing is the default here, yet the refused call must not have removed the old text
    // first.
    EXPECT_THROW(LocalSettingHelper::AddValue("list", std::vector<int>{1}), NotSupportedException);
    EXPECT_EQ(LocalSettingHelper::GetValue("list"), "present");
}

// The same text, "é" and a character beyond the BMP included, in every string type.
struct TextKindCase {
    std::string name;
    // Wrapped in a function because the rows differ in the static type of the argument, which a
    // single data member could not carry.
    std::function<bool()> add;  // stores under "text"
};

class TextKindTest : public LocalSettingHelperTest, public ::testing::WithParamInterface<TextKindCase> {};

TEST_P(TextKindTest, StoresAsText) {
    EXPECT_TRUE(GetParam().add());
    // The expected UTF-8 is C3 A9 for é and F0 9D 84 9E for U+1D11E. In UTF-16 the latter is the
    // surrogate pair D834 DD1E, which the conversion has to join into one character.
    EXPECT_EQ(LocalSettingHelper::GetValue("text"), "caf\xC3\xA9 \xF0\x9D\x84\x9E");
    EXPECT_EQ(OnDisk("text"), SettingValue(std::string("caf\xC3\xA9 \xF0\x9D\x84\x9E")));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TextKindTest,
    ::testing::Values(
        TextKindCase{"StringView",
                     [] { return LocalSettingHelper::AddValue("text", std::string_view("caf\xC3\xA9 \xF0\x9D\x84\x9E")); }},
        TextKindCase{"Utf8Literal", [] { return LocalSettingHelper::AddValue("text", u8"café 𝄞"); }},
        TextKindCase{"Utf8String", [] { return LocalSettingHelper::AddValue("text", std::u8string(u8"café 𝄞")); }},
        TextKindCase{"Utf16String", [] { return LocalSettingHelper::AddValue("text", std::u16string(u"café 𝄞")); }},
        TextKindCase{"Utf16Pointer",
                     [] {
                         // Going through a variable passes a pointer rather than an array of known
                         // length, so the end must be found from the terminator.
                         const char16_t* text = u"café 𝄞";
                         return LocalSettingHelper::AddValue("text", text);
                     }},
        TextKindCase{"Utf32View", [] { return LocalSettingHelper::AddValue("text", std::u32string_view(U"café 𝄞")); }},
        TextKindCase{"WideString", [] { return LocalSettingHelper::AddValue("text", std::wstring(L"café 𝄞")); }}),
    [](const auto& p) { return p.param.name; });

TEST_F(LocalSettingHelperTest, ATextThatIsNoTextRaisesAndStoresNothing) {
    // 0xD800 opens a surrogate pair, but `b` does not complete it. The final 0 ends the text for
    // the string_view made from the pointer.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_THROW(LocalSettingHelper::AddValue("text", std::u16string_view(lone)), ArgumentException);
    // 0x110000 is one past the last Unicode code point, 0x10FFFF.
    EXPECT_THROW(LocalSettingHelper::AddValue("text", std::u32string(1, char32_t{0x110000})), ArgumentException);
    // Typed as a character pointer so that the null arrives as a missing text and not as a
    // nullptr_t.
    const char16_t* none = nullptr;
    EXPECT_THROW(LocalSettingHelper::AddValue("text", none), ArgumentNullException);
    EXPECT_FALSE(LocalSettingHelper::HasValue("text"));
}

TEST_F(LocalSettingHelperTest, DeleteAndCleanUp) {
    // Neither deleting an absent key nor clearing a store that SetUp has just emptied is an error.
    EXPECT_NO_THROW(LocalSettingHelper::DeleteValue("absent"));
    EXPECT_NO_THROW(LocalSettingHelper::CleanUpAll());
    LocalSettingHelper::AddValue("a", "1");
    LocalSettingHelper::AddValue("b", "2");
    LocalSettingHelper::DeleteValue("a");
    EXPECT_FALSE(LocalSettingHelper::HasValue("a"));
    EXPECT_TRUE(LocalSettingHelper::HasValue("b"));
    LocalSettingHelper::CleanUpAll();
    EXPECT_FALSE(LocalSettingHelper::HasValue("b"));
    // The removal must reach the file too, or the value would return in a later run.
    EXPECT_EQ(OnDisk("b"), std::nullopt);
}

TEST_F(LocalSettingHelperTest, AValueWrittenElsewhereIsSeenAtOnce) {
    // Written past the helper, through the application's own container. Finding it shows that both
    // use the same store and that the helper keeps no copy of the values.
    ApplicationData::Current()->LocalSettings()->Values().Insert("open", std::string("from the page"));
    EXPECT_EQ(LocalSettingHelper::GetValue("open"), "from the page");
}

}  // namespace
