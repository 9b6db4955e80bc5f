#include "utility/network/UriHelper.h"

#include "platform/net/PercentEncoding.h"
#include "platform/net/UriBuilder.h"
#include "platform/web/WwwFormUrlDecoder.h"

namespace Halvo::Utils::Network {

using Platform::Foundation::WwwFormUrlDecoder;
using Platform::Net::Uri;

namespace {

// UTF-8 bytes; letters, digits and "-_.!*()" kept, a space as "+", every other byte as "%XX".
std::optional<std::string> UrlEncode(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto kept = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("-_.!*()").find(static_cast<char>(c)) != std::string_view::npos;
    };
    return Platform::Net::PercentEncode(*text, kept, true);
}

}  // namespace

std::optional<std::string> UriHelper::GetQueryParameter(const Uri& uri, std::string_view parameterName) {
    const auto query = uri.Query();
    if (query.size() <= 1) return std::nullopt;
    const WwwFormUrlDecoder decoder(query);
    if (uri.ToString().find(parameterName) == std::string::npos) return std::nullopt;
    return decoder.GetFirstValueByName(parameterName);
}

Uri UriHelper::AddOrUpdateQuery(const Uri& uri, std::string_view parameterName, const std::optional<std::string>& parameterValue) {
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
            break;
        }
    }
    if (!replaced) pairs.emplace_back(name, value);

    std::string text;
    for (const auto& [key, item] : pairs) {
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
