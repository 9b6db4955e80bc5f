/*
 * Starts the application in different ways and checks what ends up in the window, the title bar,
 * the bindings and the error-reporting switch. Page and frame are read back through the fixture's
 * Shown and RootFrame. Navigation is finished when Launch returns, while bindings and the first
 * batch need the UI loop, so checks for their absence stand before the first Pump. The later tests
 * launch twice, navigate to an unknown type or suspend, and expect the frame, page and view model
 * already in place to survive.
 */
#include <gtest/gtest.h>

#include "app/XamlTypeInfo.h"
#include "platform/services/ApplicationView.h"
#include "platform/services/CoreApplication.h"
#include "platform/services/SystemNavigationManager.h"
#include "platform/xaml/ImageEx.h"
#include "platform/xaml/Pivot.h"
#include "platform/xaml/SolidColorBrush.h"
#include "platform/xaml/TextBlock.h"
#include "tests/app/pages/AppFixture.h"

namespace Quillora::Pages {
// A page type that no frame knows.
class UnknownPage : public Platform::Xaml::Controls::Page {};
}  // namespace Quillora::Pages

namespace AppTests {
namespace {

using Quillora::App;
using Quillora::MainPage;

TEST_F(AppTest, LaunchShowsTheMainPageWithTitleBarColoursAndActivatesTheWindow) {
    Launch(false, "tile-arguments");
    const auto page = Shown<MainPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Window::Current().IsActivated());
    EXPECT_TRUE(Platform::Analytics::AnalyticsManager::Current().ReportUncaughtExceptions());

    // The expected colour is looked up in the application's resources, so changing the brush there
    // needs no change here.
    const auto background = Application::Current()->Resources()->Lookup("MainBackground").as<Media::SolidColorBrush>()->Color();
    const auto& titleBar = Platform::UI::ViewManagement::ApplicationView::GetForCurrentView().TitleBar();
    EXPECT_EQ(titleBar.BackgroundColor(), background);
    EXPECT_EQ(titleBar.ButtonBackgroundColor(), background);
    EXPECT_EQ(titleBar.ButtonForegroundColor(), Platform::UI::Colors::White());
    EXPECT_EQ(titleBar.ButtonHoverForegroundColor(), Platform::UI::Colors::White());
    EXPECT_FALSE(titleBar.ForegroundColor().has_value());  // left to the system
    EXPECT_FALSE(titleBar.ButtonPressedBackgroundColor().has_value());
    EXPECT_FALSE(Platform::ApplicationModel::Core::CoreApplication::GetCurrentView().TitleBar().ExtendViewIntoTitleBar());
    EXPECT_EQ(Platform::UI::Core::SystemNavigationManager::GetForCurrentView().AppViewBackButtonVisibility(),
              Platform::UI::Core::AppViewBackButtonVisibility::Collapsed);
}

TEST_F(AppTest, BindingsTakeTheirValuesAtTheFirstLoadingAndTheFirstBatchFillsTheGrid) {
    Launch();
    const auto page = Shown<MainPage>();
    ASSERT_NE(page, nullptr);
    const auto grid = Named<GridView>(*page, "DataListGridView");
    EXPECT_TRUE(grid->ItemsSource().IsNull());  // nothing before the page starts loading
    EXPECT_FALSE(page->Bindings()->IsInitialized());

    // A tile at index 0 exists only once the list has an entry and the grid has laid it out, so
    // this one wait covers loading, binding and the first batch.
    ASSERT_TRUE(Pump([&] { return TileAt(*grid, 0) != nullptr; }));
    const auto& vm = App::ViewModel();
    EXPECT_TRUE(page->Bindings()->IsInitialized());
    // Identity compares the list object, not its contents: the grid must show the view model's
    // live list, or later batches would not reach it.
    EXPECT_EQ(grid->ItemsSource().Identity(), vm->VeylItemList().get());
    EXPECT_EQ(Named<Pivot>(*page, "CataloguePivot")->SelectedIndex(), vm->SelectedIndex());
    const auto ad = Named<Platform::Advertising::WinRT::UI::AdControl>(*page, "AdControl");
    EXPECT_EQ(ad->AdUnitId(), "banner-unit");
    EXPECT_EQ(ad->ApplicationId(), ProductId);

    // Every realised container shows its room with the template of its kind.
    ASSERT_TRUE(Pump([&] { return !vm->IsLoading(); }));
    int rooms = 0;
    int adSlots = 0;
    // List and grid share their indexes, so entry i of the list is compared with the tile the grid
    // realised for i.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(vm->VeylItemList()->Count()); ++i) {
        const auto tile = TileAt(*grid, i);
        // Entries the grid has not realised have no tile and are passed over. The two counts after
        // the loop keep the test from passing with nothing compared.
        if (!tile) continue;
        const auto& item = (*vm->VeylItemList())[static_cast<std::size_t>(i)];
        if (item->is_ads) {
            ++adSlots;
            EXPECT_EQ(tile->Name(), "AdSlot") << i;
            continue;
        }
        ++rooms;
        ASSERT_EQ(tile->Name(), "RoomTile") << i;
        EXPECT_EQ(Named<TextBlock>(*tile, "NickName")->Text(), item->nick_name.value_or(""));
        EXPECT_EQ(Named<TextBlock>(*tile, "Topic")->Text(), item->room_topic.value_or(""));
        EXPECT_EQ(Named<TextBlock>(*tile, "ViewerCount")->Text(), std::to_string(item->user_count));
        // The property holds a boxed value. When it is not a string the fallback is an empty one,
        // which equals the expected value of a room without a cover.
        EXPECT_EQ(unbox_value_or<std::string>(Named<FrameworkElement>(*tile, "Cover")
                                                  ->GetValue(Platform::Toolkit::Uwp::UI::Controls::ImageEx::SourceProperty()),
                                              std::string()),
                  item->cover_m.value_or(""));
    }
    EXPECT_GT(rooms, 6);
    EXPECT_GE(adSlots, 1);  // the seventh room of a listing is an advertisement slot
}

