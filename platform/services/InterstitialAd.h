#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/mvvm/Event.h"
#include "platform/services/AdSource.h"

namespace Platform::Advertising::WinRT::UI {

enum class InterstitialAdState { NotReady = 0, Ready = 1, Showing = 2, Closed = 3 };

// A full-screen advertisement, asked of the current ad source. Copies refer to the same advertisement, the
// way the platform's objects do; a request keeps its advertisement alive, so one that has been replaced in
// its owner's field can still report that it is ready. The state changes and AdReady is raised on the UI
// dispatcher; call it from the UI thread.
class InterstitialAd {
public:
    using AdReadyHandler = std::function<void(const InterstitialAd& sender, const std::any& e)>;

    InterstitialAd();
    explicit InterstitialAd(std::nullptr_t) {}

    explicit operator bool() const { return static_cast<bool>(_state); }
    friend bool operator==(const InterstitialAd& a, const InterstitialAd& b) { return a._state == b._state; }

    // Starts a new request; an earlier request of this advertisement no longer counts.
    void RequestAd(AdType adType, const std::string& applicationId, const std::string& adUnitId);
    InterstitialAdState State() const;
    // Puts a ready advertisement on screen; does nothing in any other state.
    void Show();

    Mvvm::EventToken AdReady(AdReadyHandler handler);
    void AdReady(Mvvm::EventToken token);

private:
    struct SharedState;
    explicit InterstitialAd(std::shared_ptr<SharedState> state) : _state(std::move(state)) {}

    std::shared_ptr<SharedState> _state;
};

}  // namespace Platform::Advertising::WinRT::UI
