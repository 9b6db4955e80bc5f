/*
 * Carries one entry of a room listing into the view model's VeylItemList. Numbers start at zero
 * and flags at false, while text and nested objects start unset, so a zero alone does not show
 * that a value was given.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/json/JsonMembers.h"
#include "platform/json/JsonValue.h"

namespace Quillora::ViewModels {

// One live room of a catalogue reply.
struct VeylItem {
    struct Data2 {
        std::optional<std::string> bigUrl;
        std::optional<std::string> gender;
    };

    struct Data4 {
        std::optional<std::string> st;
        std::optional<Platform::Json::JsonValue> auth_type;
        std::optional<std::string> auth_info;
    };

    // Advertisement slots share the list with rooms, so code looking for a room to open tests this
    // first.
    bool is_ads{};
    // Held as a raw JSON value, so the type here promises neither a number nor text.
    std::optional<Platform::Json::JsonValue> room_id;
    std::int32_t sid{};
    std::int32_t owner{};
    std::optional<std::string> room_name;
    std::int32_t user_count{};
    std::int32_t time_stamp{};
    std::int32_t is_locked{};
    std::int32_t public_id{};
    std::int32_t room_flag{};
    std::optional<std::string> room_topic;
    std::optional<std::string> veyl_id;
    std::optional<std::string> country;
    std::optional<std::string> country_name;
    std::optional<std::string> cover_l;
    std::optional<std::string> cover_m;
    std::optional<std::string> data1;
    // Null until set, and copies of the item share the one object.
    std::shared_ptr<Data4> data4;
    std::optional<std::string> data5;
    std::optional<std::string> loc;
    std::optional<std::string> nick_name;
    std::optional<std::string> rectype;
    std::optional<std::string> room_remark;
    std::shared_ptr<Data2> data2;
    std::optional<std::string> roomtype;
    std::optional<std::string> cn;
    std::optional<std::string> link;
    std::optional<std::string> ws;
};

// The nested records have lists of their own because VeylItem's list names data2 and data4 but not
// the fields inside them.
QUILLORA_MEMBERS(VeylItem::Data2, bigUrl, gender)
QUILLORA_MEMBERS(VeylItem::Data4, st, auth_type, auth_info)
QUILLORA_MEMBERS(VeylItem, is_ads, room_id, sid, owner, room_name, user_count, time_stamp, is_locked, public_id, room_flag,
                 room_topic, veyl_id, country, country_name, cover_l, cover_m, data1, data4, data5, loc, nick_name, rectype,
                 room_remark, data2, roomtype, cn, link, ws)

}  // namespace Quillora::ViewModels
