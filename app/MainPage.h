/*
 * Declares a page that also acts as the connector for its own markup. Its handlers are private and
 * are reached through Connect, by the names the markup gives them. The click count and the current
 * advertisement belong to the page, while the data it shows comes from the view model the whole
 * application shares.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/viewmodels/MainViewModel.h"
#include "platform/async/Task.h"
#include "platform/services/InterstitialAd.h"
#include "platform/services/SystemNavigationManager.h"
#include "platform/xaml/AdControl.h"
#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/SplitView.h"
#include "platform/xaml/ToggleButton.h"
#include "platform/xaml/XamlReader.h"

namespace Quillora {

// The first page: the catalogue tabs, the room grid with load-more, the side pane of regions and game
// categories with their filter boxes, and the interstitial advertisement on every fifth click.
class MainPage : public Platform::Xaml::Controls::Page, public Platform::Xaml::Markup::IComponentConnector {
    // Private, with an explicit constructor, so code outside the class can neither name the key
    // nor pass {} in its place.
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    // Pages are made through Create: the markup loader needs the page's owner, which the constructor lacks.
    static std::shared_ptr<MainPage> Create();
    // Public because make_shared calls it from outside the class; the key keeps other callers out.
    explicit MainPage(ConstructionKey);

    // The shared view model, which the bindings read.
    const std::shared_ptr<ViewModels::MainViewModel>& MainVM() const;

    void Connect(std::string_view eventName, std::string_view handlerName,
                 const std::shared_ptr<Platform::Xaml::DependencyObject>& target) override;

    // Item clicks over the three grids on this page instance.
    std::int32_t ClickCount() const { return clickCount; }
    const Platform::Advertising::WinRT::UI::InterstitialAd& CurrentInterstitialAd() const { return interstitialAd; }
    const std::shared_ptr<Platform::Xaml::Markup::ComponentBindings>& Bindings() const { return _bindings; }

protected:
    void OnNavigatedTo(Platform::Xaml::Controls::NavigationEventArgs& e) override;
    void OnNavigatedFrom(Platform::Xaml::Controls::NavigationEventArgs& e) override;

private:
    // The second half of construction, run once by Create, where shared_from_this already works.
    void Construct();
    void InitializeComponent();
    void DataListGridView_ItemClick(const Platform::Xaml::IInspectable& sender, Platform::Xaml::Controls::ItemClickEventArgs& e);
    void GridViewSearch_ItemClick(const Platform::Xaml::IInspectable& sender, Platform::Xaml::Controls::ItemClickEventArgs& e);
    void AutoSuggestBox_TextChanged(const Platform::Xaml::IInspectable& sender,
                                    const Platform::Xaml::Controls::AutoSuggestBoxTextChangedEventArgs& e);
    // The caller's references may end at the first co_await, so the body must take what it needs
    // from them before that.
    Platform::Async::FireAndForget OnPointerEntered(const Platform::Xaml::IInspectable& sender,
                                                    Platform::Xaml::Input::PointerRoutedEventArgs& e);
    Platform::Async::FireAndForget OnPointerExited(const Platform::Xaml::IInspectable& sender,
                                                   Platform::Xaml::Input::PointerRoutedEventArgs& e);
    void InitVideoAds();
    void InterstitialAd_AdReady(const Platform::Advertising::WinRT::UI::InterstitialAd& sender, const std::any& e);
    // Uses no member of the page, so nothing of the page is read after the wait.
    Platform::Async::FireAndForget InitRatingAsync();
    void InitCustomTitleBar();
    void MainPage_BackRequested(const Platform::UI::Core::SystemNavigationManager& sender,
                                Platform::UI::Core::BackRequestedEventArgs& e);

    // Made from nullptr because the default constructor creates a real advertisement, which
    // InitVideoAds does later.
    Platform::Advertising::WinRT::UI::InterstitialAd interstitialAd{nullptr};
    // Not reset while the page lives. The frame caches the page, so the count goes on after a
    // visit to the player.
    std::int32_t clickCount = 0;
    // This and the other element pointers are null until InitializeComponent finds each element
    // under the member's own name.
    std::shared_ptr<Platform::Xaml::Controls::Grid> LayoutRoot;
    // Hides the type of the same name inside the class, so the type must be written out in full
    // there.
    std::shared_ptr<Platform::Advertising::WinRT::UI::AdControl> AdControl;
    std::shared_ptr<Platform::Xaml::Controls::GridView> DataListGridView;
    std::shared_ptr<Platform::Xaml::Controls::SplitView> MySplitView;
    std::shared_ptr<Platform::Xaml::Controls::Grid> SplitViewPane;
    std::shared_ptr<Platform::Xaml::Controls::AutoSuggestBox> AutoSuggestBoxGame;
    std::shared_ptr<Platform::Xaml::Controls::GridView> GridViewGame;
    std::shared_ptr<Platform::Xaml::Controls::AutoSuggestBox> AutoSuggestBoxCountry;
    std::shared_ptr<Platform::Xaml::Controls::GridView> GridViewCountry;
    std::shared_ptr<Platform::Xaml::Controls::Primitives::ToggleButton> TogglePaneButton;
    bool _contentLoaded = false;
    // Never cleared, because the handler is never removed; a second one could make a single
    // request go back twice.
    bool _backHandlerAdded = false;
    std::shared_ptr<Platform::Xaml::Markup::ComponentBindings> _bindings;
};

}  // namespace Quillora
