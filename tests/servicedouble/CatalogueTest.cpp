/*
 * Checks the generated catalogue in memory, without a server, and then the parser for the form
 * body of a listing request. The catalogue tests share one default-constructed instance; a helper
 * flattens its two listings into pointers, so that rules such as unique owners are tested across
 * both at once. Two more catalogues with chosen seeds show that the data follows the seed. The
 * parser tests are a table of bodies and expected results and need no catalogue.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "servicedouble/Catalogue.h"

using namespace ServiceDouble;

namespace {

// Built on first use and kept until the program ends, so the room pointers that AllRooms hands out
// stay valid in each test.
const Catalogue& Data() {
    static const Catalogue catalogue;
    return catalogue;
}

// Decodes UTF-8 that is expected to be well formed; the lead byte alone decides the length. For E4
// B8 AD the lead gives length 3 and the bits 4, then 4 becomes 0x138 and finally 0x4E2D. A
// sequence cut off by the end of the text yields a point from the bytes there are.
std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

bool HasPointIn(std::string_view text, char32_t low, char32_t high) {
    for (char32_t point : CodePoints(text)) {
        if (point >= low && point <= high) return true;
    }
    return false;
}

// The pointers refer to the catalogue's own rooms, gaming first, so they can be compared by
// address with what FindRoom returns.
std::vector<const Room*> AllRooms(const Catalogue& catalogue) {
    std::vector<const Room*> rooms;
    for (Listing listing : {Listing::Gaming, Listing::Showbiz}) {
        for (const auto& room : catalogue.Rooms(listing)) rooms.push_back(&room);
    }
    return rooms;
}

}  // namespace

TEST(CatalogueTest, HoldsThousandsOfRoomsWithUniqueOwnersAndIdentifiers) {
    const auto rooms = AllRooms(Data());
    ASSERT_GE(rooms.size(), 2000u);
    EXPECT_GT(Data().Rooms(Listing::Gaming).size(), 0u);
    EXPECT_GT(Data().Rooms(Listing::Showbiz).size(), 0u);

    std::set<std::int32_t> owners;
    std::set<std::string> veylIds;
    bool negativeOwner = false;
    for (const Room* room : rooms) {
        // insert reports false for a value already in the set. The set spans both listings, so an
        // owner may not appear once in each either.
        EXPECT_TRUE(owners.insert(room->owner).second) << "owner " << room->owner << " twice";
        ASSERT_TRUE(room->veyl_id.has_value());
        EXPECT_TRUE(veylIds.insert(*room->veyl_id).second) << *room->veyl_id << " twice";
        EXPECT_FALSE(room->veyl_id->empty());
        for (char c : *room->veyl_id) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << *room->veyl_id;
        // Compares addresses: the lookup has to return the stored room itself, not an equal copy.
        EXPECT_EQ(Data().FindRoom(*room->veyl_id), room);
        negativeOwner = negativeOwner || room->owner < 0;
    }
    EXPECT_TRUE(negativeOwner) << "the client must handle a signed owner";
    EXPECT_EQ(Data().FindRoom("no-such-room"), nullptr);
}

TEST(CatalogueTest, RoomsWithoutMiddleCoverHaveTheLargerPicture) {
    std::size_t withoutCover = 0;
    for (const Room* room : AllRooms(Data())) {
        const auto json = ToJson(*room);
        // A missing cover is left out of the JSON rather than written as null, which is why the
        // member count drops from 28 to 27.
        if (room->cover_m) {
            EXPECT_EQ(json.Size(), 28u);
            // rfind with position 0 can match only at the start, so a result of 0 means "begins
            // with".
            EXPECT_EQ(room->cover_m->rfind("http://quillora.test/cover/", 0), 0u) << *room->cover_m;
        } else {
            ++withoutCover;
            EXPECT_EQ(json.Size(), 27u);
            EXPECT_FALSE(json.HasKey("cover_m"));
            ASSERT_TRUE(room->data2 && room->data2->bigUrl);
            EXPECT_EQ(json.GetNamedObject("data2").GetNamedString("bigUrl"), *room->data2->bigUrl);
            EXPECT_EQ(room->data2->bigUrl->rfind("http://quillora.test/", 0), 0u);
        }
    }
    // Without at least one such room the else branch above would pass without having tested
    // anything.
    EXPECT_GT(withoutCover, 0u);
}

TEST(CatalogueTest, TextsSpanLatinCjkArabicAndEmoji) {
    struct Script {
        const char* name;
        char32_t low, high;
    };
    const Script scripts[] = {
        {"Latin", U'A', U'z'}, {"CJK", 0x4E00, 0x9FFF}, {"Arabic", 0x0600, 0x06FF}, {"emoji", 0x1F300, 0x1FAFF}};
    for (const auto& script : scripts) {
        bool inNick = false;
        bool inTopic = false;
        for (const Room* room : AllRooms(Data())) {
            // Once a script is found the scan is skipped for later rooms. The nick name and the
            // topic may come from different rooms.
            inNick = inNick || HasPointIn(room->nick_name.value_or(""), script.low, script.high);
            inTopic = inTopic || HasPointIn(room->room_topic.value_or(""), script.low, script.high);
        }
        EXPECT_TRUE(inNick) << script.name << " nick name";
        EXPECT_TRUE(inTopic) << script.name << " topic";
    }
}

TEST(CatalogueTest, OneSeedGivesTheSameDataAnother) {
    const Catalogue again(DefaultSeed);
    const Catalogue other(DefaultSeed + 1);
    const auto& rooms = Data().Rooms(Listing::Showbiz);
    // Comparing the JSON text covers the serialised fields of the whole listing in one step.
    EXPECT_EQ(RoomsJson(rooms), RoomsJson(again.Rooms(Listing::Showbiz)));
    EXPECT_NE(RoomsJson(rooms), RoomsJson(other.Rooms(Listing::Showbiz)));
}

TEST(CatalogueTest, RegionsAndCategoriesHaveDistinctTabTypes) {
    ASSERT_GE(Data().RegionGroups().size(), 3u);
    // Starts with the two tab types that stand for a whole listing, so a region or category that
    // reuses one fails as a duplicate.
    std::set<std::string> tabTypes{std::string(GamingAllTab), std::string(ShowbizAllTab)};
    for (const auto& group : Data().RegionGroups()) {
        EXPECT_FALSE(group.subTabs.empty()) << group.title;
        for (const auto& region : group.subTabs) EXPECT_TRUE(tabTypes.insert(region.id).second) << region.id;
    }
    ASSERT_GE(Data().Categories().size(), 20u);
    std::size_t gaming = 0;
    for (const auto& category : Data().Categories()) {
        EXPECT_TRUE(tabTypes.insert(category.tabId).second) << category.tabId;
        // An empty list_type marks the other kind of category. The two strict bounds below demand
        // that both kinds occur.
        gaming += category.list_type.empty() ? 0 : 1;
    }
    EXPECT_GT(gaming, 0u);
    EXPECT_LT(gaming, Data().Categories().size());
}

struct QueryCase {
    std::string body;
    std::set<std::int32_t> ignored;
    std::string tabType;
};

class CatalogueQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(CatalogueQueryTest, ReadsTheFormAsTheClientWritesIt) {
    const auto& c = GetParam();
    const auto query = CatalogueQuery::Parse(c.body);
    // Compared as sets, so neither the order nor a repeat of an ignored owner matters.
    EXPECT_EQ(std::set<std::int32_t>(query.ignoreUids.begin(), query.ignoreUids.end()), c.ignored);
    EXPECT_EQ(query.tabType, c.tabType);
}

// In the junk case the text splits at the dots into 1, nothing, x, 2147483648, 2 and nothing. The
// large number is one above the 32-bit maximum, so 1 and 2 remain.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogueQueryTest,
    ::testing::Values(QueryCase{"ignoreUids=&tabType=ALL", {}, "ALL"},
                      QueryCase{"ignoreUids=101.202&tabType=00", {101, 202}, "00"},
                      QueryCase{"ignoreUids=-7.2147483647.-2147483648&tabType=1001", {-7, 2147483647, -2147483648}, "1001"},
                      QueryCase{"tabType=JP&ignoreUids=3", {3}, "JP"},                  // order does not matter
                      QueryCase{"ignoreUids=1..x.2147483648.2.&tabType=", {1, 2}, ""},  // junk and out-of-range parts pass over
                      QueryCase{"ignoreUids=5", {5}, ""},                               // no tab type at all
                      QueryCase{"ignoreUids=&tabType=a%20b+c", {}, "a%20b+c"},          // nothing is unescaped
                      QueryCase{"", {}, ""}));
