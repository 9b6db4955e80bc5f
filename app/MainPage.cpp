/*
 * Runs the first page: loads its markup, filters the side lists as the user types, starts searches
 * and opens the player page. Construct needs a page that a shared_ptr already owns, because
 * loading the markup calls shared_from_this. Connect ties the handler names of the markup to the
 * methods here. Clicks in the side grids fill in the search fields of the shared view model and
 * start its search, while clicks in the room grid navigate the frame; both feed one counter that
 * decides when an advertisement is requested.
 */
#include "app/MainPage.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <chrono>

#include "app/App.h"
#include "app/Pages/PlayerPage.h"
#include "app/common/Constants.h"
#include "platform/composition/AnimationKit.h"
#include "platform/services/ApplicationView.h"
#include "platform/services/CoreApplication.h"
#include "platform/services/HitBuilder.h"
#include "platform/services/Launcher.h"
#include "platform/storage/ApplicationData.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/ElementCompositionPreview.h"
#include "platform/xaml/SolidColorBrush.h"

namespace Quillora {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Platform::Advertising::WinRT::UI::AdType;
using Platform::Advertising::WinRT::UI::InterstitialAd;
using Platform::Advertising::WinRT::UI::InterstitialAdState;
using Platform::UI::Core::AppViewBackButtonVisibility;
using Platform::UI::Core::BackRequestedEventArgs;
using Platform::UI::Core::SystemNavigationManager;
using ViewModels::GameCategoryRootObject;
using ViewModels::SubTab;
using ViewModels::VeylItem;

namespace {

std::string ToUpperInCurrentCulture(const std::optional<std::string>& text) {
    if (!text) return {};
    std::string upper;
    icu::UnicodeString::fromUTF8(*text).toUpper(icu::Locale::getDefault()).toUTF8String(upper);
    return upper;
}

// Ordinal comparison with letter case ignored: code point by code point, each in its simple upper case.
bool StartsWithIgnoringCase(const std::optional<std::string>& title, const std::string& prefix) {
    // A missing title matches nothing, not even an empty prefix.
    if (!title) return false;
    const icu::UnicodeString whole = icu::UnicodeString::fromUTF8(*title);
    const icu::UnicodeString start = icu::UnicodeString::fromUTF8(prefix);
    // The two indexes count UTF-16 units and advance separately, since a code point may take one
    // unit or two. With the title "Dota" and the prefix "do", D and o match, j reaches 2 and the
    // loop ends with true.
    int32_t i = 0;
    int32_t j = 0;
    while (j < start.length()) {
        // The title ended before the prefix did, as "Go" does against "Gold".
        if (i >= whole.length()) return false;
        const UChar32 a = whole.char32At(i);
        const UChar32 b = start.char32At(j);
        // The simple mapping gives one code point for one, so "ß" does not match "SS".
        if (u_toupper(a) != u_toupper(b)) return false;
        i += U16_LENGTH(a);
        j += U16_LENGTH(b);
    }
    return true;
}

// Builds a new collection of the entries whose title begins with the typed text, in their old
// order. The entries themselves are shared, not cloned. Null entries are skipped, and a null list
// gives an empty collection. The source list stays as it is, so it can be shown whole again later.
template <class T>
std::shared_ptr<Platform::Mvvm::ObservableCollection<std::shared_ptr<T>>> Matching(
    const std::shared_ptr<Platform::Mvvm::ObservableCollection<std::shared_ptr<T>>>& list, const std::string& typed) {
    auto matches = std::make_shared<Platform::Mvvm::ObservableCollection<std::shared_ptr<T>>>();
    if (!list) return matches;
    for (std::size_t i = 0; i < list->Count(); ++i) {
        const auto& entry = (*list)[i];
        if (entry && StartsWithIgnoringCase(entry->title, typed)) matches->Add(entry);
    }
    return matches;
}

// Looks the colour up in the application's resources, so App must have loaded them before a
// MainPage is constructed.
Platform::UI::Color MainBackground() {
    const auto* app = Application::Current();
    if (!app) throw Platform::InvalidOperationException("There is no application to take the resource MainBackground from.");
    return app->Resources()->Lookup("MainBackground").as<Media::SolidColorBrush>()->Color();
}

}  // namespace

std::shared_ptr<MainPage> MainPage::Create() {
    auto page = std::make_shared<MainPage>(ConstructionKey());
    page->Construct();
    return page;
}

// Kept by the frame, so that a return from the player page shows this page where the user left it and does
// not construct it again (review counter, screen view, click count).
MainPage::MainPage(ConstructionKey) {
    IsNameScope(true);
    NavigationCacheMode(Controls::NavigationCacheMode::Required);
}

void MainPage::Construct() {
    InitCustomTitleBar();
    InitializeComponent();
    // Not awaited: the screen view below is sent whether or not the review launch has finished.
    InitRatingAsync();
    App::tracker()->ScreenName("MainPage");
    App::tracker()->Send(Platform::Analytics::HitBuilder::CreateScreenView().Build());
}

const std::shared_ptr<ViewModels::MainViewModel>& MainPage::MainVM() const { return App::ViewModel(); }

void MainPage::InitializeComponent() {
    if (_contentLoaded) return;
    // Set before the load, so that a repeated call returns at once and cannot load the markup or
    // add the toggle handler twice.
    _contentLoaded = true;
    _bindings = Application::LoadComponent(shared_from_this(), "ms-appx:///MainPage.xaml");
    // The lookups search the tree that LoadComponent has just built, so they must come after it.
    LayoutRoot = FindName("LayoutRoot").try_as<Grid>();
    AdControl = FindName("AdControl").try_as<Platform::Advertising::WinRT::UI::AdControl>();
    DataListGridView = FindName("DataListGridView").try_as<GridView>();
    MySplitView = FindName("MySplitView").try_as<SplitView>();
    SplitViewPane = FindName("SplitViewPane").try_as<Grid>();
    AutoSuggestBoxGame = FindName("AutoSuggestBoxGame").try_as<AutoSuggestBox>();
    GridViewGame = FindName("GridViewGame").try_as<GridView>();
    AutoSuggestBoxCountry = FindName("AutoSuggestBoxCountry").try_as<AutoSuggestBox>();
    GridViewCountry = FindName("GridViewCountry").try_as<GridView>();
    TogglePaneButton = FindName("TogglePaneButton").try_as<Primitives::ToggleButton>();
    if (TogglePaneButton && MySplitView) {
        // Flips the pane's actual state and not a remembered one, so the button still works after
        // a search click has closed the pane.
        TogglePaneButton->Click(
            [this](const IInspectable&, RoutedEventArgs&) { MySplitView->IsPaneOpen(!MySplitView->IsPaneOpen()); });
    }
}

// The handlers capture the page: every element they are on belongs to the page's own tree.
void MainPage::Connect(std::string_view eventName, std::string_view handlerName,
                       const std::shared_ptr<DependencyObject>& target) {
    // Both the event and the handler name must match. A pair not listed here, or a target of
    // another type, is ignored without an error, so a new handler in the markup needs its own
    // branch before it can run.
    if (eventName == "ItemClick") {
        const auto grid = std::dynamic_pointer_cast<ListViewBase>(target);
        if (!grid) return;
        if (handlerName == "DataListGridView_ItemClick") {
            grid->ItemClick([this](const IInspectable& sender, ItemClickEventArgs& e) { DataListGridView_ItemClick(sender, e); });
        } else if (handlerName == "GridViewSearch_ItemClick") {
            grid->ItemClick([this](const IInspectable& sender, ItemClickEventArgs& e) { GridViewSearch_ItemClick(sender, e); });
        }
    } else if (eventName == "TextChanged" && handlerName == "AutoSuggestBox_TextChanged") {
        if (const auto box = std::dynamic_pointer_cast<AutoSuggestBox>(target)) {
            box->TextChanged([this](const IInspectable& sender, const AutoSuggestBoxTextChangedEventArgs& e) {
                AutoSuggestBox_TextChanged(sender, e);
            });
        }
    } else if (eventName == "PointerEntered" && handlerName == "OnPointerEntered") {
        if (const auto element = std::dynamic_pointer_cast<UIElement>(target)) {
            element->PointerEntered(
                [this](const IInspectable& sender, Input::PointerRoutedEventArgs& e) { OnPointerEntered(sender, e); });
        }
    } else if (eventName == "PointerExited" && handlerName == "OnPointerExited") {
        if (const auto element = std::dynamic_pointer_cast<UIElement>(target)) {
            element->PointerExited(
                [this](const IInspectable& sender, Input::PointerRoutedEventArgs& e) { OnPointerExited(sender, e); });
        }
    }
}

void MainPage::InitCustomTitleBar() {
    // With false the system draws its own title bar and the page's content stays below it; the
    // colours that follow apply to that bar.
    Platform::ApplicationModel::Core::CoreApplication::GetCurrentView().TitleBar().ExtendViewIntoTitleBar(false);
    auto& titleBar = Platform::UI::ViewManagement::ApplicationView::GetForCurrentView().TitleBar();
    titleBar.BackgroundColor(MainBackground());
    titleBar.ButtonForegroundColor(Platform::UI::Colors::White());
    titleBar.ButtonBackgroundColor(MainBackground());
    titleBar.ButtonHoverForegroundColor(Platform::UI::Colors::White());
}

// Counts the constructions of this page in the local setting "open" and opens the store's review
// page on some of them.
Platform::Async::FireAndForget MainPage::InitRatingAsync() {
    auto& values = Platform::Storage::ApplicationData::Current()->LocalSettings()->Values();
    const auto stored = values.Lookup("open");
    // Without a stored count this is the first construction: the count starts at 1 and no review
    // is asked for.
    if (!stored) {
        values.Insert("open", std::int32_t{1});
        co_return;
    }
    const auto* counter = std::get_if<std::int32_t>(&*stored);
    // A value of another type is an error and not a fresh start, so other code must keep this key
    // a 32-bit integer.
    if (!counter) throw Platform::InvalidCastException("The setting \"open\" is not a 32-bit integer.");
    const std::int32_t n = *counter;
    // The sum is made in unsigned arithmetic because signed overflow is undefined: 2147483647 goes
    // to 2147483648 and converts back to -2147483648.
    const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u);
    // True for the stored counts 1, 10, 19 and so on, which are read at the 2nd, 11th and 20th
    // construction. A negative count never matches, because its remainder is zero or less.
    if (n % 9 == 1) {
        // Stored before the wait, so the step is counted even if the launch fails or the process
        // ends meanwhile.
        values.Insert("open", next);
        const Platform::Net::Uri review("ms-windows-store://review/?ProductId=" + Common::Constants::ApplicationId());
        co_await Platform::System::Launcher::LaunchUriAsync(review);
    } else {
        values.Insert("open", next);
    }
}

