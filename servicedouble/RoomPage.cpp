/*
 * Builds a room's web page as one string of HTML, with the room's settings embedded as a script
 * object. RoomPage collects the settings as name and text pairs, then appends the markup piece by
 * piece. Values bound for markup pass through HtmlText and those bound for the script through
 * ScriptText, because the two contexts need different characters escaped.
 */
#include "servicedouble/RoomPage.h"

#include <string_view>
#include <utility>
#include <vector>

namespace ServiceDouble {
namespace {

// The backslash is escaped along with the quote, since a text ending in a lone backslash would
// otherwise swallow the closing quote.
std::string ScriptText(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '\'';
    return quoted;
}

// The double quote is escaped because the result also goes inside the double-quoted data-room
// attribute. Working character by character keeps the ampersand that begins an escape from being
// escaped again.
std::string HtmlText(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string StreamAddress(const Room& room) {
    return "http://" + std::string(HostName) + "/hls/" + room.veyl_id.value_or("") + "/index.m3u8";
}

std::string RoomPage(const Room& room) {
    const std::string veylId = room.veyl_id.value_or("");
    const std::string nick = room.nick_name.value_or("");
    // cover_m wins whenever it is present, even when empty; data2 is consulted only when cover_m
    // is absent.
    const std::string cover = room.cover_m ? *room.cover_m : (room.data2 ? room.data2->bigUrl.value_or("") : "");
    // The list's order is the order in the page. Numbers are turned into texts too, as the loop
    // below quotes every value alike. A room_id that is a JSON string is taken without its JSON
    // quotes.
    const std::vector<std::pair<std::string_view, std::string>> config = {
        {"ignoreUids", ""},
        {"uid", std::to_string(room.owner)},
        {"roomid",
         room.room_id.ValueType() == Platform::Json::JsonValueType::String ? room.room_id.GetString() : room.room_id.Stringify()},
        {"nickName", nick},
        {"veylID", veylId},
        {"videoSrc", StreamAddress(room)},
        {"data5", room.data5.value_or("")},
        {"veylRoomChatValueUrl", "http://" + std::string(HostName) + "/chat/" + veylId},
        {"roomStatus", room.is_locked ? "2" : "1"},
        {"countryCode", room.country.value_or("")},
        {"sharerCode", "s" + std::to_string(room.public_id)},
        {"wsUrl", room.ws.value_or("")},
        {"cover", cover},
    };

    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<title>" + HtmlText(nick) + " - " + HtmlText(room.room_topic.value_or("")) + "</title>\n";
    page += "<link rel=\"stylesheet\" href=\"/static/room.css\">\n";
    page += "<script>window.dataLayer = window.dataLayer || []; function track() { dataLayer.push(arguments); }</script>\n";
    page += "</head>\n<body class=\"room\">\n<div id=\"player\" data-room=\"" + HtmlText(veylId) + "\"></div>\n";
    page += "<h1 class=\"nick\">" + HtmlText(nick) + "</h1>\n";
    page += "<p class=\"topic\">" + HtmlText(room.room_topic.value_or("")) + "</p>\n";
    page += "<script type=\"text/javascript\">\n    var CONFIG = {";
    bool first = true;
    // The separator goes before each entry but the first, so no comma trails the last. Names are
    // written bare, so each must be a valid script identifier.
    for (const auto& [key, value] : config) {
        page += first ? "\n        " : ",\n        ";
        first = false;
        page += key;
        page += ": ";
        page += ScriptText(value);
    }
    page += "\n    };\n";
    page += "    var LANG = 'en';\n</script>\n";
    page += "<script src=\"/static/player.js\"></script>\n";
    page += "<script>\n    window.onload = function () { if (window.Player) { Player.start(CONFIG); } };\n</script>\n";
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace ServiceDouble
