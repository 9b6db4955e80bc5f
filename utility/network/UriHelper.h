#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/Uri.h"

namespace Halvo::Utils::Network {

class UriHelper {
public:
    // The first value of the named query parameter; null when there is no query or the name occurs nowhere in
    // the URI's text. A name that occurs in the text but not as a parameter (in the host, say) is the decoder's
    // ArgumentException.
    static std::optional<std::string> GetQueryParameter(const Platform::Net::Uri& uri, std::string_view parameterName);

    // A new URI whose query holds the pair, replacing the first pair of that name or appended at the end. The
    // old pairs go back in decoded, and only the new pair is form-encoded, so the old pairs are compared in
    // decoded form against the encoded name: a name that encoding changes is appended again. A null value
    // gives "name=".
    static Platform::Net::Uri AddOrUpdateQuery(const Platform::Net::Uri& uri, std::string_view parameterName,
                                               const std::optional<std::string>& parameterValue);
    // The pairs one after another, each on the previous result; uri itself when there are none.
    static Platform::Net::Uri AddOrUpdateQuery(const Platform::Net::Uri& uri,
                                               const std::vector<std::pair<std::string, std::string>>& parameter);
};

}  // namespace Halvo::Utils::Network
