/*
 * Runs an interstitial through its states: RequestAd makes it NotReady, the source's answer Ready,
 * Show Showing, and the user's closing Closed. The source may answer from any thread, so both
 * callbacks post to the UI dispatcher and change the state there. Copies of an InterstitialAd
 * share one SharedState, which the callbacks hold too.
 */
#include "platform/services/InterstitialAd.h"

#include "platform/async/Dispatcher.h"
#include "platform/core/Exceptions.h"

namespace Platform::Advertising::WinRT::UI {

struct InterstitialAd::SharedState {
    InterstitialAdState state = InterstitialAdState::NotReady;
    // Weak: the source keeps this state alive through its pending callbacks, so a strong reference back
    // would make a cycle.
    std::weak_ptr<IAdSource> source;
    AdRequest request;
    // Number of the latest request; callbacks compare their own copy with it to notice that they
    // are out of date.
    std::size_t generation = 0;
    Mvvm::Event<const InterstitialAd&, const std::any&> adReady;
};

InterstitialAd::InterstitialAd() : _state(std::make_shared<SharedState>()) {}

void InterstitialAd::RequestAd(AdType adType, const std::string& applicationId, const std::string& adUnitId) {
    if (!_state) throw InvalidOperationException("The advertisement is empty.");
    auto& state = *_state;
    state.state = InterstitialAdState::NotReady;
    const auto source = AdSource::Current();
    state.source = source;
    state.request = {adType, applicationId, adUnitId};
    const std::size_t generation = ++state.generation;
    source->RequestInterstitial(state.request, [shared = _state, generation] {
        Async::Dispatcher::UI().Post([shared, generation] {
            // After two calls to RequestAd the first callback carries 1 while the state holds 2,
            // so it is ignored. A source that answers twice finds the state already Ready, so
            // AdReady is raised once per request.
            if (shared->generation != generation || shared->state != InterstitialAdState::NotReady) return;
            shared->state = InterstitialAdState::Ready;
            shared->adReady(InterstitialAd(shared), std::any());
        });
    });
}

InterstitialAdState InterstitialAd::State() const { return _state ? _state->state : InterstitialAdState::NotReady; }

void InterstitialAd::Show() {
    if (!_state || _state->state != InterstitialAdState::Ready) return;
    const auto source = _state->source.lock();
    if (!source) return;  // the source that served it is gone
    _state->state = InterstitialAdState::Showing;
    const std::size_t generation = _state->generation;
    source->ShowInterstitial(_state->request, [shared = _state, generation] {
        Async::Dispatcher::UI().Post([shared, generation] {
            // A new request made while the advertisement was on screen has moved the generation
            // on, and this late close must not touch it.
            if (shared->generation == generation && shared->state == InterstitialAdState::Showing) {
                shared->state = InterstitialAdState::Closed;
            }
        });
    });
}

Mvvm::EventToken InterstitialAd::AdReady(AdReadyHandler handler) {
    if (!_state) throw InvalidOperationException("The advertisement is empty.");
    return _state->adReady.Add(std::move(handler));
}

void InterstitialAd::AdReady(Mvvm::EventToken token) {
    if (_state) _state->adReady.Remove(token);
}

}  // namespace Platform::Advertising::WinRT::UI
