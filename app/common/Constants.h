#pragma once

#include <array>
#include <string>

namespace Quillora::Common {

// The service's endpoints and the account identifiers. The host and the identifiers are configuration
// values, so those members are read at run time; the endpoint paths are fixed.
class Constants {
public:
    static std::string Base_API();  // "https://" + the configured host + "/"

    static inline const std::string Showbiz_API = "openOfficialWeb/vedioList/5";
    static inline const std::string Gaming_API = "openOfficialWeb/vedioList/11";
    static inline const std::string Country_API = "openInterface/getRegionList";
    static inline const std::string GameCategory_API = "/openInterface/getGameCategory";
    static inline const std::string RankBean_API = "openInterface/getWeekGetRank";
    static inline const std::string RankViews_API = "openInterface/getWeekSendRank";
    static inline const std::string LinkPlay_API = "openInterface/getVedioParam/";

    static std::string Tracker();
    static std::string AdUnitId();
    static std::string ApplicationId();
    static std::string Interstitail_AdUnitId();

    // One entry of the user-agent table, drawn uniformly with a freshly seeded generator.
    static std::string UserAgent();

    static constexpr std::size_t UserAgentCount = 87;
    // The table itself, for the tests that check its form.
    static const std::array<const char*, UserAgentCount>& UserAgents() { return UserAgentList; }

private:
    static const std::array<const char*, UserAgentCount> UserAgentList;
};

}  // namespace Quillora::Common
