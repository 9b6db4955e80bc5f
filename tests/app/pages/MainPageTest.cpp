/*
 * Drives the main page with injected input and checks the pivot, the load-more button, the filter
 * boxes, picks in the pane, advertisement slots, the hover animation and the launch counter. In
 * most tests the input changes the view model, which sends a catalogue request to the service
 * double, and the test reads the view model, the controls or the recorded request. Recorded
 * requests pile up, so they are cleared just before the action under test. The last two tests use
 * the plain fixture because they must prepare the stored data before they launch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/composition/Compositor.h"
#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/ElementCompositionPreview.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/Pivot.h"
#include "platform/xaml/SplitView.h"
#include "tests/app/pages/AppFixture.h"

namespace AppTests {
namespace {

using Platform::Xaml::Input::InputInjector;
using Quillora::App;
using Quillora::MainPage;
using Quillora::ViewModels::GameCategoryRootObject;
using Quillora::ViewModels::SubTab;
using Quillora::ViewModels::VeylItem;

// Entries unboxes exactly this type, so it has to match the collections that the page hands to its
// grids as item sources.
template <class T>
using ListOf = Platform::Mvvm::ObservableCollection<std::shared_ptr<T>>;

// Brings the page to its first batch and looks up the controls that the tests share. The pointers
// are null until SetUp has run through; a fatal failure there keeps GoogleTest from running the
// test body, so the tests use them unchecked.
class MainPageTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        page = LaunchToFirstBatch();
        ASSERT_NE(page, nullptr);
        const auto& vm = App::ViewModel();
        // Regions and categories are awaited separately from the first batch of rooms, because the
        // tests index into both lists right away.
        ASSERT_TRUE(Pump([&] { return vm->CountryItemList()->Count() > 0 && vm->GameCategoryItemList()->Count() > 0; }));
        rooms = Named<GridView>(*page, "DataListGridView");
        regions = Named<GridView>(*page, "GridViewCountry");
        categories = Named<GridView>(*page, "GridViewGame");
        regionBox = Named<AutoSuggestBox>(*page, "AutoSuggestBoxCountry");
        categoryBox = Named<AutoSuggestBox>(*page, "AutoSuggestBoxGame");
        pane = Named<SplitView>(*page, "MySplitView");
    }

    // Copies the grid's current entries so that they can be compared after the source changes. A
    // source that is null or of another type gives the same empty result as an empty list, so
    // emptiness alone does not show that a filter ran.
    template <class T>
    static std::vector<std::shared_ptr<T>> Entries(const ItemsControl& grid) {
        std::vector<std::shared_ptr<T>> entries;
        // This local keeps the boxed value alive while the pointer below looks into it.
        const IInspectable source = grid.ItemsSource();
        const auto* list = source.TryUnbox<std::shared_ptr<ListOf<T>>>();
        if (!list || !*list) return entries;
        for (std::size_t i = 0; i < (*list)->Count(); ++i) entries.push_back((**list)[i]);
        return entries;
    }

    // The button toggles, so tapping it while the pane is open would close it; hence the early
    // return. A failed assertion leaves only this helper, and the calling test goes on.
    void OpenPane() {
        if (pane->IsPaneOpen()) return;
        InputInjector::Tap(*Named<UIElement>(*page, "TogglePaneButton"));
        ASSERT_TRUE(pane->IsPaneOpen());
    }

    // Taps the realised container of the grid's entry at that index, laying the grid out first.
    void TapEntry(GridView& grid, std::int32_t index) {
        // A container exists only after layout has realised the entry, so the UI loop runs until
        // it appears. On a timeout the assertion returns before the null container could be
        // tapped.
        ASSERT_TRUE(Pump([&] { return grid.ContainerFromIndex(index) != nullptr; })) << "entry " << index << " was not realised";
        InputInjector::Tap(*std::dynamic_pointer_cast<UIElement>(grid.ContainerFromIndex(index)));
    }

    // Taps the first advertisement slot that has a container. The search starts afresh on each
    // pass, because an earlier pick may have reloaded the list and moved the slots. If the seventh
    // entry is the first slot and is realised, the index tapped is 6.
    void TapAdSlot() {
        const auto& vm = App::ViewModel();
        std::int32_t slot = -1;
        ASSERT_TRUE(Pump([&] {
            // While a load is running the list can still change, and an index found now could
            // point to another entry by the time of the tap.
            if (vm->IsLoading()) return false;
            for (std::size_t i = 0; i < vm->VeylItemList()->Count(); ++i) {
                if ((*vm->VeylItemList())[i]->is_ads && rooms->ContainerFromIndex(static_cast<std::int32_t>(i))) {
                    slot = static_cast<std::int32_t>(i);
                    return true;
                }
            }
            return false;
        }));
        TapEntry(*rooms, slot);
    }

    // The body of the newest catalogue request to that endpoint, once one has arrived.
    std::string LastCatalogueBody(std::string_view path) {
        std::string body;
        // There is no break in the loop, so the last matching request wins. Pump stops at the
        // first non-empty body, so a caller that has not cleared the log gets an older request
        // back at once. Pump's own result is ignored: after a timeout the body is empty, and the
        // caller's search in it fails.
        Pump([&] {
            for (const auto& request : server.Requests()) {
                if (request.path == path) body = request.body;
            }
            return !body.empty();
        });
        return body;
    }

    std::shared_ptr<MainPage> page;
    std::shared_ptr<GridView> rooms, regions, categories;
    std::shared_ptr<AutoSuggestBox> regionBox, categoryBox;
    std::shared_ptr<SplitView> pane;
};

TEST_F(MainPageTest, ThePivotAndTheViewModelMoveEachOther) {
    const auto pivot = Named<Pivot>(*page, "CataloguePivot");
    const auto& vm = App::ViewModel();
    server.ClearRequests();
    pivot->SelectedIndex(0);  // the user picks the gaming tab
    EXPECT_EQ(vm->SelectedIndex(), 0);
    EXPECT_TRUE(vm->IsGaming());
    EXPECT_EQ(Named<UIElement>(*page, "GamingGrid")->Visibility(), Visibility::Visible);
    EXPECT_EQ(Named<UIElement>(*page, "ShowbizGrid")->Visibility(), Visibility::Collapsed);
    // Shows that the new tab also triggered a load, not just a change of visibility.
    EXPECT_NE(LastCatalogueBody(ServiceDouble::GamingPath).find("tabType=00"), std::string::npos);

    // The reverse direction: the view model changes first, and the pivot and both grids have
    // followed before the UI loop runs again.
    vm->SelectedIndex(1);
    EXPECT_EQ(pivot->SelectedIndex(), 1);
    EXPECT_EQ(Named<UIElement>(*page, "ShowbizGrid")->Visibility(), Visibility::Visible);
    EXPECT_EQ(Named<UIElement>(*page, "GamingGrid")->Visibility(), Visibility::Collapsed);
}

TEST_F(MainPageTest, TappingLoadMoreAppendsTheNextBatchExcludingTheShownOwners) {
    const auto& vm = App::ViewModel();
    const auto before = vm->VeylItemList()->Count();
    // One owner from the shown batch is the probe: its number must turn up in the body of the next
    // request.
    const auto firstOwner = std::to_string((*vm->VeylItemList())[0]->owner);
    server.ClearRequests();
    InputInjector::Tap(*Named<UIElement>(*page, "LoadMoreButton"));
    // Growth alone is not enough, since entries may arrive while the load is still under way.
    ASSERT_TRUE(Pump([&] { return vm->VeylItemList()->Count() > before && !vm->IsLoading(); }));
    const auto body = LastCatalogueBody(ServiceDouble::ShowbizPath);
    EXPECT_NE(body.find(firstOwner), std::string::npos) << body;
    EXPECT_EQ(rooms->ItemsSource().Identity(), vm->VeylItemList().get());  // the same list object, refilled
}

TEST_F(MainPageTest, TypingFiltersByTitlePrefixIgnoringCaseAndOnlyUserInputCounts) {
    const auto& vm = App::ViewModel();
    std::string prefix;
    for (std::size_t i = 0; i < vm->CountryItemList()->Count() && prefix.empty(); ++i) {
        const auto& title = (*vm->CountryItemList())[i]->title;
        // Two leading letters are needed, because the prefix typed below differs from the title
        // only in case.
        if (title && title->size() >= 2 && std::isalpha(static_cast<unsigned char>((*title)[0])) &&
            std::isalpha(static_cast<unsigned char>((*title)[1]))) {
            // The first letter goes to lower case and the second to upper. "Brazil" gives "bR",
            // which a case-sensitive comparison with that title would not match.
            prefix = {static_cast<char>(std::tolower((*title)[0])), static_cast<char>(std::toupper((*title)[1]))};
        }
    }
    ASSERT_FALSE(prefix.empty());
    // The expected result is worked out here independently, in list order. It holds pointers, so
    // the filtered grid must show the same entry objects, not copies of them.
    std::vector<std::shared_ptr<SubTab>> expected;
    for (std::size_t i = 0; i < vm->CountryItemList()->Count(); ++i) {
        const auto& entry = (*vm->CountryItemList())[i];
        const auto& title = entry->title;
        if (title && title->size() >= 2 && std::tolower((*title)[0]) == std::tolower(prefix[0]) &&
            std::tolower((*title)[1]) == std::tolower(prefix[1])) {
            expected.push_back(entry);
        }
    }

    InputInjector::TypeText(*regionBox, prefix);
    EXPECT_EQ(Entries<SubTab>(*regions), expected);
    // The filter puts its matches in a list of its own and leaves the view model's list out of it,
    // which is how the full list can come back later.
    EXPECT_NE(regions->ItemsSource().Identity(), vm->CountryItemList().get());

    regionBox->Text("zz");  // set by the program: the grid stays as it is
    EXPECT_EQ(Entries<SubTab>(*regions), expected);

    // Removes the leftover "zz" without running the filter, so the typing below starts from an
    // empty box.
    regionBox->Text("");
    // A hex escape takes in every hex digit that follows. The text after it may start with q, but
    // a letter from a to f would become part of the escape.
    InputInjector::TypeText(*regionBox, "\xE2\x98\x83qq");  // matches nothing
    EXPECT_TRUE(Entries<SubTab>(*regions).empty());

    regionBox->SetTextFromUser("");  // the user deletes the text: the live list again
    EXPECT_EQ(regions->ItemsSource().Identity(), vm->CountryItemList().get());

    InputInjector::TypeText(*categoryBox, "\xE2\x98\x83");
    EXPECT_TRUE(Entries<GameCategoryRootObject>(*categories).empty());
    EXPECT_EQ(regions->ItemsSource().Identity(), vm->CountryItemList().get());  // the other grid is untouched
}

TEST_F(MainPageTest, ARegionPickSearchesTheShowbizListAndClosesThePane) {
    const auto& vm = App::ViewModel();
    OpenPane();
    TapEntry(*categories, 0);  // a category pick first: the region pick must still load the showbiz list
    ASSERT_TRUE(Pump([&] { return !vm->IsLoading(); }));
    OpenPane();
    // Filtering and then deleting the text puts the live list back into the grid, so index 0 there
    // and index 0 of the view model's list name the same region.
    InputInjector::TypeText(*regionBox, "\xE2\x98\x83");
    regionBox->SetTextFromUser("");
    const auto region = (*vm->CountryItemList())[0];
    // Drops the requests made by the category pick, so only the region's own request can satisfy
    // the last check.
    server.ClearRequests();
    TapEntry(*regions, 0);

    std::string upper = region->title.value_or("");
    // The search keyword is the title in upper case, so "Brazil" becomes "BRAZIL". Taking each
    // character as unsigned char keeps the argument within the range that toupper accepts.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_EQ(vm->SearchKeyword(), upper);
    EXPECT_EQ(vm->tabType, region->id);
    // The category pick made earlier may have left its own value here, and the region pick has to
    // empty it.
    EXPECT_EQ(vm->list_type, std::string());
    EXPECT_FALSE(pane->IsPaneOpen());
    EXPECT_EQ(regionBox->Text(), "");
    EXPECT_NE(LastCatalogueBody(ServiceDouble::ShowbizPath).find("tabType=" + region->id.value_or("")), std::string::npos);
}

TEST_F(MainPageTest, ACategoryPickSearchesItsListAndEmptiesItsBoxButKeepsTheFilteredEntries) {
    const auto& vm = App::ViewModel();
    OpenPane();
    std::shared_ptr<GameCategoryRootObject> category;
    for (std::size_t i = 0; i < vm->GameCategoryItemList()->Count() && !category; ++i) {
        const auto& entry = (*vm->GameCategoryItemList())[i];
        // The title is needed for typing. A non-empty list_type is needed because an empty one
        // could not be told from the state a region pick leaves behind.
        if (entry->title && !entry->title->empty() && entry->list_type && !entry->list_type->empty()) category = entry;
    }
    ASSERT_NE(category, nullptr);
    InputInjector::TypeText(*categoryBox, *category->title);
    const auto filtered = Entries<GameCategoryRootObject>(*categories);
    // Other titles may begin with the same text, so the category need not come first. If it is
    // missing, the difference equals the size of the list, which the next assertion rejects before
    // the index is used.
    const auto index = std::find(filtered.begin(), filtered.end(), category) - filtered.begin();
    ASSERT_LT(index, static_cast<std::ptrdiff_t>(filtered.size()));
    server.ClearRequests();
    TapEntry(*categories, static_cast<std::int32_t>(index));

    EXPECT_EQ(vm->list_type, category->list_type);
    EXPECT_EQ(vm->tabType, category->tabId);
    EXPECT_EQ(categoryBox->Text(), "");
    EXPECT_EQ(Entries<GameCategoryRootObject>(*categories), filtered);  // cleared by the program: no filter ran
    EXPECT_FALSE(pane->IsPaneOpen());
    EXPECT_NE(LastCatalogueBody(ServiceDouble::GamingPath).find("tabType=" + category->tabId.value_or("")), std::string::npos);
}

TEST_F(MainPageTest, EveryFifthClickOverTheThreeGridsRequestsAnInterstitialAndOnlyTheNewestIsShown) {
    // Entry click - 1 holds the number of requests expected after that click. The count rises at
    // clicks 4, 9 and 14: five apart, with the first one a click early.
    const std::vector<std::size_t> requestsAfterClick = {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3};
    for (std::size_t click = 1; click <= 14; ++click) {
        // The remainder spreads the clicks over the grids so that each of them triggers one
        // request: click 4 leaves 1 and taps a region, click 9 leaves 0 and taps a slot, click 14
        // leaves 2 and taps a category.
        switch (click % 3) {
        case 0: TapAdSlot(); break;
        case 1:
            OpenPane();
            TapEntry(*regions, 0);
            break;
        default:
            OpenPane();
            TapEntry(*categories, 0);
            break;
        }
        // Checked after every click, so the first one that breaks the rhythm is named. The UI loop
        // does not run between tap and check, so the request has to be made within the click
        // itself.
        ASSERT_EQ(ads->Requests().size(), requestsAfterClick[click - 1]) << "after click " << click;
        EXPECT_NE(Shown<MainPage>(), nullptr);  // neither a slot nor a pick opens a room
    }
    EXPECT_EQ(page->ClickCount(), 14);
    const auto request = ads->Requests().back();
    EXPECT_EQ(request.adType, Platform::Advertising::WinRT::UI::AdType::Display);
    EXPECT_EQ(request.applicationId, ProductId);
    EXPECT_EQ(request.adUnitId, "interstitial-unit");

    ASSERT_TRUE(ads->MakeReady(0));  // an older advertisement: the page looks at its newest one
    Platform::Async::Dispatcher::UI().RunUntilIdle(std::chrono::seconds(5));
    EXPECT_TRUE(ads->Shown().empty());
    // Index 2 is the request made at click 14, and its advertisement is the one the page now
    // holds.
    ASSERT_TRUE(ads->MakeReady(2));
    ASSERT_TRUE(Pump([&] { return ads->Shown().size() == 1; }));
    EXPECT_EQ(page->CurrentInterstitialAd().State(), Platform::Advertising::WinRT::UI::InterstitialAdState::Showing);
}

TEST_F(MainPageTest, HoveringATileFadesItsOverlayInAndLiftsItsFirstChild) {
    // Installed before the pointer enters, so the animations run on this clock and move only when
    // the test advances it. The speed of the machine then plays no part.
    auto clock = std::make_shared<Platform::Composition::ManualCompositionClock>();
    Platform::Composition::Compositor::Default().Clock(clock);
    std::shared_ptr<FrameworkElement> tile;
    for (std::int32_t i = 0; !tile; ++i) {
        const auto candidate = TileAt(*rooms, i);
        // The loop sets no upper limit for the index; this assertion ends the test when the
        // realised tiles run out before a room is found.
        ASSERT_NE(candidate, nullptr);
        if (candidate->Name() == "RoomTile") tile = candidate;
    }
    const auto hover = Named<Grid>(*tile, "HoverGrid");
    // The animations work on the composition visuals, so opacity and offset are read from there
    // and not from the XAML elements.
    const auto overlay = Hosting::ElementCompositionPreview::GetElementVisual(Named<UIElement>(*tile, "HoverArea"));
    const auto lifted = Hosting::ElementCompositionPreview::GetElementVisual(hover->Children().GetAt(0));
    EXPECT_EQ(overlay->Opacity(), 0.0f);

    InputInjector::PointerEnter(*hover);
    clock->Advance(std::chrono::milliseconds(250));
    EXPECT_FLOAT_EQ(overlay->Opacity(), 1.0f);
    EXPECT_GT(lifted->Offset().Y, -3.0f);  // the lift takes longer
    // At 250 ms the fade is done and the lift still under way; 100 ms more, 350 ms in all, bring
    // the lift to its end at -3.
    clock->Advance(std::chrono::milliseconds(100));
    EXPECT_FLOAT_EQ(lifted->Offset().Y, -3.0f);
    EXPECT_FLOAT_EQ(lifted->Offset().X, 0.0f);

    InputInjector::PointerExit(*hover);
    // On the way back both are read at 350 ms, the time the slower of the two needs.
    clock->Advance(std::chrono::milliseconds(350));
    EXPECT_FLOAT_EQ(overlay->Opacity(), 0.0f);
    EXPECT_FLOAT_EQ(lifted->Offset().Y, 0.0f);
    // The default compositor outlives this test. With the manual clock left in place, later
    // animations would stand still.
    Platform::Composition::Compositor::Default().Clock(std::make_shared<Platform::Composition::SystemCompositionClock>());
}

TEST_F(AppTest, TheReviewPageOpensAtTheSecondAndEleventhLaunchOfOneDataFolder) {
    // Fetches the settings anew on each call, because the data root is set again before every
    // launch.
    const auto settings = [] { return Platform::Storage::ApplicationData::Current()->LocalSettings(); };
    for (std::int32_t launch = 1; launch <= 11; ++launch) {
        Platform::Storage::ApplicationData::SetDataRoot(root / "data");  // read from disk again, as a new process would
        // With a page still in the window, a launch would only activate it; an empty window makes
        // each pass go through the whole start.
        Window::Current().Content(nullptr);
        Launch();
        const auto stored = settings()->Values().Lookup("open");
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(std::get<std::int32_t>(*stored), launch);
        if (launch == 2) {
            ASSERT_TRUE(Pump([&] { return ReadLines(openerRecord).size() == 1; }));
        }
        // The count is still one here, so none of the launches recorded up to this point since the
        // second has opened the page again.
        if (launch == 10) {
            EXPECT_EQ(ReadLines(openerRecord).size(), 1u);
        }
    }
    ASSERT_TRUE(Pump([&] { return ReadLines(openerRecord).size() == 2; }));
    const std::string review = std::string("ms-windows-store://review/?ProductId=") + ProductId;
    EXPECT_EQ(ReadLines(openerRecord), (std::vector<std::string>{review, review}));
}

TEST_F(AppTest, ACounterOfAnotherKindIsReportedAndLeftAsItIs) {
    // Has to be stored before the launch, which finds a string where it keeps its number. The
    // std::get at the end would throw if the launch had replaced it by a number.
    Platform::Storage::ApplicationData::Current()->LocalSettings()->Values().Insert("open", std::string("seven"));
    Launch();
    EXPECT_NE(Shown<MainPage>(), nullptr);
    const auto stored = Platform::Storage::ApplicationData::Current()->LocalSettings()->Values().Lookup("open");
    EXPECT_EQ(std::get<std::string>(*stored), "seven");
}

}  // namespace
}  // namespace AppTests