void MainPage::OnNavigatedTo(NavigationEventArgs& e) {
    auto& navigation = SystemNavigationManager::GetForCurrentView();
    // OnNavigatedFrom makes the button visible again for the page that follows.
    navigation.AppViewBackButtonVisibility(AppViewBackButtonVisibility::Collapsed);
    // The handler keeps this page, and the frame it was shown in, for the rest of the process. The frame keeps
    // the page too and shows it again on a return, so one handler per page is enough.
    if (!_backHandlerAdded) {
        _backHandlerAdded = true;
        // A back request can come while another page is shown, so the handler goes through the
        // frame captured here. It is held weakly: once the frame is gone, lock gives null and the
        // request does nothing.
        std::weak_ptr<Controls::Frame> frame;
        if (auto* shown = Frame()) frame = std::static_pointer_cast<Controls::Frame>(shown->shared_from_this());
        auto self = shared_from_this();
        navigation.BackRequested([self, frame](const SystemNavigationManager&, BackRequestedEventArgs&) {
            const auto current = frame.lock();
            if (current && current->CanGoBack()) current->GoBack();
        });
    }
    Page::OnNavigatedTo(e);
}

void MainPage::OnNavigatedFrom(NavigationEventArgs& e) {
    SystemNavigationManager::GetForCurrentView().AppViewBackButtonVisibility(AppViewBackButtonVisibility::Visible);
    Page::OnNavigatedFrom(e);
}

