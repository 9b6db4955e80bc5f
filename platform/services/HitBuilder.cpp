/*
 * Fills the parameter map for the two kinds of hit, screen view and exception.
 */
#include "platform/services/HitBuilder.h"

namespace Platform::Analytics {

HitBuilder HitBuilder::CreateScreenView(const std::string& screenName) {
    HitBuilder builder;
    builder._hit["t"] = "screenview";
    // Left out when empty, rather than sent as a blank name.
    if (!screenName.empty()) builder._hit["cd"] = screenName;
    return builder;
}

// A shorter description is kept whole; the cut counts bytes, not characters.
HitBuilder HitBuilder::CreateException(const std::string& description, bool isFatal) {
    HitBuilder builder;
    builder._hit["t"] = "exception";
    // The protocol keeps 150 bytes of a description.
    builder._hit["exd"] = description.substr(0, 150);
    builder._hit["exf"] = isFatal ? "1" : "0";
    return builder;
}

}  // namespace Platform::Analytics
