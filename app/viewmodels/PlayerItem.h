/*
 * Holds the text that ReadRoomConfig takes from a room page and GetLink hands on. A
 * default-constructed record has every field unset, so readers check a field before using it.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/json/JsonMembers.h"

namespace Quillora::ViewModels {

// The configuration of one room, as its web page states it.
struct PlayerItem {
    std::optional<std::string> ignoreUids;
    std::optional<std::string> uid;
    std::optional<std::string> roomid;
    std::optional<std::string> nickName;
    std::optional<std::string> veylID;
    std::optional<std::string> videoSrc;
    std::optional<std::string> data5;
    std::optional<std::string> veylRoomChatValueUrl;
    std::optional<std::string> roomStatus;
    std::optional<std::string> countryCode;
    std::optional<std::string> sharerCode;
    std::optional<std::string> wsUrl;
    std::optional<std::string> cover;
};

// This list repeats every field by name, so a field added or renamed above needs the same change
// here.
QUILLORA_MEMBERS(PlayerItem, ignoreUids, uid, roomid, nickName, veylID, videoSrc, data5, veylRoomChatValueUrl, roomStatus,
                 countryCode, sharerCode, wsUrl, cover)

}  // namespace Quillora::ViewModels
