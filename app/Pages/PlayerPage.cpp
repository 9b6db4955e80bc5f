#include "app/Pages/PlayerPage.h"

#include "app/App.h"
#include "platform/media/MediaSource.h"
#include "platform/services/HitBuilder.h"
#include "platform/xaml/Application.h"

namespace Quillora::Pages {

using namespace Platform::Xaml;
using namespace Platform::Media;
using Platform::Advertising::WinRT::UI::AdType;
using Platform::Advertising::WinRT::UI::InterstitialAd;
using Platform::Advertising::WinRT::UI::InterstitialAdState;
using Streaming::Adaptive::AdaptiveMediaSource;
using Streaming::Adaptive::AdaptiveMediaSourceCreationStatus;

std::shared_ptr<PlayerPage> PlayerPage::Create() {
    auto page = std::make_shared<PlayerPage>(ConstructionKey());
    page->Construct();
    return page;
}

PlayerPage::PlayerPage(ConstructionKey)
    : mediaPlayer(std::make_shared<Playback::MediaPlayer>()), playerItem(std::make_shared<ViewModels::PlayerItem>()) {
    IsNameScope(true);
}

void PlayerPage::Construct() {
    InitializeComponent();
    App::tracker()->ScreenName("PlayPage");
    App::tracker()->Send(Platform::Analytics::HitBuilder::CreateScreenView().Build());
}

const std::shared_ptr<ViewModels::MainViewModel>& PlayerPage::MainVM() const { return App::ViewModel(); }

void PlayerPage::InitializeComponent() {
    if (_contentLoaded) return;
    _contentLoaded = true;
    _bindings = Application::LoadComponent(shared_from_this(), "ms-appx:///Pages/PlayerPage.xaml");
    LayoutRoot = FindName("LayoutRoot").try_as<Controls::Grid>();
    MediaPlayerElement = FindName("MediaPlayerElement").try_as<Controls::MediaPlayerElement>();
    _contentLoaded = true;
}

// The markup names no handler.
void PlayerPage::Connect(std::string_view, std::string_view, const std::shared_ptr<DependencyObject>&) {}

void PlayerPage::OnNavigatedTo(Controls::NavigationEventArgs& e) { Arrive(e.Parameter()); }

// The frame keeps the page while it is shown; after a departure the page may be gone, so the steps after a
// wait hold the page themselves.
Platform::Async::FireAndForget PlayerPage::Arrive(IInspectable parameter) {
    auto self = std::static_pointer_cast<PlayerPage>(shared_from_this());
    InitVideoAds();
    const auto room = parameter.try_as<ViewModels::VeylItem>();
    if (!room) co_return;  // the page is only meant to be given a room
    auto item = co_await App::ViewModel()->GetLink(room->veyl_id);
    self->playerItem = item ? item : std::make_shared<ViewModels::PlayerItem>();
    if (!self->Frame()) co_return;  // left meanwhile: no stream for a page nobody sees
    if (self->playerItem->videoSrc && !self->playerItem->videoSrc->empty()) self->InitPlayer();
}

Platform::Async::FireAndForget PlayerPage::InitPlayer() {
    auto self = std::static_pointer_cast<PlayerPage>(shared_from_this());
    mediaPlayer = std::make_shared<Playback::MediaPlayer>();
    std::optional<Platform::Net::Uri> address;
    try {
        address.emplace(*playerItem->videoSrc);
    } catch (const std::exception&) {
        co_return;  // not an absolute address: the page stays without a stream
    }
    std::shared_ptr<Streaming::Adaptive::AdaptiveMediaSourceCreationResult> created;
    try {
        created = co_await AdaptiveMediaSource::CreateFromUriAsync(*address);
    } catch (const std::exception&) {
        co_return;  // a creation that fails instead of reporting a status leaves the page without a stream
    }
    if (!self->Frame()) co_return;  // left meanwhile, and the departure already cleared the player
    self->result = created;
    if (!self->result || self->result->Status() != AdaptiveMediaSourceCreationStatus::Success) co_return;
    if (!self->MediaPlayerElement) co_return;
    self->mediaPlayer->AudioCategory(Playback::MediaPlayerAudioCategory::Media);
    self->MediaPlayerElement->SetMediaPlayer(self->mediaPlayer);
    auto source = Core::MediaSource::CreateFromAdaptiveMediaSource(self->result->MediaSource());
    self->MediaPlayerElement->MediaPlayer()->Source(std::move(source));
}

void PlayerPage::OnNavigatedFrom(Controls::NavigationEventArgs&) {
    if (MediaPlayerElement) MediaPlayerElement->Source(nullptr);
    mediaPlayer->Source(nullptr);
    result = nullptr;
    // The stream objects go as their last references do; there is no collector to ask.
}

void PlayerPage::InitVideoAds() {
    interstitialAd = InterstitialAd();
    interstitialAd.RequestAd(AdType::Display, App::ViewModel()->ApplicationId(), App::ViewModel()->Interstitial());
    std::weak_ptr<DependencyObject> weak = weak_from_this();
    interstitialAd.AdReady([weak](const InterstitialAd& sender, const std::any& e) {
        if (const auto page = std::static_pointer_cast<PlayerPage>(weak.lock())) page->InterstitialAd_AdReady(sender, e);
    });
}

void PlayerPage::InterstitialAd_AdReady(const InterstitialAd&, const std::any&) {
    if (interstitialAd.State() == InterstitialAdState::Ready) interstitialAd.Show();
}

}  // namespace Quillora::Pages