void MainPage::MainPage_BackRequested(const SystemNavigationManager&, BackRequestedEventArgs& e) {
    if (Frame() && Frame()->CanGoBack()) {
        e.Handled(true);
        Frame()->GoBack();
    }
}

void MainPage::DataListGridView_ItemClick(const IInspectable&, ItemClickEventArgs& e) {
    ++clickCount;
    // The count has already been raised, so clicks 4, 9, 14 and so on request an advertisement.
    // The side grids raise the same count: three clicks here and one there also make 4.
    if (clickCount % 5 == 4) InitVideoAds();
    const auto room = e.ClickedItem().try_as<VeylItem>();
    // An advertisement entry has been counted above like a room, but it does not open the player.
    if (room && !room->is_ads && Frame()) Frame()->Navigate(typeid(Pages::PlayerPage), e.ClickedItem());
}

// Serves both side grids; the type of the clicked item, not the sender, tells a region from a game
// category.
void MainPage::GridViewSearch_ItemClick(const IInspectable&, ItemClickEventArgs& e) {
    ++clickCount;
    if (clickCount % 5 == 4) InitVideoAds();
    const auto& vm = App::ViewModel();
    if (const auto region = e.ClickedItem().try_as<SubTab>()) {
        // SearchByKeyword takes no arguments, so the keyword, list type and tab must all be set on
        // the view model before the call.
        vm->SearchKeyword(ToUpperInCurrentCulture(region->title));
        // Emptied for a region, or the list type of an earlier category search would still be set.
        vm->list_type = std::string();
        vm->tabType = region->id;
        vm->SearchByKeyword();
        // This change comes from code, so AutoSuggestBox_TextChanged ignores it.
        AutoSuggestBoxCountry->Text("");
    } else if (const auto category = e.ClickedItem().try_as<GameCategoryRootObject>()) {
        vm->SearchKeyword(ToUpperInCurrentCulture(category->title));
        vm->list_type = category->list_type;
        vm->tabType = category->tabId;
        vm->SearchByKeyword();
        AutoSuggestBoxGame->Text("");
    } else {
        return;  // neither kind: nothing to search for
    }
    // Reached only when a search was started; an item of neither kind leaves the pane as it was.
    MySplitView->IsPaneOpen(false);
}

