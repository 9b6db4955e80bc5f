/*
 * Decodes literal JSON replies into the view model records and compares the members that come out.
 * Room tests send one object through OneRoom, which wraps it in an array and hands back the single
 * record or null, so they assert on the pointer before reading it. Together the cases fix when a
 * key leaves its member absent, when a value is converted and when decoding throws. Later tests
 * also cover loosely written JSON and a colour that is computed on reading.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/viewmodels/ChatData.h"
#include "app/viewmodels/CountryRootObject.h"
#include "app/viewmodels/GameCategoryRootObject.h"
#include "app/viewmodels/PlayerItem.h"
#include "app/viewmodels/VeylItem.h"
#include "platform/json/JsonSerializer.h"

using namespace Quillora::ViewModels;
using Platform::Json::DeserializeObject;
using Platform::Json::JsonReaderException;
using Platform::Json::JsonValueType;

namespace {

using Rooms = std::optional<std::vector<std::shared_ptr<VeylItem>>>;

// One room with every key of the catalogue reply, each with a value of its own.
const std::string FullRoom = R"({
  "is_ads": true, "room_id": "r-1", "sid": 3, "owner": 4, "room_name": "name", "user_count": 6,
  "time_stamp": 7, "is_locked": 8, "public_id": 9, "room_flag": 10, "room_topic": "topic", "veyl_id": "vid",
  "country": "TW", "country_name": "Taiwan", "cover_l": "l.jpg", "cover_m": "m.jpg", "data1": "d1",
  "data4": {"st": "s", "auth_type": 2, "auth_info": "info"}, "data5": "d5.png", "loc": "loc",
  "nick_name": "nick", "rectype": "rt", "room_remark": "remark",
  "data2": {"bigUrl": "big.jpg", "gender": "f"}, "roomtype": "type", "cn": "cn", "link": "lnk", "ws": "wss"
})";

// Returns null when the reply decodes to no list or to any count but one; a decoding exception
// passes through to the test. The copied shared pointer keeps the record alive after the local
// list is gone.
std::shared_ptr<VeylItem> OneRoom(const std::string& room) {
    const auto rooms = DeserializeObject<Rooms>("[" + room + "]");
    if (!rooms || rooms->size() != 1) return nullptr;
    return rooms->front();
}

}  // namespace

TEST(VeylItemTest, EveryKeyFillsItsMember) {
    // Distinct values make a member bound to another member's key fail here. A new key needs an
    // entry in FullRoom and a check below.
    const auto r = OneRoom(FullRoom);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is_ads);
    EXPECT_EQ(r->room_id->GetString(), "r-1");
    EXPECT_EQ(r->sid, 3);
    EXPECT_EQ(r->owner, 4);
    EXPECT_EQ(r->room_name, "name");
    EXPECT_EQ(r->user_count, 6);
    EXPECT_EQ(r->time_stamp, 7);
    EXPECT_EQ(r->is_locked, 8);
    EXPECT_EQ(r->public_id, 9);
    EXPECT_EQ(r->room_flag, 10);
    EXPECT_EQ(r->room_topic, "topic");
    EXPECT_EQ(r->veyl_id, "vid");
    EXPECT_EQ(r->country, "TW");
    EXPECT_EQ(r->country_name, "Taiwan");
    EXPECT_EQ(r->cover_l, "l.jpg");
    EXPECT_EQ(r->cover_m, "m.jpg");
    EXPECT_EQ(r->data1, "d1");
    ASSERT_TRUE(r->data4);
    EXPECT_EQ(r->data4->st, "s");
    // auth_type is untyped, so the comparison is on its literal digits and not on an int.
    EXPECT_EQ(r->data4->auth_type->GetNumberLiteral(), "2");
    EXPECT_EQ(r->data4->auth_info, "info");
    EXPECT_EQ(r->data5, "d5.png");
    EXPECT_EQ(r->loc, "loc");
    EXPECT_EQ(r->nick_name, "nick");
    EXPECT_EQ(r->rectype, "rt");
    EXPECT_EQ(r->room_remark, "remark");
    ASSERT_TRUE(r->data2);
    EXPECT_EQ(r->data2->bigUrl, "big.jpg");
    EXPECT_EQ(r->data2->gender, "f");
    EXPECT_EQ(r->roomtype, "type");
    EXPECT_EQ(r->cn, "cn");
    EXPECT_EQ(r->link, "lnk");
    EXPECT_EQ(r->ws, "wss");
}

TEST(VeylItemTest, EmptyReplyYieldsNoRooms) {
    // OneRoom would return null for an empty array, so the list is decoded directly; it must be
    // present with size zero.
    const auto rooms = DeserializeObject<Rooms>("[]");
    ASSERT_TRUE(rooms);
    EXPECT_TRUE(rooms->empty());
}

TEST(VeylItemTest, MissingKeysStayAbsentAndUnknownKeysAreIgnored) {
    // The skipped value of "extra" holds its own cover_m, which must not reach the room. The key
    // "also" follows it, so reading has to resume at the right depth.
    const auto r = OneRoom(R"({"owner": 1, "extra": {"cover_m": "no", "deep": [[{"x": null}]]}, "also": [1, "2"]})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->owner, 1);
    EXPECT_FALSE(r->cover_m);  // absent, not empty
    EXPECT_FALSE(r->data2);
    EXPECT_FALSE(r->room_id);
    // A missing flag reads as false, whereas an explicit null for it throws, as BadIntegerTest
    // shows.
    EXPECT_FALSE(r->is_ads);
}

TEST(VeylItemTest, KeysInOtherLetterCaseFillTheMember) {
    for (const char* key : {"NICK_Name", "Nick_Name", "NICK_NAME"}) {
        // For the first key the pieces join to {"NICK_Name": "presenter"}.
        const auto r = OneRoom(std::string(R"({")") + key + R"(": "presenter"})");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->nick_name, "presenter") << key;
    }
    EXPECT_EQ(DeserializeObject<Rooms>(R"([{"DATA2": {"BIGURL": "b"}}])")->front()->data2->bigUrl, "b");
}

TEST(VeylItemTest, NumbersForTextsKeepTheirDigits) {
    // The trailing zero of 1.50 has to survive, so the text must come from the literal and not
    // from a converted double.
    const auto r = OneRoom(R"({"veyl_id": 1234567890123, "room_topic": 1.50})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->veyl_id, "1234567890123");
    EXPECT_EQ(r->room_topic, "1.50");
}

// The value is both inserted in the reply and expected back from Stringify, so it must be compact
// JSON: {"a": [1]} with its space would come back as {"a":[1]} and fail.
struct UntypedCase {
    std::string value;
    JsonValueType type;
};

class UntypedMemberTest : public ::testing::TestWithParam<UntypedCase> {};

TEST_P(UntypedMemberTest, RoomIdAndAuthTypeTakeAnyValue) {
    const auto& c = GetParam();
    const auto r = OneRoom(R"({"room_id": )" + c.value + R"(, "data4": {"auth_type": )" + c.value + "}}");
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->room_id);
    EXPECT_EQ(r->room_id->ValueType(), c.type);
    EXPECT_EQ(r->room_id->Stringify(), c.value);
    ASSERT_TRUE(r->data4->auth_type);
    EXPECT_EQ(r->data4->auth_type->Stringify(), c.value);
}

// The number is above the signed 64-bit maximum of 9223372036854775807 and has more digits than a
// double holds exactly. Null has no case here because it leaves the member absent, which the
// test's assertions refuse.
INSTANTIATE_TEST_SUITE_P(Kinds, UntypedMemberTest,
                         ::testing::Values(UntypedCase{"12345678901234567890", JsonValueType::Number},
                                           UntypedCase{R"("abc")", JsonValueType::String},
                                           UntypedCase{"false", JsonValueType::Boolean},
                                           UntypedCase{R"({"a":[1]})", JsonValueType::Object},
                                           UntypedCase{R"([1,"x",null])", JsonValueType::Array}));

TEST(VeylItemTest, NullUntypedIsAbsent) {
    const auto r = OneRoom(R"({"room_id": null})");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->room_id);
}

// The parameter is a bare key and value, which the test wraps in braces to make the second room.
class BadIntegerTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BadIntegerTest, FailsTheWholeCatalogue) {
    // The bad room is the second; the first is fine, and still no partial result comes back.
    const std::string reply = "[" + FullRoom + ", {" + GetParam() + "}]";
    EXPECT_THROW(DeserializeObject<Rooms>(reply), JsonReaderException) << GetParam();
}

// The two large integers lie one step outside the 32-bit range of -2147483648 to 2147483647. A
// fraction is refused and not rounded, and the null rule also holds for a key matched in another
// letter case.
INSTANTIATE_TEST_SUITE_P(OwnerAndUserCount, BadIntegerTest,
                         ::testing::Values(R"("owner": null)", R"("user_count": null)", R"("owner": 2147483648)",
                                           R"("user_count": -2147483649)", R"("owner": 1.5)", R"("user_count": "many")",
                                           R"("OWNER": null)", R"("is_ads": null)"));

TEST(CountryRootObjectTest, ListsStayAbsentWhenMissing) {
    const auto none = DeserializeObject<std::shared_ptr<CountryRootObject>>("{}");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->tabs);

    // The second tabType is quoted: text made of digits converts to an integer, while text such as
    // "many" throws for user_count.
    const auto root = DeserializeObject<std::shared_ptr<CountryRootObject>>(
        R"({"tabs": [{"tabType": 1, "title": "Asia", "id": "as"},
                     {"tabType": "2", "subTabs": [{"title": "Japan", "id": "jp"}, {"title": "Korea", "id": "kr"}]}]})");
    ASSERT_TRUE(root && root->tabs);
    ASSERT_EQ(root->tabs->size(), 2u);
    const auto& asia = *(*root->tabs)[0];
    EXPECT_EQ(asia.title, "Asia");
    EXPECT_FALSE(asia.subTabs);  // absent, not empty
    const auto& second = *(*root->tabs)[1];
    EXPECT_EQ(second.tabType, 2);
    ASSERT_TRUE(second.subTabs);
    ASSERT_EQ(second.subTabs->size(), 2u);
    EXPECT_EQ((*second.subTabs)[0]->title, "Japan");
    EXPECT_EQ((*second.subTabs)[1]->id, "kr");
}

TEST(GameCategoryRootObjectTest, DecodesCategoriesWithTheirReserve) {
    const auto list = DeserializeObject<std::optional<std::vector<std::shared_ptr<GameCategoryRootObject>>>>(
        R"([{"desc": "d", "list_type": "game", "reserve": [{"key": "icon", "value": "i.png"}], "tabId": "7",
             "title": "Chess"}, {"title": "Go"}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    const auto& chess = *(*list)[0];
    EXPECT_EQ(chess.list_type, "game");
    EXPECT_EQ(chess.tabId, "7");
    ASSERT_TRUE(chess.reserve);
    EXPECT_EQ((*chess.reserve)[0]->key, "icon");
    EXPECT_EQ((*chess.reserve)[0]->value, "i.png");
    EXPECT_FALSE((*list)[1]->reserve);
}

TEST(PlayerItemTest, FreshRecordHasEveryTextAbsent) {
    const PlayerItem fresh;
    EXPECT_FALSE(fresh.videoSrc);
    int present = 0;
    // Reads the members through their pointers and adds one for each that has a value, so a member
    // added to that enumeration is checked without editing this test.
    Platform::Json::ForEachMember<PlayerItem>([&](const auto& member) { present += (fresh.*member.pointer).has_value(); });
    EXPECT_EQ(present, 0);
}

TEST(PlayerItemTest, DecodesTheLooseConfigurationObject) {
    // Covers bare keys, single quotes, an escaped apostrophe, a line comment and trailing commas.
    // The newline after the comment is needed, since without it the comment would swallow the rest
    // of the object.
    const auto item = DeserializeObject<std::shared_ptr<PlayerItem>>(
        "{ uid: 12, roomid: '34', nickName: 'It\\'s me', // the presenter\n"
        "  videoSrc: 'https://host/live.m3u8', wsUrl: \"wss://host\", unknown: { a: [1, 2,], }, }");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->uid, "12");
    EXPECT_EQ(item->roomid, "34");
    EXPECT_EQ(item->nickName, "It's me");
    EXPECT_EQ(item->videoSrc, "https://host/live.m3u8");
    EXPECT_EQ(item->wsUrl, "wss://host");
    EXPECT_FALSE(item->cover);
    EXPECT_EQ(DeserializeObject<std::shared_ptr<PlayerItem>>(R"({"videoSrc": 42})")->videoSrc, "42");
}

TEST(ChatItemTest, ColourIsAFreshUpperCaseHexTripleOnEveryRead) {
    const ChatItem item;
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string colour = item.color();
        // One # and six digits, so small values need leading zeros: 10 has to read #00000A.
        ASSERT_EQ(colour.size(), 7u) << colour;
        EXPECT_EQ(colour[0], '#');
        EXPECT_EQ(colour.find_first_not_of("0123456789ABCDEF", 1), std::string::npos) << colour;
        seen.insert(colour);
    }
    // Twenty draws out of 16.7 million colours: all equal only if nothing is drawn afresh.
    EXPECT_GT(seen.size(), 1u);
}

TEST(ChatDataTest, DecodesTheEnvelope) {
    const auto data = DeserializeObject<std::shared_ptr<ChatData>>(
        R"({"c": 5, "grade": null, "data": {"orient": 1, "m": "hi", "b": {"x": 1}, "a": [2], "msg": "m",
            "color": "#000000"}})");
    ASSERT_TRUE(data && data->data);
    EXPECT_EQ(data->c, 5);
    // A null grade is accepted and left absent, unlike a null owner, which throws.
    EXPECT_FALSE(data->grade);
    EXPECT_EQ(data->data->m, "hi");
    EXPECT_EQ(data->data->b->Stringify(), R"({"x":1})");
    EXPECT_EQ(data->data->a->Stringify(), "[2]");
    EXPECT_EQ(DeserializeObject<std::shared_ptr<ChatData>>(R"({"grade": "3"})")->grade, 3);
}
