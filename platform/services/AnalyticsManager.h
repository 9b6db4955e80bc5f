#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/services/HitBuilder.h"
#include "platform/services/Tracker.h"

namespace Platform::Analytics {

// The analytics client: Google Analytics Measurement Protocol hits, sent in the order they were made from
// one background thread, so that no caller waits for the network. Each hit names the property, a random
// client identifier kept in the local settings, the application's name and the hit's own parameters; the
// sender's address is anonymised and nothing about the user goes with it.
class AnalyticsManager {
public:
    static constexpr const char* DefaultCollectEndpoint = "https://www.google-analytics.com/collect";
    static constexpr const char* ClientIdKey = "AnalyticsClientId";

    static AnalyticsManager& Current();

    // The tracker lives as long as the process; the first one created also reports uncaught exceptions.
    std::shared_ptr<Tracker> CreateTracker(const std::string& propertyId);

    // Reports errors that escape a fire-and-forget operation and the error that ends the process.
    bool ReportUncaughtExceptions() const;
    void ReportUncaughtExceptions(bool value);

    // Where hits go; set it before the first hit (tests point it at a local endpoint).
    std::string CollectEndpoint() const;
    void CollectEndpoint(std::string value);
    // The "an" of every hit; the program's own name unless set.
    std::string AppName() const;
    void AppName(std::string value);

    // Queues one hit of the tracker; used by Tracker::Send.
    void Enqueue(const std::string& propertyId, Hit hit);
    // Sends one hit now and waits for it up to the time-out; for the last moments of a failing process.
    void SendNow(const std::string& propertyId, Hit hit, std::chrono::milliseconds timeout);

    // The description of an error as a hit carries it: its type, never its message, which may hold paths
    // or other personal text.
    static std::string Describe(std::exception_ptr error);

private:
    AnalyticsManager();

    struct Sender;
    // Read, or made and stored, in the settings current on the UI thread; the sending thread never touches
    // the settings, which may have moved (with the data root) by the time a hit goes out.
    std::string ClientId();
    std::string ReadClientId();
    std::string Body(const std::string& propertyId, const std::string& clientId, const Hit& hit);
    std::shared_ptr<Tracker> ExceptionTracker() const;

    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<Tracker>> _trackers;
    bool _reportUncaughtExceptions = false;
    std::string _collectEndpoint = DefaultCollectEndpoint;
    std::string _appName;
    std::string _clientId;
    std::string _fallbackClientId;
    std::shared_ptr<Sender> _sender;
};

}  // namespace Platform::Analytics
