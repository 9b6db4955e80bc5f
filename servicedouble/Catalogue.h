#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/json/JsonValue.h"

// The double's generated data: two room catalogues, the region groups and the game categories,
// and their JSON in the service's shapes. Everything is derived from one seed, so two runs agree.
namespace ServiceDouble {

inline constexpr std::string_view HostName = "quillora.test";
inline constexpr std::uint64_t DefaultSeed = 20240611;

// The catalogue-wide tab types of the two lists.
inline constexpr std::string_view GamingAllTab = "00";
inline constexpr std::string_view ShowbizAllTab = "ALL";

enum class Listing { Gaming, Showbiz };

struct RoomData2 {
    std::optional<std::string> bigUrl;
    std::optional<std::string> gender;
};

struct RoomData4 {
    std::optional<std::string> st;
    Platform::Json::JsonValue auth_type;  // a number for most rooms, a text for some
    std::optional<std::string> auth_info;
};

// One live room, member for member as the catalogue reply carries it; an absent member is left out of the JSON.
struct Room {
    bool is_ads = false;
    Platform::Json::JsonValue room_id;  // a number for most rooms, a text of digits for some
    std::int32_t sid = 0;
    std::int32_t owner = 0;
    std::optional<std::string> room_name;
    std::int32_t user_count = 0;
    std::int32_t time_stamp = 0;
    std::int32_t is_locked = 0;
    std::int32_t public_id = 0;
    std::int32_t room_flag = 0;
    std::optional<std::string> room_topic;
    std::optional<std::string> veyl_id;
    std::optional<std::string> country;  // the id of the room's region
    std::optional<std::string> country_name;
    std::optional<std::string> cover_l;
    std::optional<std::string> cover_m;
    std::optional<std::string> data1;
    std::optional<RoomData4> data4;
    std::optional<std::string> data5;
    std::optional<std::string> loc;
    std::optional<std::string> nick_name;
    std::optional<std::string> rectype;
    std::optional<std::string> room_remark;
    std::optional<RoomData2> data2;
    std::optional<std::string> roomtype;
    std::optional<std::string> cn;
    std::optional<std::string> link;
    std::optional<std::string> ws;

    // The double's own bookkeeping, never sent: the category the room is listed under.
    std::string categoryTabId;
};

struct Region {
    int tabType = 0;
    std::string title;
    std::string desc;
    std::string id;
};

struct RegionGroup {
    int tabType = 0;
    std::string title;
    std::string desc;
    std::string id;
    std::vector<Region> subTabs;
};

struct CategoryReserve {
    std::string key;
    std::string value;
};

struct Category {
    std::string desc;
    std::string list_type;  // non-empty for a gaming category
    std::vector<CategoryReserve> reserve;
    std::string tabId;
    std::string title;
};

// What a catalogue request asks for.
struct CatalogueQuery {
    std::unordered_set<std::int32_t> ignoreUids;
    std::string tabType;

    // Reads "ignoreUids=<owners joined by '.'>&tabType=<t>" as the client sends it: the values are not
    // escaped, so nothing is decoded. Parts that are not owner numbers are passed over.
    static CatalogueQuery Parse(std::string_view body);
};

class Catalogue {
public:
    explicit Catalogue(std::uint64_t seed = DefaultSeed);

    const std::vector<Room>& Rooms(Listing listing) const noexcept;
    const std::vector<RegionGroup>& RegionGroups() const noexcept { return _regionGroups; }
    const std::vector<Category>& Categories() const noexcept { return _categories; }

    // The room with this veyl_id in either catalogue, or nullptr.
    const Room* FindRoom(std::string_view veylId) const;

    // Whether the room is listed under the tab type: the whole gaming catalogue for "00", the whole
    // showbiz catalogue for "ALL", a showbiz room's region id, or the room's category tabId.
    static bool IsListedUnder(const Room& room, Listing listing, std::string_view tabType);

    // The first rooms of the listing under the query's tab type whose owners it does not exclude,
    // in catalogue order, at most `count` of them.
    std::vector<Room> Select(Listing listing, const CatalogueQuery& query, std::size_t count) const;

private:
    std::vector<Room> _gaming;
    std::vector<Room> _showbiz;
    std::vector<RegionGroup> _regionGroups;
    std::vector<Category> _categories;
    std::unordered_map<std::string, std::pair<Listing, std::size_t>> _byVeylId;
};

// The reply shapes.
Platform::Json::JsonObject ToJson(const Room& room);
std::string RoomsJson(std::span<const Room> rooms);
std::string RegionListJson(std::span<const RegionGroup> groups);
std::string CategoriesJson(std::span<const Category> categories);

}  // namespace ServiceDouble
