#pragma once

#include <map>
#include <string>

namespace Platform::Analytics {

// One hit's parameters under their Measurement Protocol names ("t", "cd", "exd", ...).
using Hit = std::map<std::string, std::string>;

// Builds the parameters of one hit; the tracker adds its own (property, client, screen name) as it sends.
class HitBuilder {
public:
    // A screen view; without a screen name of its own the tracker's current one is used.
    static HitBuilder CreateScreenView(const std::string& screenName = {});
    // description: what failed, without personal data; fatal: the failure ends the process.
    static HitBuilder CreateException(const std::string& description, bool isFatal);

    Hit Build() const { return _hit; }

private:
    Hit _hit;
};

}  // namespace Platform::Analytics
