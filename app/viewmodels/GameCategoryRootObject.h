#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/JsonMembers.h"

namespace Quillora::ViewModels {

// A key and value pair of a game category.
struct Reserve {
    std::optional<std::string> key;
    std::optional<std::string> value;
};

// One game category, an element of the game-category reply.
struct GameCategoryRootObject {
    std::optional<std::string> desc;
    std::optional<std::string> list_type;
    std::optional<std::vector<std::shared_ptr<Reserve>>> reserve;
    std::optional<std::string> tabId;
    std::optional<std::string> title;
};

QUILLORA_MEMBERS(Reserve, key, value)
QUILLORA_MEMBERS(GameCategoryRootObject, desc, list_type, reserve, tabId, title)

}  // namespace Quillora::ViewModels