// Error reporting serves as the marker of a full launch: it is still off after the prelaunch,
// although the frame is installed, and on once the second launch has navigated.
TEST_F(AppTest, APrelaunchInstallsTheFrameOnlyAndTheNextLaunchNavigates) {
    Launch(true);
    const auto frame = RootFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->Content().IsNull());
    EXPECT_FALSE(Platform::Analytics::AnalyticsManager::Current().ReportUncaughtExceptions());

    Launch(false);
    EXPECT_EQ(RootFrame(), frame);  // the same frame, found in the window
    EXPECT_NE(Shown<MainPage>(), nullptr);
    EXPECT_TRUE(Platform::Analytics::AnalyticsManager::Current().ReportUncaughtExceptions());
}

TEST_F(AppTest, ALaunchOverAShownPageOnlyActivates) {
    Launch();
    const auto first = Shown<MainPage>();
    ASSERT_NE(first, nullptr);
    // Switched off by hand so that a second launch repeating the first-time set-up would show
    // itself by switching it on again.
    Platform::Analytics::AnalyticsManager::Current().ReportUncaughtExceptions(false);
    Launch();
    EXPECT_EQ(Shown<MainPage>(), first);
    // A second navigation to the main page would have left a back entry in the frame.
    EXPECT_FALSE(RootFrame()->CanGoBack());
    EXPECT_FALSE(Platform::Analytics::AnalyticsManager::Current().ReportUncaughtExceptions());  // left as it was
    EXPECT_TRUE(Window::Current().IsActivated());
}

TEST_F(AppTest, AFailedNavigationRaisesAnErrorNamingThePageType) {
    Launch();
    try {
        RootFrame()->Navigate(typeid(Quillora::Pages::UnknownPage));
        // Reached only when Navigate returns normally. ADD_FAILURE records the failure without
        // leaving the test, so the checks after the catch still run.
        ADD_FAILURE() << "no error";
    } catch (const Platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Failed to load Page Quillora.Pages.UnknownPage");
    }
    // The counterpart for a known page: its type resolves to the same dotted form of name that the
    // error message uses.
    EXPECT_EQ(Quillora::XamlTypeInfo::FullName(typeid(Quillora::Pages::PlayerPage)), "Quillora.Pages.PlayerPage");
    EXPECT_NE(Shown<MainPage>(), nullptr);  // the main page stays
}

TEST_F(AppTest, SuspensionCompletesAtOnceAndChangesNothing) {
    const auto page = LaunchToFirstBatch();
    ASSERT_NE(page, nullptr);
    const auto& vm = App::ViewModel();
    const auto count = vm->VeylItemList()->Count();
    auto suspended = app->Suspend();
    // Read before the UI loop runs again, so a suspension that waited for anything queued there
    // would not be complete yet.
    EXPECT_TRUE(suspended.IsCompleted());
    EXPECT_EQ(vm->VeylItemList()->Count(), count);
    EXPECT_EQ(Shown<MainPage>(), page);
    EXPECT_EQ(App::ViewModel(), vm);  // one view model
}

}  // namespace
}  // namespace AppTests
