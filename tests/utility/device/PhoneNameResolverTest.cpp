/*
 * Checks how a reported maker and model become a marketing name. Resolve cleans the maker to pick
 * a table, cuts the model down to a key and looks up the row; without a row the result keeps the
 * reported model and counts as unresolved. One suite runs chosen inputs through these steps,
 * another walks the tables themselves, and the rest cover the joined name, independence of
 * results, null arguments and parallel use.
 */
#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Exceptions.h"
#include "utility/device/PhoneModelTable.h"
#include "utility/device/PhoneNameResolver.h"

using Halvo::Utils::Device::CanonicalPhoneName;
using Halvo::Utils::Device::PhoneNameResolver;
namespace Detail = Halvo::Utils::Device::Detail;

namespace {

// canonicalManufacturer can differ from the cleaned maker, since a row may name another one.
// comments is nullopt where no remark is expected.
struct ResolveCase {
    const char* manufacturer;
    const char* model;
    std::optional<std::string> canonicalManufacturer;
    std::optional<std::string> canonicalModel;
    std::optional<std::string> comments;
    bool resolved;
};

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, GivesTheMarketingNameAndKeepsWhatWasReported) {
    const auto& c = GetParam();
    const CanonicalPhoneName result = PhoneNameResolver::Resolve(std::string(c.manufacturer), std::string(c.model));
    // The reported values come back with their spaces and case: " nokia " stays as it is although
    // it was trimmed for the lookup.
    EXPECT_EQ(result.ReportedManufacturer(), c.manufacturer);
    EXPECT_EQ(result.ReportedModel(), c.model);
    EXPECT_EQ(result.CanonicalManufacturer(), c.canonicalManufacturer);
    EXPECT_EQ(result.CanonicalModel(), c.canonicalModel);
    EXPECT_EQ(result.Comments(), c.comments);
    EXPECT_EQ(result.IsResolved(), c.resolved);
}

// Unresolved cases show two fallbacks. A maker with a table comes back cleaned, so Nokia gives
// NOKIA, while one without a table keeps its reported form, as Apple and the two blanks do.
// RM-1045 gives NOKIA even when Microsoft was reported, because the maker of the row wins.
INSTANTIATE_TEST_SUITE_P(Makers, ResolveTest,
                         ::testing::Values(
                             // The maker is trimmed and upper-cased for the dispatch; the digits after "RM-" make the key.
                             ResolveCase{" nokia ", "RM-1045_1234", "NOKIA", "Lumia 930", std::nullopt, true},
                             ResolveCase{"Microsoft", "RM-1075", "MICROSOFT", "Lumia 640", std::nullopt, true},
                             ResolveCase{"Microsoft", "RM-1045", "NOKIA", "Lumia 930", std::nullopt, true},
                             ResolveCase{"Nokia", "rm-1068 ", "MICROSOFT", "Lumia 435", "DS", true},
                             ResolveCase{"NOKIA", "Lumia 999", "NOKIA", "Lumia 999", std::nullopt, false},
                             ResolveCase{"Nokia", " lumia 610 nfc", "NOKIA", "Lumia 610", "NFC", true},
                             // "RM-" with no digit behind it is the empty key, which no row has.
                             ResolveCase{"Nokia", "RM-X", "NOKIA", "RM-X", std::nullopt, false},
                             // Only an "RM-" at the start chooses the digit rule; the first "RM-" with digits wins.
                             ResolveCase{"Nokia", "RM-A RM-927", "NOKIA", "Lumia Icon", "Verizon", true},
                             ResolveCase{"Nokia", "X RM-927", "NOKIA", "X RM-927", std::nullopt, false},
                             ResolveCase{"HTC", "C625-anything", "HTC", "8X", std::nullopt, true},
                             ResolveCase{"htc", "schubert t9292", "HTC", "HD7", std::nullopt, true},
                             ResolveCase{"HTC", "0P6B140", "HTC", "One (M8)", "Dual SIM?", true},
                             ResolveCase{"Samsung", "SGH-I937", "SAMSUNG", "Focus S", std::nullopt, true},
                             ResolveCase{"Samsung", "SGH-I917 R", "SAMSUNG", "Focus", std::nullopt, true},
                             ResolveCase{"LG", "lg-e900h", "LG", "Optimus 7", std::nullopt, true},
                             ResolveCase{"Huawei", "HUAWEI W2-U00", "HUAWEI", "Ascend W2", std::nullopt, true},
                             // Keys compare exactly: a prefix rule that does not apply leaves the whole model as the key.
                             ResolveCase{"LG", "LG-E906X", "LG", "LG-E906X", std::nullopt, false},
                             ResolveCase{"Apple", "iPhone", "Apple", "iPhone", std::nullopt, false},
                             ResolveCase{"  ", "RM-1045", "  ", "RM-1045", std::nullopt, false}));

