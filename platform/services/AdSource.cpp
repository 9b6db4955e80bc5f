/*
 * Holds the process-wide advertisement source and implements a test source that records requests
 * and lets a test fire their callbacks by hand. Callers get a shared pointer, so a source they
 * hold outlives its replacement. In the test source one mutex guards the lists and the banner
 * flag, and callbacks run after it is released.
 */
#include "platform/services/AdSource.h"

namespace Platform::Advertising::WinRT::UI {
namespace {

std::mutex currentMutex;

std::shared_ptr<IAdSource>& CurrentSource() {
    static std::shared_ptr<IAdSource> source = std::make_shared<NoAdSource>();
    return source;
}

}  // namespace

std::shared_ptr<IAdSource> AdSource::Current() {
    std::lock_guard lock(currentMutex);
    return CurrentSource();
}

void AdSource::Current(std::shared_ptr<IAdSource> source) {
    std::lock_guard lock(currentMutex);
    // Null restores the source that serves nothing, so Current() never returns null.
    CurrentSource() = source ? std::move(source) : std::make_shared<NoAdSource>();
}

void TestAdSource::RequestInterstitial(const AdRequest& request, std::function<void()> ready) {
    std::lock_guard lock(_mutex);
    _requests.push_back({request, std::move(ready)});
}

void TestAdSource::ShowInterstitial(const AdRequest& request, std::function<void()> closed) {
    std::lock_guard lock(_mutex);
    // Shown entries have the same shape as requests, so the closed callback sits in the field
    // named ready.
    _shown.push_back({request, std::move(closed)});
}

bool TestAdSource::ServesBanner(const AdRequest&) {
    std::lock_guard lock(_mutex);
    return _servesBanners;
}

std::vector<AdRequest> TestAdSource::Requests() const {
    std::lock_guard lock(_mutex);
    std::vector<AdRequest> requests;
    // The order is that of the calls, and entries stay after their callback is taken, so a
    // position here is the index MakeReady expects.
    for (const auto& pending : _requests) requests.push_back(pending.request);
    return requests;
}

bool TestAdSource::MakeReady(std::size_t index) {
    std::function<void()> ready;
    {
        std::lock_guard lock(_mutex);
        if (index >= _requests.size() || !_requests[index].ready) return false;
        ready = std::move(_requests[index].ready);
        // A moved-from std::function has an unspecified state; clearing it makes a second call for
        // this index return false instead of firing again.
        _requests[index].ready = nullptr;
    }
    // Outside the lock: the advertisement may ask the source for more as it becomes ready.
    ready();
    return true;
}

std::vector<AdRequest> TestAdSource::Shown() const {
    std::lock_guard lock(_mutex);
    std::vector<AdRequest> shown;
    for (const auto& entry : _shown) shown.push_back(entry.request);
    return shown;
}

bool TestAdSource::Close(std::size_t shownIndex) {
    std::function<void()> closed;
    {
        std::lock_guard lock(_mutex);
        if (shownIndex >= _shown.size() || !_shown[shownIndex].ready) return false;
        closed = std::move(_shown[shownIndex].ready);
        _shown[shownIndex].ready = nullptr;
    }
    // Called with the mutex released, as in MakeReady, so the callback can request or show another
    // advertisement without deadlock.
    closed();
    return true;
}

void TestAdSource::ServeBanners(bool value) {
    std::lock_guard lock(_mutex);
    _servesBanners = value;
}

}  // namespace Platform::Advertising::WinRT::UI
