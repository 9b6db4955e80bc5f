/*
 * Tests the network helpers for SHA-1 text, request times, cancellation sources with a time-out,
 * and conversion between dates and Unix seconds. The hash and conversion checks compare fixed
 * inputs with expected outputs, while the time-dependent ones bracket or poll the clock because an
 * exact value cannot be known beforehand. The date tests depend on the process's time zone, so
 * their shared fixture pins it before each test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/core/Exceptions.h"
#include "utility/network/CTSFactory.h"
#include "utility/network/DateTimeHelper.h"
#include "utility/network/NetworkHelper.h"

using namespace Halvo::Utils::Network;
using Platform::DateTime;
using Platform::DateTimeKind;

namespace {

struct Sha1Case {
    std::string text;
    std::string expected;
};

class CreateSha1Test : public ::testing::TestWithParam<Sha1Case> {};

TEST_P(CreateSha1Test, IsTheBase64OfTheDigestOfTheUtf8Bytes) {
    const auto digest = NetworkHelper().CreateSha1(GetParam().text);
    EXPECT_EQ(digest, GetParam().expected);
    // A SHA-1 digest is 20 bytes: six groups of three give 24 characters, and the two bytes left
    // over give three more and one "=", so the length is 28 for text of any length.
    EXPECT_EQ(digest.size(), 28u);
    EXPECT_EQ(digest.back(), '=');
}

// Expected values from `printf '%s' TEXT | openssl dgst -sha1 -binary | base64`.
INSTANTIATE_TEST_SUITE_P(Table, CreateSha1Test,
                         ::testing::Values(Sha1Case{"", "2jmj7l5rSw0yVb/vlWAYkK/YBwk="},
                                           Sha1Case{"abc", "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="},
                                           Sha1Case{"é", "vxW+cXrBsIC08cRWaSgliR/1Bz0="}));

TEST(NetworkHelperTest, CreateSha1RefusesTextThatIsNotUtf8) {
    EXPECT_THROW(NetworkHelper().CreateSha1("\xFF"), Platform::ArgumentException);
}

TEST(NetworkHelperTest, GetRequestTimeIsTheUnixTimeInSeconds) {
    // The clock is read on both sides of the call, so the check still holds if a second passes in
    // between.
    const auto before = std::time(nullptr);
    const auto text = NetworkHelper::GetRequestTime();
    const auto after = std::time(nullptr);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
    const auto value = std::stoll(text);
    EXPECT_GE(value, before);
    EXPECT_LE(value, after);
}

TEST(CTSFactoryTest, TimeOutsCancelOnTheirOwnAndMinusOneNever) {
    auto never = CTSFactory::MakeCTS(-1);
    auto plain = CTSFactory::MakeCTS();
    auto soon = CTSFactory::MakeCTS(20);
    // Polls instead of sleeping a fixed 20 ms: a slow machine may fire the timer late, and the
    // five-second limit keeps a timer that never fires from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!soon.IsCancellationRequested() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(soon.IsCancellationRequested());
    EXPECT_FALSE(never.IsCancellationRequested());
    EXPECT_FALSE(plain.IsCancellationRequested());
    plain.Cancel();
    EXPECT_TRUE(plain.Token().IsCancellationRequested());
    EXPECT_THROW(CTSFactory::MakeCTS(-2), Platform::ArgumentOutOfRangeException);
}

TEST(CTSFactoryTest, ZeroIsCancelledAtOnce) {
    const auto zero = CTSFactory::MakeCTS(0);
    EXPECT_TRUE(zero.IsCancellationRequested());
    EXPECT_TRUE(zero.Token().IsCancellationRequested());
}

// Runs under one time zone and puts the process's zone back afterwards.
class DateTimeHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // Copied into a string because the pointer from getenv may not stay valid after setenv;
        // nullopt records that TZ was not set at all, so TearDown can unset it.
        _saved = zone ? std::optional<std::string>(zone) : std::nullopt;
        setenv("TZ", "Asia/Tokyo", 1);  // UTC+9 with no daylight saving since 1952
        tzset();
    }
    void TearDown() override {
        if (_saved) {
            setenv("TZ", _saved->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> _saved;
};

struct TimestampCase {
    DateTime dateTime;
    std::int64_t expected;
};

class ToTimestampTest : public DateTimeHelperTest, public ::testing::WithParamInterface<TimestampCase> {};

TEST_P(ToTimestampTest, CountsWholeSecondsSinceTheEpoch) {
    EXPECT_EQ(DateTimeHelper::ToTimestamp(GetParam().dateTime), GetParam().expected);
}

// With the zone at UTC+9, 09:00 local is midnight UTC and gives 0. Half a second before the epoch
// is -0.5 and truncates to 0; -1.5 truncates to -1.
INSTANTIATE_TEST_SUITE_P(
    Table, ToTimestampTest,
    ::testing::Values(TimestampCase{DateTime(1970, 1, 1, 0, 0, 1, DateTimeKind::Utc), 1},
                      TimestampCase{DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc), 0},  // toward zero
                      TimestampCase{DateTime(1969, 12, 31, 23, 59, 58, 500, DateTimeKind::Utc), -1},
                      TimestampCase{DateTime(1970, 1, 1, 9, 0, 0, DateTimeKind::Local), 0},
                      TimestampCase{DateTime(1970, 1, 1, 9, 0, 0, DateTimeKind::Unspecified), 0},  // counts as local
                      TimestampCase{DateTime(2038, 1, 19, 3, 14, 8, DateTimeKind::Utc), 2147483648LL},
                      TimestampCase{DateTime(1, 1, 1, 0, 0, 0, DateTimeKind::Utc), -62135596800LL}));

TEST_F(DateTimeHelperTest, FromTimestampGivesLocalTimeWithinTheRange) {
    const auto epoch = DateTimeHelper::FromTimestamp(0);
    EXPECT_EQ(epoch.Kind(), DateTimeKind::Local);
    EXPECT_EQ(epoch, DateTime(1970, 1, 1, 9, 0, 0));
    EXPECT_EQ(DateTimeHelper::ToTimestamp(DateTimeHelper::FromTimestamp(1700000000)), 1700000000);
    // 253402300799 is the last second of the year 9999 in UTC; nine hours less is that same wall
    // time in Tokyo.
    EXPECT_EQ(DateTimeHelper::FromTimestamp(253402300799LL - 9 * 3600), DateTime(9999, 12, 31, 23, 59, 59));
    for (const std::int64_t outside : std::initializer_list<std::int64_t>{253402300800LL, -62135596801LL, INT64_MAX, INT64_MIN}) {
        EXPECT_THROW(DateTimeHelper::FromTimestamp(outside), Platform::ArgumentOutOfRangeException) << outside;
    }
}

}  // namespace
