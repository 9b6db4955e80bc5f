#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/json/JsonMembers.h"
#include "platform/json/JsonValue.h"

namespace Quillora::ViewModels {

// One chat message.
struct ChatItem {
    std::int32_t orient{};
    std::optional<std::string> m;
    std::optional<Platform::Json::JsonValue> b;
    std::optional<std::string> n;
    std::optional<Platform::Json::JsonValue> a;

    // A fresh random colour on every read, "#" and six upper-case hexadecimal digits. Computed, so it
    // has no storage and is not in the member list.
    std::string color() const {
        std::mt19937 generator{std::random_device{}()};
        std::uniform_int_distribution<std::uint32_t> draw(0, 0xFFFFFF);
        char text[8];
        std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(draw(generator)));
        return text;
    }

    std::optional<std::string> view;
    std::optional<std::string> username;
    std::optional<std::string> msg;
};

// The envelope of one chat message.
struct ChatData {
    std::int32_t c{};
    std::shared_ptr<ChatItem> data;
    std::optional<std::int32_t> grade;
};

QUILLORA_MEMBERS(ChatItem, orient, m, b, n, a, view, username, msg)
QUILLORA_MEMBERS(ChatData, c, data, grade)

}  // namespace Quillora::ViewModels
