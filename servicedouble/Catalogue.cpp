/*
 * Builds a made-up but repeatable set of live rooms, region groups and categories from a seed,
 * answers lookups on it, and writes it out as JSON text. The constructor draws every room from one
 * generator, so the same seed gives the same rooms, and adding, removing or reordering a draw
 * changes everything drawn after it. A request body passes through CatalogueQuery::Parse into
 * Select, which filters one listing, and RoomsJson turns such rooms into text. FindRoom takes the
 * other path, through an index from veyl_id to listing and position that is filled while the rooms
 * are made.
 */
#include "servicedouble/Catalogue.h"

#include <array>
#include <charconv>
#include <string>

namespace ServiceDouble {
namespace {

using Platform::Json::JsonArray;
using Platform::Json::JsonObject;
using Platform::Json::JsonValue;

// Gaming rooms are drawn first from the shared generator, so changing this count also changes
// every showbiz room, while changing the showbiz count leaves the gaming rooms as they are.
constexpr std::size_t GamingRoomCount = 1200;
constexpr std::size_t ShowbizRoomCount = 1000;

// SplitMix64: tiny, and unlike the standard distributions it gives the same numbers with every library.
class Random {
public:
    explicit Random(std::uint64_t seed) : _state(seed) {}

    // Advances the state by a fixed odd step and returns a scrambled copy of it. The unsigned
    // arithmetic wraps modulo 2^64 by definition, so overflow here is intended and the same on
    // every platform.
    std::uint64_t Next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform enough in [0, bound) for test data.
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }
    // True about once in oneIn calls, and uses up exactly one draw whichever way it falls. oneIn
    // must not be zero, because Below takes a remainder by it.
    bool Chance(std::size_t oneIn) { return Below(oneIn) == 0; }
    // The bound comes from the array's type, so a new entry is picked up once the declared size
    // grows with it. The result refers into the array and lives as long as that does.
    template <class T, std::size_t N>
    const T& Pick(const std::array<T, N>& items) {
        return items[Below(N)];
    }

private:
    // The whole state of the generator. Helpers take Random by reference because a copy would
    // repeat the same numbers instead of moving the sequence on.
    std::uint64_t _state;
};

// Name parts in several scripts; none holds a quotation mark, backslash or brace, so every text
// can also stand in a room page's script literal as it is.
constexpr std::array<std::string_view, 16> LatinNames = {"Luna", "Kai",   "Mira",   "Zed",  "José", "Zoë",   "Ayla", "Marco",
                                                         "Nina", "Oskar", "Élodie", "Rafa", "Sven", "Tomás", "Yuki", "Leo"};
// The declared size has to match the number of entries in these tables: a larger one compiles, but
// fills the rest with empty views that Pick would then return. Resizing a table also changes which
// entry a given draw selects.
constexpr std::array<std::string_view, 12> CjkNames = {"小明", "星星",   "阿杰", "月亮", "小龙", "美美",
                                                       "ゆき", "さくら", "하늘", "민준", "大熊", "花花"};
constexpr std::array<std::string_view, 10> ArabicNames = {"نور",  "سارة", "ليلى",  "أحمد", "يوسف",
                                                          "مريم", "خالد", "فاطمة", "عمر",  "رنا"};
constexpr std::array<std::string_view, 12> Emoji = {"🎮", "🔥", "🌸", "✨", "👑", "🐉", "🎵", "💎", "🌙", "🚀", "🍀", "😺"};
constexpr std::array<std::string_view, 10> LatinTopics = {
    "Ranked grind tonight", "Chill vibes",     "Speedrun attempts", "Q&A with viewers",  "Late night talk",
    "Road to champion",     "Café acoustique", "Noche de música",   "First playthrough", "Just chatting"};
constexpr std::array<std::string_view, 8> CjkTopics = {"一起来玩", "今晚上分",   "唱歌给你听", "新人主播求关注",
                                                       "深夜电台", "ゲーム実況", "歌ってみた", "같이 놀아요"};
constexpr std::array<std::string_view, 6> ArabicTopics = {"بث مباشر الآن",      "تعالوا نلعب", "سهرة موسيقية",
                                                          "دردشة مع المتابعين", "تحدي جديد",   "مساء الخير"};
constexpr std::array<std::string_view, 8> Cities = {"Taipei", "Tokyo",     "Seoul",  "Riyadh",
                                                    "Cairo",  "São Paulo", "Berlin", "Madrid"};

// Joins the parts that are not empty, so a missing part leaves no doubled, leading or trailing
// separator: "a", "" and "b" give "a b".
std::string Join(std::initializer_list<std::string_view> parts, std::string_view separator = " ") {
    std::string text;
    for (auto part : parts) {
        if (part.empty()) continue;
        // The separator goes in front of a part only once something has been written, which keeps
        // it off the start of the text.
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

// Picks a script, then a name in it, then perhaps a number from 0 to 999 and perhaps an emoji,
// with nothing between them: "Kai", 42 and "🔥" give "Kai42🔥". The optional parts draw only when
// their chance comes up, so one call uses between four and six draws.
std::string NickName(Random& random) {
    std::string_view name;
    switch (random.Below(3)) {
    case 0: name = random.Pick(LatinNames); break;
    case 1: name = random.Pick(CjkNames); break;
    default: name = random.Pick(ArabicNames); break;
    }
    std::string nick(name);
    if (random.Chance(3)) nick += std::to_string(random.Below(1000));
    if (random.Chance(3)) nick += random.Pick(Emoji);
    return nick;
}

std::string Topic(Random& random) {
    std::string_view topic;
    switch (random.Below(3)) {
    case 0: topic = random.Pick(LatinTopics); break;
    case 1: topic = random.Pick(CjkTopics); break;
    default: topic = random.Pick(ArabicTopics); break;
    }
    // The emoji is drawn only when the chance succeeds, since the conditional operator evaluates
    // just the chosen branch.
    return random.Chance(2) ? Join({topic, random.Pick(Emoji)}) : std::string(topic);
}

// Makes an identifier of 7 to 10 characters that starts with a letter. Uniqueness is not checked
// here; the constructor calls again until it gets an unused one.
std::string Identifier(Random& random) {
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
    static constexpr std::string_view alphanumerics = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string id(1, letters[random.Below(letters.size())]);
    // The total length, counting the letter already there: a draw of 2 gives 9, so the loop adds
    // eight more characters.
    const std::size_t length = 7 + random.Below(4);
    while (id.size() < length) id += alphanumerics[random.Below(alphanumerics.size())];
    return id;
}

// The path must come without a leading slash, because one is put after the host name.
std::string Address(std::string_view scheme, std::string_view path) {
    return std::string(scheme) + "://" + std::string(HostName) + "/" + std::string(path);
}

std::vector<RegionGroup> MakeRegionGroups() {
    struct Entry {
        std::string_view id, title, desc;
    };
    // Gives the group and all its regions the same tabType. Entry lists the id first while
    // RegionGroup and Region take it after the title and description; all of these are text, so
    // swapped arguments would still compile.
    const auto group = [](int tabType, std::string_view id, std::string_view title, std::initializer_list<Entry> regions) {
        RegionGroup g{tabType, std::string(title), "Live rooms from " + std::string(title), std::string(id), {}};
        for (const auto& region : regions) {
            g.subTabs.push_back(Region{tabType, std::string(region.title), std::string(region.desc), std::string(region.id)});
        }
        return g;
    };
    return {
        group(1, "AS", "Asia",
              {{"TW", "台灣", "Taiwan"},
               {"JP", "日本", "Japan"},
               {"KR", "한국", "Korea"},
               {"VN", "Việt Nam", "Vietnam"},
               {"IN", "India", "India"},
               {"ID", "Indonesia", "Indonesia"},
               {"PH", "Philippines", "Philippines"}}),
        group(2, "ME", "Middle East",
              {{"SA", "السعودية", "Saudi Arabia"},
               {"AE", "الإمارات", "United Arab Emirates"},
               {"EG", "مصر", "Egypt"},
               {"TR", "Türkiye", "Türkiye"}}),
        group(3, "AM", "Americas",
              {{"US", "United States", "United States"},
               {"BR", "Brasil", "Brazil"},
               {"MX", "México", "Mexico"},
               {"CA", "Canada", "Canada"}}),
        group(4, "EU", "Europe",
              {{"DE", "Deutschland", "Germany"},
               {"FR", "France", "France"},
               {"ES", "España", "Spain"},
               {"RU", "Россия", "Russia"},
               {"GB", "United Kingdom", "United Kingdom"}}),
    };
}

// Lists the gaming categories first and the showbiz ones after them, numbered in one run: 1001 to
// 1016, then 1017 to 1022. The category that loses its reserve entries is chosen by position,
// index 7 being tab 1008, so inserting an entry before it moves that case to another category.
std::vector<Category> MakeCategories() {
    struct Entry {
        std::string_view title, desc;
    };
    constexpr std::array<Entry, 16> gaming = {{
        {"Mobile MOBA", "Five against five"},
        {"Battle Royale", "Last one standing"},
        {"Shooters", "Aim and fire"},
        {"Racing", "Fast laps"},
        {"Card Games", "Decks and duels"},
        {"麻将", "Mahjong"},
        {"الشطرنج", "Chess"},
        {"Puzzle", "Brain teasers"},
        {"Sports", "Ball games"},
        {"Strategy", "Plan and conquer"},
        {"Role-Playing", "Quests and levels"},
        {"Sandbox", "Build anything"},
        {"Fighting", "One on one"},
        {"リズム", "Rhythm games"},
        {"Party Games", "Play with friends"},
        {"Retro Arcade 🕹️", "Classics"},
    }};
    constexpr std::array<Entry, 6> showbiz = {{
        {"Music 🎵", "Live music"},
        {"Dance", "Dance floor"},
        {"Talk", "Just chatting"},
        {"Outdoor", "Out and about"},
        {"Cooking", "In the kitchen"},
        {"カラオケ", "Karaoke"},
    }};
    std::vector<Category> categories;
    int number = 1001;
    const auto add = [&](const Entry& entry, std::string_view listType) {
        const std::string tabId = std::to_string(number++);
        Category category{std::string(entry.desc), std::string(listType), {}, tabId, std::string(entry.title)};
        category.reserve.push_back({"icon", Address("http", "cover/category-" + tabId + ".png")});
        // Uses the size before the push, so the sort values run from 1 in list order.
        category.reserve.push_back({"sort", std::to_string(categories.size() + 1)});
        categories.push_back(std::move(category));
    };
    for (const auto& entry : gaming) add(entry, "1");
    for (const auto& entry : showbiz) add(entry, "");
    // The service has categories without a picture too.
    categories[7].reserve.clear();
    return categories;
}

}  // namespace

// Reads a form-style body of key=value pairs joined by '&'. Values are taken as they stand,
// without percent-decoding, unknown keys are ignored, and the first pair of a repeated key wins.
// "ignoreUids=12.-7.x&tabType=1003" gives the owners 12 and -7 and the tab "1003".
CatalogueQuery CatalogueQuery::Parse(std::string_view body) {
    CatalogueQuery query;
    bool haveIgnore = false;
    bool haveTab = false;
    while (!body.empty()) {
        const std::size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        // Drops the pair just taken along with its '&'; after the last pair the body becomes
        // empty, which ends the loop.
        body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        const std::string_view key = pair.substr(0, eq);
        // A pair without '=' is a key with an empty value; the check is needed because npos + 1
        // wraps to 0 and would return the whole pair.
        const std::string_view value = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        if (key == "ignoreUids" && !haveIgnore) {
            haveIgnore = true;
            std::string_view rest = value;
            while (!rest.empty()) {
                const std::size_t dot = rest.find('.');
                const std::string_view token = rest.substr(0, dot);
                rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
                std::int32_t owner = 0;
                const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), owner);
                // The whole token has to be a number that fits 32 bits. "12x" stops short of the
                // end, an oversized number reports an error, and the empty token in "1..2" is no
                // number; each is skipped and the rest of the list still counts.
                if (error == std::errc{} && end == token.data() + token.size() && !token.empty()) {
                    query.ignoreUids.insert(owner);
                }
            }
        } else if (key == "tabType" && !haveTab) {
            haveTab = true;
            query.tabType = std::string(value);
        }
    }
    return query;
}

