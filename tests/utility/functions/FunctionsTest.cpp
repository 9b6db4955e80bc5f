/*
 * Checks the general helpers for text, dictionaries, time spans and the visual tree, and the date
 * extension. The first text checks run one body over a table of cases; the other tests build their
 * input by hand. FindVisualChild is reached through FunctionsTestAccess, over a small tree of
 * panels and named text blocks. The date tests depend on LC_TIME and TZ, which belong to the whole
 * process, so their fixture changes them and sets them back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/UIElement.h"
#include "utility/functions/DateTimeExtension.h"
#include "utility/functions/Functions.h"

using Halvo::Utils::Functions::DateTimeExtension;
using Halvo::Utils::Functions::Functions;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;
using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;

namespace Halvo::Utils::Functions {
// Passes the call straight on. It lives in the namespace of Functions and not in the anonymous one
// below, where a type cannot be named from another file.
struct FunctionsTestAccess {
    static std::shared_ptr<FrameworkElement> FindVisualChild(const std::shared_ptr<DependencyObject>& element,
                                                             std::string_view name) {
        return Functions::FindVisualChild(element, name);
    }
};
}  // namespace Halvo::Utils::Functions

using Halvo::Utils::Functions::FunctionsTestAccess;

namespace {

// Shared by the three table suites below. The anonymous namespace keeps it apart from the TextCase
// of ColorConverterTest, which has other fields.
struct TextCase {
    const char* text;
    bool expected;
};

class HasChineseTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(HasChineseTest, LooksForTheMainRunOfIdeographs) {
    EXPECT_EQ(Functions::HasCHZN(GetParam().text), GetParam().expected) << GetParam().text;
}
// The cases sit on both ends of the range: U+4E00 and U+9FA5 count, U+9FA6 does not, and neither
// does kana. In the last one the stray byte is passed over and the character after it is still
// found.
INSTANTIATE_TEST_SUITE_P(Texts, HasChineseTest,
                         ::testing::Values(TextCase{"abc中", true}, TextCase{"\u4e00", true}, TextCase{"\u9fa5", true},
                                           TextCase{"\u9fa6", false}, TextCase{"plain latin", false}, TextCase{"かな", false},
                                           TextCase{"", false},
                                           // Bytes that are not UTF-8 match nothing and raise nothing.
                                           TextCase{"\xff\xfe", false}, TextCase{"\xff中", true}));

class MobileNumberTest : public ::testing::TestWithParam<TextCase> {};
// The pattern is tied to the start but not to the end, so trailing characters are allowed while a
// leading space or "+86" is not.
TEST_P(MobileNumberTest, NeedsOnesThenTheSetThenNineDigitsAtTheStart) {
    EXPECT_EQ(Functions::IsValidMobileNum(GetParam().text), GetParam().expected) << GetParam().text;
}
// 1381234567 fails by length: after 1 and 3 only eight of the nine required digits are left.
INSTANTIATE_TEST_SUITE_P(Texts, MobileNumberTest,
                         ::testing::Values(TextCase{"13812345678", true}, TextCase{"13812345678abc", true},
                                           TextCase{"1,123456789", true}, TextCase{"138123456789999", true},
                                           // Any script's decimal digits count as digits.
                                           TextCase{"13١٢٣٤٥٦٧٨٩", true}, TextCase{"12812345678", false},
                                           TextCase{"1381234567", false}, TextCase{"11312345678", false},
                                           TextCase{"+8613812345678", false}, TextCase{" 13812345678", false}));

class EmailTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(EmailTest, FindsAnAddressAnywhere) {
    EXPECT_EQ(Functions::IsValidEmail(GetParam().text), GetParam().expected) << GetParam().text;
}
// The host needs a dot with something before it, so user@localhost and user@.org fail. Letters
// outside ASCII are accepted before the sign.
INSTANTIATE_TEST_SUITE_P(Texts, EmailTest,
                         ::testing::Values(TextCase{"write to ada.lovelace@example.org today", true},
                                           TextCase{"o'brien+tag@mail-server.co.uk", true}, TextCase{"josé@correo.es", true},
                                           TextCase{"user_1@host_2.cn", true}, TextCase{"user@localhost", false},
                                           TextCase{"no at sign.here", false}, TextCase{"@example.org", false},
                                           TextCase{"user@.org", false}));

// There are 20000 characters on either side of the sign but no dot, so many starting places and no
// success. A matcher that retried them all at length, or recursed for each character, could hang
// or crash here.
TEST(EmailTest, ALongNearMissEndsWithoutAMatch) {
    const std::string text = std::string(20000, 'a') + "@" + std::string(20000, 'b');
    EXPECT_FALSE(Functions::IsValidEmail(text));
}

// A space becomes a plus, so a real plus must become %2B or the two could not be told apart.
// Escapes are written per UTF-8 byte in upper-case hex: é is the two bytes C3 A9.
TEST(UrlEncodeTest, EncodesTheFormWay) {
    EXPECT_EQ(Functions::UrlEncode(std::string("a b")), "a+b");
    EXPECT_EQ(Functions::UrlEncode(std::string("-_.!*()")), "-_.!*()");
    EXPECT_EQ(Functions::UrlEncode(std::string("a/b+c")), "a%2Fb%2Bc");
    EXPECT_EQ(Functions::UrlEncode(std::string("é~'")), "%C3%A9%7E%27");
    EXPECT_EQ(Functions::UrlEncode(std::string("Plain09")), "Plain09");
    EXPECT_EQ(Functions::UrlEncode(std::nullopt), std::nullopt);
}

// An absent item counts as empty text and still takes its place, so three items give two commas
// even when the middle one is missing.
TEST(MakeStringFromListTest, JoinsWithCommasKeepingTheSeparatorsOfAbsentItems) {
    EXPECT_EQ(Functions::MakeStringFromList({}), "");
    EXPECT_EQ(Functions::MakeStringFromList({"one"}), "one");
    EXPECT_EQ(Functions::MakeStringFromList({"a", std::nullopt, "b"}), "a,,b");
    EXPECT_EQ(Functions::MakeStringFromList({"", ""}), ",");
}

TEST(TryAddTest, ReplacesOrAddsAndNeverFails) {
    Functions::Dictionary dictionary{{"k", "old"}};
    Functions::TryAdd(&dictionary, std::string("k"), std::string("new"));
    Functions::TryAdd(&dictionary, std::string("n"), std::nullopt);
    EXPECT_EQ(dictionary, (Functions::Dictionary{{"k", "new"}, {"n", std::nullopt}}));

    // A null key and a null dictionary are both ignored without an error; the size of 2 shows that
    // the null key added nothing.
    Functions::TryAdd(&dictionary, std::nullopt, std::string("v"));
    Functions::TryAdd(nullptr, std::string("k"), std::string("v"));
    EXPECT_EQ(dictionary.size(), 2u);
}

TEST(CalculateTimeDiffTest, SubtractsTheClockReadings) {
    // First minus second, so an earlier first time gives a negative span: 10:00 less 10:30 is
    // minus 30 minutes.
    EXPECT_EQ(Functions::CalculateTimeDiff(DateTime(2024, 1, 5, 10, 0, 0), DateTime(2024, 1, 5, 10, 30, 0)), TimeSpan(0, -30, 0));
    // Kinds are not looked at.
    EXPECT_EQ(Functions::CalculateTimeDiff(DateTime(2024, 1, 6, 0, 0, 0, DateTimeKind::Utc),
                                           DateTime(2024, 1, 5, 0, 0, 0, DateTimeKind::Local)),
              TimeSpan(1, 0, 0, 0));
}

// A visual element that is not a framework element, to hold children the search must not enter.
class BareElement : public UIElement {
public:
    void Add(std::shared_ptr<UIElement> child) { AppendVisualChild(std::move(child)); }
};

std::shared_ptr<TextBlock> Named(const std::string& name) {
    auto element = std::make_shared<TextBlock>();
    element->Name(name);
    return element;
}

// The order of visits is first, other, second, inner, deep, later. A search level by level would
// return later, which sits higher in the tree, and fail.
TEST(FindVisualChildTest, SearchesDepthFirstInChildOrder) {
    auto root = std::make_shared<StackPanel>();
    root->Name("target");
    auto first = std::make_shared<Grid>();
    first->Children().Append(Named("other"));
    auto second = std::make_shared<Grid>();
    auto inner = std::make_shared<Grid>();
    auto deep = Named("target");
    inner->Children().Append(deep);
    second->Children().Append(inner);
    auto later = Named("target");
    root->Children().Append(first);
    root->Children().Append(second);
    root->Children().Append(later);

    // The starting element is never compared, and the deep match in the second child comes before the third.
    EXPECT_EQ(FunctionsTestAccess::FindVisualChild(root, "target"), deep);
    EXPECT_EQ(FunctionsTestAccess::FindVisualChild(root, "other")->Name(), "other");
    // Names are compared with their case, and no match gives null, not an error.
    EXPECT_EQ(FunctionsTestAccess::FindVisualChild(root, "Target"), nullptr);
    EXPECT_EQ(FunctionsTestAccess::FindVisualChild(root, "missing"), nullptr);
}

// The hidden element has the right name and type, and is missed only because its parent is not a
// FrameworkElement.
TEST(FindVisualChildTest, DoesNotLookBelowAnElementThatIsNoFrameworkElement) {
    auto root = std::make_shared<StackPanel>();
    auto bare = std::make_shared<BareElement>();
    bare->Add(Named("hidden"));
    root->Children().Append(bare);
    EXPECT_EQ(FunctionsTestAccess::FindVisualChild(root, "hidden"), nullptr);
}

// Each test runs under the culture and the time zone it chooses; both are put back afterwards.
class CultureAndZoneTest : public ::testing::Test {
protected:
    // ASSERT leaves only this helper, not the calling test, so without the locale installed the
    // test goes on and its own expectations may fail too.
    void UseCulture(const char* name) { ASSERT_NE(std::setlocale(LC_TIME, name), nullptr) << name; }
    void UseZone(const char* zone) {
        // nullopt means the zone was not changed yet, and an empty string stands for a TZ that was
        // not set. Only the first call saves, so a second zone in one test does not replace the
        // old value.
        if (!savedZone) savedZone = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::string();
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    void TearDown() override {
        // C is the locale a program starts in, so this restores LC_TIME as long as nothing else in
        // the process has changed it.
        std::setlocale(LC_TIME, "C");
        if (savedZone) {
            if (savedZone->empty()) ::unsetenv("TZ");
            else ::setenv("TZ", savedZone->c_str(), 1);
            ::tzset();
        }
    }

private:
    std::optional<std::string> savedZone;
};

TEST_F(CultureAndZoneTest, TheFourFormatsUnderTheInvariantCulture) {
    const DateTime afternoon(2024, 1, 5, 15, 4, 9);
    EXPECT_EQ(DateTimeExtension::GetDateTimeIn24Format(afternoon), "2024/01/05 15:04");
    EXPECT_EQ(DateTimeExtension::GetDateTimeIn24FormatWithSec(afternoon), "2024/01/05 15:04:09");
    EXPECT_EQ(DateTimeExtension::GetDateTimeIn12Format(afternoon), "2024/01/05 03:04");
    EXPECT_EQ(DateTimeExtension::GetDateTimeIn12FormatWithSec(afternoon), "2024/01/05 03:04:09");
    // No AM/PM marker: morning and afternoon read the same; midnight and noon are 12.
    EXPECT_EQ(DateTimeExtension::GetDateTimeIn12FormatWithSec(DateTime(2024, 1, 5, 3, 4, 9)), "2024/01/05 03:04:09");
    // Hour 0 is written as 12, and year 7 is filled up to four digits.
    EXPECT_EQ(DateTimeExtension::GetDateTimeIn12Format(DateTime(7, 12, 31, 0, 5, 0)), "0007/12/31 12:05");
    EXPECT_EQ(DateTimeExtension::GetDateTimeIn12Format(DateTime(2024, 6, 1, 12, 0, 0)), "2024/06/01 12:00");
}

TEST_F(CultureAndZoneTest, TheSeparatorsAreTheCurrentCulturesOwn) {
    UseCulture("de_DE.UTF-8");
    // Only the date separator differs from the C result; the time keeps its colons.
    EXPECT_EQ(DateTimeExtension::GetDateTimeIn24FormatWithSec(DateTime(2024, 1, 5, 15, 4, 9)), "2024.01.05 15:04:09");
}

TEST_F(CultureAndZoneTest, UnixTimeZeroIsTheLocalReadingOfTheEpoch) {
    // London kept UTC+1 all through 1970.
    UseZone("Europe/London");
    const DateTime epoch = DateTimeExtension::UnixTimeStampToDateTime(0);
    // The epoch reads 01:00 local, and ToUnixTimestamp subtracts that same reading, so the round
    // trip below gives exactly 0.
    EXPECT_EQ(epoch, DateTime(1970, 1, 1, 1, 0, 0));
    EXPECT_EQ(epoch.Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTimeExtension::ToUnixTimestamp(epoch), 0.0);
    // The offset of 1970 is used for every date, and the kind is not looked at.
    EXPECT_EQ(DateTimeExtension::ToUnixTimestamp(DateTime(2024, 1, 1, 0, 0, 0, DateTimeKind::Utc)), 1704067200.0 - 3600);
    EXPECT_EQ(DateTimeExtension::ToUnixTimestamp(DateTime(1970, 1, 1, 1, 0, 1, 500)), 1.5);
}

TEST_F(CultureAndZoneTest, StampsKeepMillisecondsAndRefuseTheUnrepresentable) {
    UseZone("UTC");
    // 1.0004 s is 1000.4 ms and comes out as 1000 ms. Minus 1.5 s counts back from midnight to
    // 23:59:58.500.
    EXPECT_EQ(DateTimeExtension::UnixTimeStampToDateTime(1.0004), DateTime(1970, 1, 1, 0, 0, 1, 0));
    EXPECT_EQ(DateTimeExtension::UnixTimeStampToDateTime(-1.5), DateTime(1969, 12, 31, 23, 59, 58, 500));
    EXPECT_EQ(DateTimeExtension::UnixTimeStampToDateTime(1704067200.25), DateTime(2024, 1, 1, 0, 0, 0, 250));
    // 10^12 seconds is about 31,700 years, beyond what DateTime holds in either direction.
    EXPECT_THROW(DateTimeExtension::UnixTimeStampToDateTime(1e12), Platform::ArgumentOutOfRangeException);
    EXPECT_THROW(DateTimeExtension::UnixTimeStampToDateTime(-1e12), Platform::ArgumentOutOfRangeException);
}

}  // namespace