// Serves both filter boxes and tells them apart by Tag, so the markup must tag them exactly
// "Country" and "Game". A box with another tag, or none, filters nothing.
void MainPage::AutoSuggestBox_TextChanged(const IInspectable& sender, const AutoSuggestBoxTextChangedEventArgs& e) {
    const auto box = sender.try_as<AutoSuggestBox>();
    if (!box) return;
    const std::string typed = box->Text();
    const std::string key = unbox_value_or<std::string>(box->Tag(), std::string());
    const auto& vm = App::ViewModel();
    std::shared_ptr<GridView> target;
    if (key == "Country") {
        target = GridViewCountry;
    } else if (key == "Game") {
        target = GridViewGame;
    } else {
        return;
    }
    // Only typing may filter; a text set by code, as after a search click, leaves the grid's items
    // alone.
    if (e.Reason() != AutoSuggestionBoxTextChangeReason::UserInput) return;
    if (key == "Country") {
        if (typed.empty()) {
            // An empty box gives the grid the view model's own collection again, while a result of
            // Matching is a copy that does not follow later changes.
            target->ItemsSource(vm->CountryItemList());
        } else {
            target->ItemsSource(Matching(vm->CountryItemList(), typed));
        }
    } else {
        if (typed.empty()) {
            target->ItemsSource(vm->GameCategoryItemList());
        } else {
            target->ItemsSource(Matching(vm->GameCategoryItemList(), typed));
        }
    }
}

