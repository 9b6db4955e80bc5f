/*
 * Reads and rewrites URI queries by way of a form decoder. An update splits the query into an
 * ordered list of pairs, changes or appends one, joins the list again and builds a new URI,
 * leaving the one passed in untouched. The list overload repeats that for each pair.
 */
#include "utility/network/UriHelper.h"

#include "platform/net/UriBuilder.h"
#include "platform/net/WebUtility.h"
#include "platform/web/WwwFormUrlDecoder.h"

namespace Halvo::Utils::Network {

using Platform::Foundation::WwwFormUrlDecoder;
using Platform::Net::Uri;

namespace {

std::optional<std::string> UrlEncode(const std::optional<std::string>& text) {
    // Null stays null here, so the caller chooses what stands in for it.
    if (!text) return std::nullopt;
    return Platform::Net::WebUtility::UrlEncode(*text);
}

}  // namespace

std::optional<std::string> UriHelper::GetQueryParameter(const Uri& uri, std::string_view parameterName) {
    const auto query = uri.Query();
    // A length of one is a lone "?", which holds no parameters.
    if (query.size() <= 1) return std::nullopt;
    const WwwFormUrlDecoder decoder(query);
    if (uri.ToString().find(parameterName) == std::string::npos) return std::nullopt;
    return decoder.GetFirstValueByName(parameterName);
}

Uri UriHelper::AddOrUpdateQuery(const Uri& uri, std::string_view parameterName,
                                const std::optional<std::string>& parameterValue) {
    std::vector<std::pair<std::string, std::string>> pairs;
    auto query = uri.Query();
    if (query == "?") query.clear();
    if (!query.empty()) {
        for (const auto& entry : WwwFormUrlDecoder(query)) pairs.emplace_back(entry.Name(), entry.Value());
    }

    const auto name = *UrlEncode(std::string(parameterName));
    const auto value = UrlEncode(parameterValue).value_or("");
    bool replaced = false;
    for (auto& pair : pairs) {
        if (pair.first == name) {
            pair.second = value;
            replaced = true;
            // Later duplicates stay as they are: setting a to 3 in "a=1&a=2" gives "a=3&a=2".
            break;
        }
    }
    if (!replaced) pairs.emplace_back(name, value);

    std::string text;
    for (const auto& [key, item] : pairs) {
        // Each pair adds at least "=", so the text is empty only before the first one and no stray
        // "&" can lead.
        if (!text.empty()) text += '&';
        text += key + "=" + item;
    }
    Platform::Net::UriBuilder builder(uri);
    builder.Query("?" + text);  // explicit, so that a first name beginning with "?" keeps it
    return builder.GetUri();
}

Uri UriHelper::AddOrUpdateQuery(const Uri& uri, const std::vector<std::pair<std::string, std::string>>& parameter) {
    Uri result = uri;
    for (const auto& [name, value] : parameter) result = AddOrUpdateQuery(result, name, value);
    return result;
}

}  // namespace Halvo::Utils::Network
