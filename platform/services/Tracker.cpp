/*
 * Completes hits with the current screen name and passes them on to the manager's queue.
 */
#include "platform/services/Tracker.h"

#include "platform/services/AnalyticsManager.h"

namespace Platform::Analytics {

std::string Tracker::ScreenName() const {
    std::lock_guard lock(_mutex);
    return _screenName;
}

void Tracker::ScreenName(std::string value) {
    std::lock_guard lock(_mutex);
    _screenName = std::move(value);
}

void Tracker::Send(const Hit& hit) {
    if (_propertyId.empty()) return;
    Hit complete = hit;
    const std::string screenName = ScreenName();
    // A "cd" the caller put in the hit wins; working on a copy leaves the caller's hit unchanged.
    if (!screenName.empty() && !complete.contains("cd")) complete["cd"] = screenName;
    _manager.Enqueue(_propertyId, std::move(complete));
}

}  // namespace Platform::Analytics