// Sends each key through the same cutting rules as a reported model. A key that the rules would
// change into something else could not be found, and this test names it.
TEST(PhoneNameResolverTest, EveryRowIsFoundUnderItsOwnKey) {
    struct Maker {
        const char* name;
        std::span<const Detail::PhoneModelRow> rows;
        std::size_t count;
    };
    // The counts are written out so that a lost or added row fails; a deliberate change must
    // update them and the totals 176 and 48 below.
    const Maker makers[] = {{"Huawei", Detail::huaweiRows, 3},
                            {"LG", Detail::lgRows, 3},
                            {"Samsung", Detail::samsungRows, 20},
                            {"HTC", Detail::htcRows, 60},
                            {"Nokia", Detail::nokiaRows, 90}};
    std::size_t total = 0;
    std::size_t withComments = 0;
    for (const auto& maker : makers) {
        EXPECT_EQ(maker.rows.size(), maker.count) << maker.name;
        std::set<std::string> keys;
        for (const auto& row : maker.rows) {
            // insert reports false for a key already seen in this maker's table. Two equal keys
            // would leave one of the rows out of reach.
            EXPECT_TRUE(keys.insert(row.key).second) << maker.name << " repeats " << row.key;
            const auto result = PhoneNameResolver::Resolve(std::string(maker.name), std::string(row.key));
            EXPECT_TRUE(result.IsResolved()) << row.key;
            EXPECT_EQ(result.CanonicalModel(), row.canonicalModel) << row.key;
            // A null comments pointer has to become nullopt here, because building a std::string
            // from a null pointer is undefined.
            EXPECT_EQ(result.Comments(), row.comments ? std::optional<std::string>(row.comments) : std::nullopt);
            withComments += row.comments ? 1 : 0;
        }
        total += maker.rows.size();
    }
    EXPECT_EQ(total, 176u);
    EXPECT_EQ(withComments, 48u);
}

TEST(PhoneNameResolverTest, FullNameAlwaysHoldsTheSpace) {
    EXPECT_EQ(PhoneNameResolver::Resolve(std::string(" nokia "), std::string("RM-1045_1234")).FullCanonicalName(),
              "NOKIA Lumia 930");
    // With neither part set the separator still appears, so an empty name is a single space and
    // not an empty string.
    CanonicalPhoneName empty;
    EXPECT_EQ(empty.FullCanonicalName(), " ");
    empty.CanonicalModel("Lumia 640");
    EXPECT_EQ(empty.FullCanonicalName(), " Lumia 640");
}

TEST(PhoneNameResolverTest, ResultsAreCopiesThatCannotChangeTheTable) {
    // Changes one result, then resolves the same phone again: a result that shared its data with
    // the table would bring back "changed".
    auto first = PhoneNameResolver::Resolve(std::string("Nokia"), std::string("RM-1045"));
    first.CanonicalModel("changed");
    first.Comments("changed");
    const auto second = PhoneNameResolver::Resolve(std::string("Nokia"), std::string("RM-1045"));
    EXPECT_EQ(second.CanonicalModel(), "Lumia 930");
    EXPECT_EQ(second.Comments(), std::nullopt);
}

// The maker is needed to choose a table, so null there throws. A null model matters only once a
// table is chosen: HTC throws, while Apple passes it through as null.
TEST(PhoneNameResolverTest, NullArgumentsOfKnownMakersAreCallerErrors) {
    EXPECT_THROW(PhoneNameResolver::Resolve(std::nullopt, std::string("RM-1045")), Platform::ArgumentNullException);
    EXPECT_THROW(PhoneNameResolver::Resolve(std::string("HTC"), std::nullopt), Platform::ArgumentNullException);
    const auto unknown = PhoneNameResolver::Resolve(std::string("Apple"), std::nullopt);
    EXPECT_EQ(unknown.ReportedModel(), std::nullopt);
    EXPECT_EQ(unknown.CanonicalModel(), std::nullopt);
    EXPECT_FALSE(unknown.IsResolved());
}

TEST(PhoneNameResolverTest, ThreadsResolvingTogetherAllGetTheRightNames) {
    constexpr int threads = 8;
    // Holds the threads until all eight have arrived, so that their lookups are likely to overlap.
    std::latch start(threads);
    std::vector<std::thread> pool;
    // One slot for each thread, written by that thread alone, so counting needs no lock; the slots
    // are read only after the joins.
    std::vector<int> wrong(threads, 0);
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        pool.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < 200; ++i) {
                const auto result = PhoneNameResolver::Resolve(std::string("HTC"), std::string("T9296"));
                if (result.CanonicalModel() != "HD7" || result.Comments() != "Telstra, AU") ++wrong[t];
            }
        });
    }
    for (auto& thread : pool) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(threads, 0));
}

}  // namespace