// Regions and categories are built before the body runs, because each room takes its country and
// category from them.
Catalogue::Catalogue(std::uint64_t seed) : _regionGroups(MakeRegionGroups()), _categories(MakeCategories()) {
    Random random(seed);
    // Pointers into _regionGroups, used only during construction, while that vector does not
    // change. Flattening the groups gives each of the 20 regions the same chance, whatever the
    // size of its group.
    std::vector<const Region*> regions;
    for (const auto& group : _regionGroups) {
        for (const auto& region : group.subTabs) regions.push_back(&region);
    }
    // Splits the categories by whether list_type is empty, so that a room is only given a category
    // of its own listing. Neither half may end up empty, since makeRoom draws below its size.
    std::vector<const Category*> gamingCategories;
    std::vector<const Category*> showbizCategories;
    for (const auto& category : _categories) {
        (category.list_type.empty() ? showbizCategories : gamingCategories).push_back(&category);
    }

    // Shared by both listings, so an owner id belongs to one room in the whole catalogue and an
    // entry in ignoreUids hides at most that one.
    std::unordered_set<std::int32_t> owners;
    // Runs on across both listings: gaming rooms get 1 to 1200 and showbiz rooms 1201 to 2200.
    // Picture paths and public ids derive from it and so never collide.
    std::size_t number = 0;
    const auto makeRoom = [&](Listing listing) {
        ++number;
        Room room;
        std::int32_t owner = 0;
        do {
            // The result lies between 1 and 2,000,000,000, so it fits 32 bits, is never zero and
            // can be negated without overflow.
            owner = static_cast<std::int32_t>(random.Next() % 2'000'000'000u) + 1;
            // A few negative owners: the client must write them with their sign.
            if (random.Chance(50)) owner = -owner;
        } while (!owners.insert(owner).second);
        room.owner = owner;

        std::string veylId;
        do veylId = Identifier(random);
        while (_byVeylId.contains(veylId));
        auto& list = listing == Listing::Gaming ? _gaming : _showbiz;
        // Records the position the room will take, so exactly one push_back to this list must
        // follow before the next room. An index stays right when the vector reallocates, where a
        // pointer would not.
        _byVeylId.emplace(veylId, std::make_pair(listing, list.size()));

        // Each room has its own span of seven numbers, which keeps the ids unique and rising but
        // with gaps: room 1 falls in 100,007 to 100,013 and room 2 in 100,014 to 100,020.
        const auto roomNumber = static_cast<std::int64_t>(100'000 + number * 7 + random.Below(7));
        // About one room in eight carries its id as a JSON string instead of a number, so a reader
        // of the output meets both kinds.
        room.room_id = random.Chance(8) ? JsonValue::CreateStringValue(std::to_string(roomNumber))
                                        : JsonValue::CreateIntegerValue(roomNumber);
        room.sid = static_cast<std::int32_t>(10'000 + random.Below(90'000));
        const std::string nick = NickName(random);
        room.room_name = nick + " live";
        // About one room in twenty is empty. Of the others, roughly one in ten draws from a range
        // up to 99,999 and the rest stay below 3,000.
        room.user_count = random.Chance(20) ? 0 : static_cast<std::int32_t>(random.Below(random.Chance(10) ? 100'000 : 3'000));
        room.time_stamp = static_cast<std::int32_t>(1'700'000'000 + random.Below(30'000'000));
        room.is_locked = random.Chance(25) ? 1 : 0;
        room.public_id = static_cast<std::int32_t>(1'000'000 + number);
        room.room_flag = static_cast<std::int32_t>(random.Below(3));
        room.room_topic = Topic(random);
        room.veyl_id = veylId;
        const Region& region = *regions[random.Below(regions.size())];
        room.country = region.id;
        room.country_name = region.title;
        const std::string picture = "cover/" + std::to_string(number);
        room.cover_l = Address("http", picture + "_l.jpg");
        // Some rooms come without a middle cover and only the larger picture of data2.
        if (!random.Chance(10)) room.cover_m = Address("http", picture + ".jpg");
        room.data1 = random.Chance(3) ? "lv" + std::to_string(1 + random.Below(60)) : "";
        // The braces matter: initialisers in a braced list are evaluated left to right, while the
        // order of ordinary function arguments is unspecified, and these draws would then depend
        // on the compiler.
        room.data4 = RoomData4{std::to_string(random.Below(2)),
                               random.Chance(5) ? JsonValue::CreateStringValue("vip")
                                                : JsonValue::CreateIntegerValue(static_cast<std::int64_t>(random.Below(4))),
                               random.Chance(4) ? "Verified" : ""};
        room.data5 = Address("http", picture + "_frame.png");
        room.loc = std::string(random.Pick(Cities));
        room.nick_name = nick;
        room.rectype = std::to_string(random.Below(2));
        room.room_remark = random.Chance(2) ? Topic(random) : "";
        room.data2 = RoomData2{Address("http", picture + "_big.jpg"), std::to_string(random.Below(3))};
        room.roomtype = listing == Listing::Gaming ? "2" : "1";
        room.cn = region.id;
        room.link = Address("http", veylId);
        room.ws = "ws://" + std::string(HostName) + "/ws/" + veylId;
        const auto& categories = listing == Listing::Gaming ? gamingCategories : showbizCategories;
        // ToJson does not write this field; IsListedUnder compares it with the requested tab.
        room.categoryTabId = categories[random.Below(categories.size())]->tabId;
        list.push_back(std::move(room));
    };
    for (std::size_t i = 0; i < GamingRoomCount; ++i) makeRoom(Listing::Gaming);
    for (std::size_t i = 0; i < ShowbizRoomCount; ++i) makeRoom(Listing::Showbiz);
}

const std::vector<Room>& Catalogue::Rooms(Listing listing) const noexcept {
    return listing == Listing::Gaming ? _gaming : _showbiz;
}

// Returns null for an unknown id. Otherwise the pointer leads into the catalogue's own list, so it
// must not outlive the catalogue.
const Room* Catalogue::FindRoom(std::string_view veylId) const {
    const auto found = _byVeylId.find(std::string(veylId));
    if (found == _byVeylId.end()) return nullptr;
    return &Rooms(found->second.first)[found->second.second];
}

// An empty tab matches nothing. In either listing a room matches its own category and that
// listing's "all" tab; only showbiz rooms also match by region, so "TW" is compared with a showbiz
// room's country but not with a gaming room's.
bool Catalogue::IsListedUnder(const Room& room, Listing listing, std::string_view tabType) {
    if (tabType.empty()) return false;
    if (room.categoryTabId == tabType) return true;
    if (listing == Listing::Gaming) return tabType == GamingAllTab;
    return tabType == ShowbizAllTab || room.country == tabType;
}

// Copies up to count matching rooms in list order, fewer when the list runs out. Each call starts
// from the beginning, so a caller gets the next batch by adding the owners it already has to
// ignoreUids.
std::vector<Room> Catalogue::Select(Listing listing, const CatalogueQuery& query, std::size_t count) const {
    std::vector<Room> selected;
    for (const auto& room : Rooms(listing)) {
        if (selected.size() >= count) break;
        if (query.ignoreUids.contains(room.owner) || !IsListedUnder(room, listing, query.tabType)) continue;
        selected.push_back(room);
    }
    return selected;
}

namespace {

// An absent text leaves its key out of the object altogether, while an empty text is written as an
// empty string.
void Put(JsonObject& object, const char* key, const std::optional<std::string>& text) {
    if (text) object.Insert(key, JsonValue::CreateStringValue(*text));
}

// A bool passed to Put would be promoted to this overload and come out as a number, which is why
// is_ads is inserted directly.
void Put(JsonObject& object, const char* key, std::int32_t number) { object.Insert(key, JsonValue::CreateIntegerValue(number)); }

}  // namespace

// Writes a room under the key names of its fields. room_id goes in as the value it already is,
// string or number, and cover_m, data2 and data4 are missing when the room has none.
JsonObject ToJson(const Room& room) {
    JsonObject object;
    object.Insert("is_ads", JsonValue::CreateBooleanValue(room.is_ads));
    object.Insert("room_id", room.room_id);
    Put(object, "sid", room.sid);
    Put(object, "owner", room.owner);
    Put(object, "room_name", room.room_name);
    Put(object, "user_count", room.user_count);
    Put(object, "time_stamp", room.time_stamp);
    Put(object, "is_locked", room.is_locked);
    Put(object, "public_id", room.public_id);
    Put(object, "room_flag", room.room_flag);
    Put(object, "room_topic", room.room_topic);
    Put(object, "veyl_id", room.veyl_id);
    Put(object, "country", room.country);
    Put(object, "country_name", room.country_name);
    Put(object, "cover_l", room.cover_l);
    Put(object, "cover_m", room.cover_m);
    Put(object, "data1", room.data1);
    if (room.data4) {
        JsonObject data4;
        Put(data4, "st", room.data4->st);
        data4.Insert("auth_type", room.data4->auth_type);
        Put(data4, "auth_info", room.data4->auth_info);
        object.Insert("data4", data4);
    }
    Put(object, "data5", room.data5);
    Put(object, "loc", room.loc);
    Put(object, "nick_name", room.nick_name);
    Put(object, "rectype", room.rectype);
    Put(object, "room_remark", room.room_remark);
    if (room.data2) {
        JsonObject data2;
        Put(data2, "bigUrl", room.data2->bigUrl);
        Put(data2, "gender", room.data2->gender);
        object.Insert("data2", data2);
    }
    Put(object, "roomtype", room.roomtype);
    Put(object, "cn", room.cn);
    Put(object, "link", room.link);
    Put(object, "ws", room.ws);
    return object;
}

// The result is a bare array in the order of the span; no rooms gives an empty array.
std::string RoomsJson(std::span<const Room> rooms) {
    JsonArray array;
    for (const auto& room : rooms) array.Append(ToJson(room));
    return array.Stringify();
}

std::string RegionListJson(std::span<const RegionGroup> groups) {
    // Groups and regions share these four keys; only a group gets subTabs on top.
    const auto tab = [](int tabType, const std::string& title, const std::string& desc, const std::string& id) {
        JsonObject object;
        object.Insert("tabType", JsonValue::CreateIntegerValue(tabType));
        object.Insert("title", JsonValue::CreateStringValue(title));
        object.Insert("desc", JsonValue::CreateStringValue(desc));
        object.Insert("id", JsonValue::CreateStringValue(id));
        return object;
    };
    JsonArray tabs;
    for (const auto& group : groups) {
        JsonObject object = tab(group.tabType, group.title, group.desc, group.id);
        JsonArray subTabs;
        for (const auto& region : group.subTabs) subTabs.Append(tab(region.tabType, region.title, region.desc, region.id));
        // Filled before it is inserted, and written even for a group without regions, so the key
        // is there for each group.
        object.Insert("subTabs", subTabs);
        tabs.Append(object);
    }
    JsonObject root;
    root.Insert("tabs", tabs);
    return root.Stringify();
}

// Writes reserve as a list of key and value objects rather than one object keyed by name. A
// category whose reserve was cleared still has the key, with an empty array.
std::string CategoriesJson(std::span<const Category> categories) {
    JsonArray array;
    for (const auto& category : categories) {
        JsonObject object;
        object.Insert("desc", JsonValue::CreateStringValue(category.desc));
        object.Insert("list_type", JsonValue::CreateStringValue(category.list_type));
        JsonArray reserve;
        for (const auto& entry : category.reserve) {
            JsonObject pair;
            pair.Insert("key", JsonValue::CreateStringValue(entry.key));
            pair.Insert("value", JsonValue::CreateStringValue(entry.value));
            reserve.Append(pair);
        }
        object.Insert("reserve", reserve);
        object.Insert("tabId", JsonValue::CreateStringValue(category.tabId));
        object.Insert("title", JsonValue::CreateStringValue(category.title));
        array.Append(object);
    }
    return array.Stringify();
}

}  // namespace ServiceDouble