Platform::Async::FireAndForget MainPage::OnPointerEntered(const IInspectable& sender, Input::PointerRoutedEventArgs&) {
    const auto grid = sender.try_as<Grid>();
    if (!grid || grid->Children().Size() == 0) co_return;
    // The first child is the one that moves, so the order of the children in the markup matters.
    const auto lifted = grid->Children().GetAt(0);
    const auto hoverArea = grid->FindName("HoverArea").try_as<Grid>();
    if (!hoverArea) co_return;
    // Both animations are requested before the first wait, so that they can overlap. Awaiting each
    // one where it is made would play them in turn, 600 ms instead of 350.
    auto fade = Platform::Composition::FadeAsync(Hosting::ElementCompositionPreview::GetElementVisual(hoverArea), 1.0f,
                                                 std::chrono::milliseconds(250));
    // The y axis points down, so -3 lifts the child.
    auto offset = Platform::Composition::OffsetAsync(Hosting::ElementCompositionPreview::GetElementVisual(lifted), 0.0f, -3.0f,
                                                     std::chrono::milliseconds(350));
    co_await fade;
    co_await offset;
}

// Takes back what OnPointerEntered did, with the same durations. It must pick the same child and
// the same hover area, or a tile would stay lifted or lit.
Platform::Async::FireAndForget MainPage::OnPointerExited(const IInspectable& sender, Input::PointerRoutedEventArgs&) {
    const auto grid = sender.try_as<Grid>();
    if (!grid || grid->Children().Size() == 0) co_return;
    const auto lifted = grid->Children().GetAt(0);
    const auto hoverArea = grid->FindName("HoverArea").try_as<Grid>();
    if (!hoverArea) co_return;
    auto fade = Platform::Composition::FadeAsync(Hosting::ElementCompositionPreview::GetElementVisual(hoverArea), 0.0f,
                                                 std::chrono::milliseconds(250));
    auto offset = Platform::Composition::OffsetAsync(Hosting::ElementCompositionPreview::GetElementVisual(lifted), 0.0f, 0.0f,
                                                     std::chrono::milliseconds(350));
    co_await fade;
    co_await offset;
}

void MainPage::InitVideoAds() {
    // Each request starts with a new object, which takes the place of the previous advertisement.
    interstitialAd = InterstitialAd();
    interstitialAd.RequestAd(AdType::Display, App::ViewModel()->ApplicationId(), App::ViewModel()->Interstitial());
    // The page owns the advertisement, which keeps its handler. A strong capture would close a
    // circle that keeps all three alive; with a weak one, an event that comes after the page is
    // gone is dropped.
    std::weak_ptr<DependencyObject> weak = weak_from_this();
    interstitialAd.AdReady([weak](const InterstitialAd& sender, const std::any& e) {
        if (const auto page = std::static_pointer_cast<MainPage>(weak.lock())) page->InterstitialAd_AdReady(sender, e);
    });
}

void MainPage::InterstitialAd_AdReady(const InterstitialAd&, const std::any&) {
    // Asks the advertisement the page holds now, not the sender, since a later click may have
    // replaced the one that raised the event.
    if (interstitialAd.State() == InterstitialAdState::Ready) interstitialAd.Show();
}

}  // namespace Quillora
