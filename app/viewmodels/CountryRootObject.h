/*
 * Models the region reply as a tree, root to tabs to subTabs, whose leaves LoadOption flattens
 * into one list of regions.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/JsonMembers.h"

namespace Quillora::ViewModels {

// One region.
struct SubTab {
    std::int32_t tabType{};
    std::optional<std::string> title;
    std::optional<std::string> desc;
    std::optional<std::string> id;
};

// One group of regions.
struct Tab {
    std::int32_t tabType{};
    std::optional<std::string> title;
    std::optional<std::string> desc;
    std::optional<std::string> id;
    // LoadOption treats an absent list as a failed reply and stops there, while an empty one just
    // adds no regions.
    std::optional<std::vector<std::shared_ptr<SubTab>>> subTabs;
};

// The region list reply.
struct CountryRootObject {
    std::optional<std::vector<std::shared_ptr<Tab>>> tabs;
};

QUILLORA_MEMBERS(SubTab, tabType, title, desc, id)
QUILLORA_MEMBERS(Tab, tabType, title, desc, id, subTabs)
QUILLORA_MEMBERS(CountryRootObject, tabs)

}  // namespace Quillora::ViewModels
