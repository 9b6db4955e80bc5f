#pragma once

#include <mutex>
#include <string>

#include "platform/services/HitBuilder.h"

namespace Platform::Analytics {

class AnalyticsManager;

// Sends the hits of one analytics property. A tracker with an empty property identifier sends nothing.
// Thread-safe; Send never waits for the network.
class Tracker {
public:
    Tracker(AnalyticsManager& manager, std::string propertyId) : _manager(manager), _propertyId(std::move(propertyId)) {}

    const std::string& PropertyId() const { return _propertyId; }
    std::string ScreenName() const;
    void ScreenName(std::string value);

    // Queues the hit for the collect endpoint and returns at once.
    void Send(const Hit& hit);

private:
    AnalyticsManager& _manager;
    const std::string _propertyId;
    mutable std::mutex _mutex;
    std::string _screenName;
};

}  // namespace Platform::Analytics
