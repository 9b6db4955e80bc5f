#pragma once

#include <memory>
#include <string_view>

#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PlayerItem.h"
#include "platform/async/Task.h"
#include "platform/media/AdaptiveMediaSource.h"
#include "platform/media/MediaPlayer.h"
#include "platform/services/InterstitialAd.h"
#include "platform/xaml/MediaPlayerElement.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/XamlReader.h"

namespace Quillora::Pages {

// Plays one live room: asks the view model for the room's configuration and, when it names a stream, plays
// it through the page's media player. Leaving the page clears the player.
class PlayerPage : public Platform::Xaml::Controls::Page, public Platform::Xaml::Markup::IComponentConnector {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    // Pages are made through Create: the markup loader needs the page's owner, which the constructor lacks.
    static std::shared_ptr<PlayerPage> Create();
    explicit PlayerPage(ConstructionKey);

    const std::shared_ptr<ViewModels::MainViewModel>& MainVM() const;

    void Connect(std::string_view eventName, std::string_view handlerName,
                 const std::shared_ptr<Platform::Xaml::DependencyObject>& target) override;

    // What the page holds now, for the painter and for tests.
    const std::shared_ptr<Platform::Media::Playback::MediaPlayer>& CurrentMediaPlayer() const { return mediaPlayer; }
    const std::shared_ptr<ViewModels::PlayerItem>& CurrentPlayerItem() const { return playerItem; }
    const std::shared_ptr<Platform::Media::Streaming::Adaptive::AdaptiveMediaSourceCreationResult>& CreationResult() const {
        return result;
    }
    const Platform::Advertising::WinRT::UI::InterstitialAd& CurrentInterstitialAd() const { return interstitialAd; }
    const std::shared_ptr<Platform::Xaml::Controls::MediaPlayerElement>& Element() const { return MediaPlayerElement; }
    const std::shared_ptr<Platform::Xaml::Markup::ComponentBindings>& Bindings() const { return _bindings; }

protected:
    void OnNavigatedTo(Platform::Xaml::Controls::NavigationEventArgs& e) override;
    void OnNavigatedFrom(Platform::Xaml::Controls::NavigationEventArgs& e) override;

private:
    Platform::Async::FireAndForget Arrive(Platform::Xaml::IInspectable parameter);
    Platform::Async::FireAndForget InitPlayer();
    void InitVideoAds();
    void InterstitialAd_AdReady(const Platform::Advertising::WinRT::UI::InterstitialAd& sender, const std::any& e);
    void Construct();
    void InitializeComponent();

    std::shared_ptr<Platform::Media::Streaming::Adaptive::AdaptiveMediaSourceCreationResult> result;
    std::shared_ptr<Platform::Media::Playback::MediaPlayer> mediaPlayer;
    std::shared_ptr<ViewModels::PlayerItem> playerItem;
    Platform::Advertising::WinRT::UI::InterstitialAd interstitialAd{nullptr};
    std::shared_ptr<Platform::Xaml::Controls::Grid> LayoutRoot;
    std::shared_ptr<Platform::Xaml::Controls::MediaPlayerElement> MediaPlayerElement;
    bool _contentLoaded = false;
    std::shared_ptr<Platform::Xaml::Markup::ComponentBindings> _bindings;
};

}  // namespace Quillora::Pages
