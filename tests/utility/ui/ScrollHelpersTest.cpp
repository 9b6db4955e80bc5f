/*
 * Checks the helpers that find a scroll viewer in a tree, measure positions against it and scroll
 * a list to an index. The first tests build small trees and lay them out by hand. The scrolling
 * tests share a fixture that builds a list with rows of fixed height and records each finished
 * view change in moves, so a test can compare the jump and the animated move that follow a call.
 * Scrolling is asynchronous, so the dispatcher must run until the returned task completes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Panel.h"
#include "tests/support/XamlBox.h"
#include "utility/ui/ListViewScrollExtension.h"
#include "utility/ui/ScrollViewExtension.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Halvo::Utils::UI::ListViewScrollExtension;
using Halvo::Utils::UI::ScrollViewExtension;
using TestSupport::Box;

TEST(GetScrollViewerTest, AScrollViewerIsItsOwnAnswer) {
    auto outer = std::make_shared<ScrollViewer>();
    auto inner = std::make_shared<ScrollViewer>();
    outer->Content(IInspectable(inner));
    EXPECT_EQ(ScrollViewExtension::GetScrollViewer(outer), outer);
}

// The search goes depth first in child order: the viewer two grids down in the first branch is
// found before the one directly under the root. A tree without a viewer gives null.
TEST(GetScrollViewerTest, EarlierSiblingSubtreeWinsHoweverDeep) {
    auto root = std::make_shared<StackPanel>();
    auto deepBranch = std::make_shared<Grid>();
    auto middle = std::make_shared<Grid>();
    auto deep = std::make_shared<ScrollViewer>();
    middle->Children().Append(deep);
    deepBranch->Children().Append(middle);
    auto shallow = std::make_shared<ScrollViewer>();
    root->Children().Append(deepBranch);
    root->Children().Append(shallow);
    EXPECT_EQ(ScrollViewExtension::GetScrollViewer(root), deep);
    EXPECT_EQ(ScrollViewExtension::GetScrollViewer(Box(1, 1)), nullptr);
}

TEST(DistanceFromTopTest, MeasuresInTheScrollViewersCoordinates) {
    auto viewer = std::make_shared<ScrollViewer>();
    auto content = std::make_shared<Canvas>();
    content->Height(1000);
    auto element = Box(10, 10);
    Canvas::SetTop(*element, 300);
    content->Children().Append(element);
    viewer->Content(IInspectable(content));
    viewer->Measure({100, 100});
    viewer->Arrange({0, 0, 100, 100});
    viewer->ChangeView(std::nullopt, 120.0, std::nullopt, true);
    viewer->UpdateLayout();
    // The element lies at 300 in the content and the view is scrolled by 120, so its distance is
    // 300 - 120 = 180. Without the scroll offset the result would be 300.
    EXPECT_EQ(ScrollViewExtension::DistanceFromTop(viewer, element), 180);
}

struct VisibleCase {
    double top;
    bool visible;
};

class IsItemVisibleTest : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(IsItemVisibleTest, OverlapOfTheHeightBandOnly) {
    auto container = std::make_shared<Canvas>();
    container->Width(100);
    container->Height(100);
    auto element = Box(10, 20);
    Canvas::SetTop(*element, GetParam().top);
    Canvas::SetLeft(*element, 500);  // far to the side: horizontal position is not considered
    container->Children().Append(element);
    container->Measure({100, 100});
    container->Arrange({0, 0, 100, 100});
    EXPECT_EQ(ScrollViewExtension::IsItemVisible(container, element), GetParam().visible);
}

INSTANTIATE_TEST_SUITE_P(Table, IsItemVisibleTest,
                         ::testing::Values(VisibleCase{-20, false},  // bottom exactly on the container's top
                                           VisibleCase{100, false},  // top exactly at the container's height
                                           VisibleCase{-19.5, true}, VisibleCase{99.5, true}, VisibleCase{40, true},
                                           VisibleCase{-400, false}));

// ScrollToIndex

struct Move {
    double offset;
    bool animated;
    friend bool operator==(const Move&, const Move&) = default;
};

class MyListView : public ListView {};

// Derives straight from the base class, so it is neither a ListView nor a GridView. It serves the
// case that ScrollToIndex refuses.
class OtherList : public ListViewBase {
public:
    OtherList() : ListViewBase(std::make_shared<ItemsStackPanel>()) {}
};

class ScrollToIndexTest : public ::testing::Test {
protected:
    // Rows are 50 high in a list of 500, so about ten fit and item i starts at i * 50. The tests
    // rely on this for their expected offsets and for which items have a container. equalItems
    // fills the source with identical strings, so an item cannot be told apart by value.
    template <class List>
    std::shared_ptr<List> MakeList(int count, bool equalItems = false) {
        auto items = std::make_shared<Platform::Mvvm::ObservableCollection<std::string>>();
        for (int i = 0; i < count; ++i) items->Add(equalItems ? std::string("same") : "item " + std::to_string(i));
        auto list = std::make_shared<List>();
        list->ItemTemplate(std::make_shared<DataTemplate>([] { return Box(100, 50); }));
        list->ItemsSource(items);
        list->Width(300);
        list->Height(500);
        list->Measure({300, 500});
        list->Arrange({0, 0, 300, 500});
        // The handler holds its viewer weakly, since a strong pointer stored in the viewer's own
        // event would keep the viewer alive for good. It also captures the fixture, whose moves it
        // fills. Intermediate changes are left out, so an animation counts once, at its end.
        list->ScrollHost()->ViewChanged([this, weak = std::weak_ptr<ScrollViewer>(list->ScrollHost())](
                                            const IInspectable&, const ScrollViewerViewChangedEventArgs& e) {
            const auto viewer = weak.lock();
            if (!e.IsIntermediate()) moves.push_back({viewer->VerticalOffset(), viewer->LastChangeAnimated()});
        });
        return list;
    }

    // Waits at most five seconds, so a stuck scroll fails the test instead of hanging it. Get then
    // rethrows an error from the task, which would otherwise go unnoticed.
    void Run(Platform::Async::Task<void> task) {
        ASSERT_TRUE(Platform::Async::Dispatcher::UI().RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(5)));
        task.Get();
    }

    std::vector<Move> moves;
};

// Item 3 is on screen and starts at 3 * 50 = 150. No preparatory jump is needed, so a single
// animated move is expected.
TEST_F(ScrollToIndexTest, RealisedContainerGetsOnlyTheAnimatedMove) {
    auto list = MakeList<ListView>(100);
    ASSERT_NE(list->ContainerFromIndex(3), nullptr);
    Run(ListViewScrollExtension::ScrollToIndex(list, 3));
    EXPECT_EQ(moves, (std::vector<Move>{{150, true}}));
}

// Item 5000 starts at 250000. The view first jumps to two list heights above it, 250000 - 2 * 500
// = 249000, and animates the rest. Just the last two moves are compared, because bringing the item
// into view may record others earlier.
TEST_F(ScrollToIndexTest, UnrealisedItemBelowStartsTwoListHeightsAboveIt) {
    auto list = MakeList<ListView>(10000);
    ASSERT_EQ(list->ContainerFromIndex(5000), nullptr);
    Run(ListViewScrollExtension::ScrollToIndex(list, 5000));
    ASSERT_GE(moves.size(), 2u);
    const std::vector<Move> lastTwo(moves.end() - 2, moves.end());
    EXPECT_EQ(lastTwo, (std::vector<Move>{{250000 - 1000, false}, {250000, true}}));
}

TEST_F(ScrollToIndexTest, UnrealisedItemAboveStartsTwoListHeightsBelowIt) {
    auto list = MakeList<MyListView>(10000);  // a class derived from the list view scrolls vertically too
    list->ScrollHost()->ChangeView(std::nullopt, 400000.0, std::nullopt, true);
    list->UpdateLayout();
    ASSERT_EQ(list->ContainerFromIndex(100), nullptr);
    // Drops the move made by the test's own jump to 400000. From there item 100, at 5000, lies
    // above the view, so the approach starts from 5000 + 1000 = 6000.
    moves.clear();
    Run(ListViewScrollExtension::ScrollToIndex(list, 100));
    ASSERT_GE(moves.size(), 2u);
    const std::vector<Move> lastTwo(moves.end() - 2, moves.end());
    EXPECT_EQ(lastTwo, (std::vector<Move>{{5000 + 1000, false}, {5000, true}}));
}

// The view is put at 200 vertically first, so a call that wrongly used the vertical axis would
// show as a changed offset or a recorded move.
TEST_F(ScrollToIndexTest, GridViewMovesAlongTheHorizontalAxisOnly) {
    auto grid = MakeList<GridView>(100);
    grid->ScrollHost()->ChangeView(std::nullopt, 200.0, std::nullopt, true);
    moves.clear();
    Run(ListViewScrollExtension::ScrollToIndex(grid, 4));
    EXPECT_EQ(grid->ScrollHost()->VerticalOffset(), 200);
    EXPECT_TRUE(moves.empty());  // the grid has no horizontal room here, so the view does not change
}

// Lists where bringing the item into view leaves it without a container.
struct UnrealisedCase {
    std::string name;
    bool equalItems;  // the list may bring an earlier equal item into view
    bool collapsed;   // a collapsed list realises nothing
};

class ScrollToUnrealisedTest : public ScrollToIndexTest, public ::testing::WithParamInterface<UnrealisedCase> {};

// Neither list has a container for item 5000, even after an attempt to bring it into view. The
// error is stored in the task, so the call itself returns normally and Get throws.
TEST_P(ScrollToUnrealisedTest, FailsWithAnErrorInsteadOfCrashing) {
    auto list = MakeList<ListView>(10000, GetParam().equalItems);
    if (GetParam().collapsed) {
        list->Visibility(Visibility::Collapsed);
        list->UpdateLayout();
    }
    ASSERT_EQ(list->ContainerFromIndex(5000), nullptr);
    auto task = ListViewScrollExtension::ScrollToIndex(list, 5000);
    ASSERT_TRUE(Platform::Async::Dispatcher::UI().RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(5)));
    EXPECT_THROW(task.Get(), Platform::InvalidOperationException);
}

INSTANTIATE_TEST_SUITE_P(Lists, ScrollToUnrealisedTest,
                         ::testing::Values(UnrealisedCase{"Collapsed", false, true},
                                           UnrealisedCase{"RepeatedEqualItems", true, false}),
                         [](const auto& p) { return p.param.name; });

TEST_F(ScrollToIndexTest, AnyOtherListFailsAndScrollsNothing) {
    auto list = MakeList<OtherList>(100);
    auto task = ListViewScrollExtension::ScrollToIndex(list, 50);
    // The task must be finished on return, without a run of the dispatcher: the type is refused
    // before anything asynchronous begins.
    ASSERT_TRUE(task.IsCompleted());
    try {
        task.Get();
        FAIL() << "expected an error";
    } catch (const Platform::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "The control needs to inherit from ListViewBase!");
    }
    EXPECT_TRUE(moves.empty());
}

}  // namespace
