/*
 * Checks the element tree from events up to virtualised lists. The event and tree tests build
 * small trees of Box elements and need no window. The layout tests either call Measure and Arrange
 * themselves or put content in the current window and run the UI dispatcher until idle, which
 * carries out layout and raises the load events. The window and dispatcher are shared by the
 * process, so the layout fixture empties both after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/xaml/Control.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/VisualTreeHelper.h"
#include "platform/xaml/Window.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Platform::Xaml::Input::InputInjector;

// A Grid of fixed size serves as a plain leaf. An empty name leaves the element unnamed.
std::shared_ptr<FrameworkElement> Box(double width, double height, const std::string& name = {}) {
    auto element = std::make_shared<Grid>();
    element->Width(width);
    element->Height(height);
    if (!name.empty()) element->Name(name);
    return element;
}

TEST(RoutedEventTest, BubblesToAncestorsAndStopsAtHandledUnlessAskedForHandledToo) {
    auto outer = std::make_shared<Grid>();
    auto inner = std::make_shared<StackPanel>();
    auto leaf = Box(10, 10);
    outer->Children().Append(inner);
    inner->Children().Append(leaf);
    std::vector<std::string> seen;
    leaf->Tapped([&](const IInspectable& sender, Input::TappedRoutedEventArgs&) {
        seen.push_back("leaf");
        // The sender is the element whose handler is running. On inner it is no longer the leaf,
        // so the handler there asks OriginalSource for the element that was tapped.
        EXPECT_EQ(sender.try_as<UIElement>(), leaf);
    });
    inner->Tapped([&](const IInspectable&, Input::TappedRoutedEventArgs& e) {
        seen.push_back("inner");
        EXPECT_EQ(e.OriginalSource().try_as<UIElement>(), leaf);
        // Handled takes effect between elements, not between handlers of one element: inner-second
        // still runs, while the plain handler on outer does not.
        e.Handled(true);
    });
    inner->Tapped([&](const IInspectable&, Input::TappedRoutedEventArgs&) { seen.push_back("inner-second"); });
    outer->Tapped([&](const IInspectable&, Input::TappedRoutedEventArgs&) { seen.push_back("outer"); });
    // The final true asks for handled events too, which is why this handler runs although the
    // plain one on the same element is skipped.
    outer->AddHandler(
        UIElement::TappedEvent(), [&](const IInspectable&, RoutedEventArgs&) { seen.push_back("outer-too"); }, true);
    InputInjector::Tap(*leaf);
    EXPECT_EQ(seen, (std::vector<std::string>{"leaf", "inner", "inner-second", "outer-too"}));
}

TEST(RoutedEventTest, PointerEventsCarryTheDeviceType) {
    auto leaf = Box(10, 10);
    std::vector<Platform::Devices::Input::PointerDeviceType> types;
    leaf->PointerEntered(
        [&](const IInspectable&, Input::PointerRoutedEventArgs& e) { types.push_back(e.Pointer().PointerDeviceType()); });
    leaf->PointerExited(
        [&](const IInspectable&, Input::PointerRoutedEventArgs& e) { types.push_back(e.Pointer().PointerDeviceType()); });
    // Enter and exit use different devices, so a type remembered from the first event would show
    // up in the second.
    InputInjector::PointerEnter(*leaf, Input::PointerDeviceType::Mouse);
    InputInjector::PointerExit(*leaf, Input::PointerDeviceType::Touch);
    EXPECT_EQ(types, (std::vector{Input::PointerDeviceType::Mouse, Input::PointerDeviceType::Touch}));
}

TEST(RoutedEventTest, ManipulationReportsDeltasAndCumulativeTranslation) {
    auto leaf = Box(10, 10);
    leaf->ManipulationMode(Input::ManipulationModes::TranslateX);
    std::vector<double> deltas;
    double total = 0;
    leaf->ManipulationDelta(
        [&](const IInspectable&, Input::ManipulationDeltaRoutedEventArgs& e) { deltas.push_back(e.Delta().Translation.X); });
    leaf->ManipulationCompleted(
        [&](const IInspectable&, Input::ManipulationCompletedRoutedEventArgs& e) { total = e.Cumulative().Translation.X; });
    // The points are steps, not positions: they are reported as 3 and 4 and add up to 7. Read as
    // positions, the second delta would be 1.
    InputInjector::Manipulate(*leaf, {{3, 0}, {4, 0}});
    EXPECT_EQ(deltas, (std::vector<double>{3, 4}));
    EXPECT_EQ(total, 7);
}

TEST(VisualTreeTest, ChildrenParentAndFailingQueries) {
    auto panel = std::make_shared<StackPanel>();
    auto a = Box(1, 1);
    auto b = Box(1, 1);
    panel->Children().Append(a);
    panel->Children().Append(b);
    EXPECT_EQ(Media::VisualTreeHelper::GetChildrenCount(panel), 2);
    EXPECT_EQ(Media::VisualTreeHelper::GetChild(panel, 1), b);
    EXPECT_EQ(Media::VisualTreeHelper::GetParent(a), panel);
    // A leaf has no children, so even index 0 is out of range.
    EXPECT_THROW(Media::VisualTreeHelper::GetChild(a, 0), Platform::ArgumentOutOfRangeException);
    EXPECT_THROW(Media::VisualTreeHelper::GetChildrenCount(nullptr), Platform::ArgumentNullException);
    // Refused even though the panel is already the parent: an element must be removed before it
    // can be appended again.
    EXPECT_THROW(panel->Children().Append(a), Platform::InvalidOperationException);  // one parent only
}

TEST(VisualTreeTest, FindNameStaysInsideItsNameScope) {
    auto page = std::make_shared<UserControl>();
    auto root = std::make_shared<Grid>();
    page->Content(root);
    auto named = Box(1, 1, "Target");
    // A UserControl has a name scope of its own for its content. Its own name, Nested, belongs to
    // the scope around it, while Hidden belongs to the inner one.
    auto nested = std::make_shared<UserControl>();
    nested->Name("Nested");
    nested->Content(Box(1, 1, "Hidden"));
    root->Children().Append(named);
    root->Children().Append(nested);
    EXPECT_EQ(root->FindName("Target").try_as<UIElement>(), named);
    // The search starts from a sibling with no children and still succeeds, so FindName covers the
    // whole scope and not just the elements below the caller.
    EXPECT_EQ(named->FindName("Nested").try_as<UIElement>(), nested);
    // A name that isn't found gives a null object and does not throw.
    EXPECT_TRUE(root->FindName("Hidden").IsNull());
}

class LayoutTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Content goes first, then the dispatcher runs, so that work queued by the removal is done
        // here and not in the next test.
        Window::Current().Content(nullptr);
        Platform::Async::Dispatcher::UI().RunUntilIdle();
    }
};

TEST_F(LayoutTest, StackPanelStacksWithMarginsAndTransformsBetweenElements) {
    auto panel = std::make_shared<StackPanel>();
    auto a = Box(100, 20);
    auto b = Box(50, 30);
    b->Margin({5, 4, 0, 0});
    b->HorizontalAlignment(HorizontalAlignment::Left);
    panel->Children().Append(a);
    panel->Children().Append(b);
    // With unlimited height the panel reports what its children need and is not cut to the space
    // offered.
    panel->Measure({200, Infinity});
    panel->Arrange({0, 0, 200, 100});
    // The width is that of the widest child, 100 against 5 + 50 with the margin. The height is 20
    // + 4 + 30 = 54.
    EXPECT_EQ(panel->DesiredSize(), (Size{100, 54}));
    EXPECT_EQ(b->ActualWidth(), 50);
    // The origin of b seen from a: 5 across from the left margin, and 24 down from the height of
    // a, 20, plus the top margin of 4.
    const Point p = b->TransformToVisual(a).TransformPoint({0, 0});
    EXPECT_EQ(p, (Point{5, 24}));
}

TEST_F(LayoutTest, WindowContentIsLoadedAfterItsFirstLayoutWithSizesSet) {
    auto root = std::make_shared<Grid>();
    auto child = Box(40, 30);
    root->Children().Append(child);
    std::vector<std::string> events;
    // Handlers are attached before the element enters the window, so no event is missed. Each
    // entry records the width at that moment: still 0 in Loading, which comes before layout, and
    // 40 by Loaded. The six decimals come from std::to_string.
    child->Loading(
        [&](const IInspectable&, const IInspectable&) { events.push_back("loading " + std::to_string(child->ActualWidth())); });
    child->SizeChanged(
        [&](const IInspectable&, SizeChangedEventArgs& e) { events.push_back("size " + std::to_string(e.NewSize().Width)); });
    child->Loaded(
        [&](const IInspectable&, RoutedEventArgs&) { events.push_back("loaded " + std::to_string(child->ActualWidth())); });
    Window::Current().Content(root);
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"loading 0.000000", "size 40.000000", "loaded 40.000000"}));
}

TEST_F(LayoutTest, GridOfTenThousandRealisesOnlyNearTheViewportAndRecyclesOnScroll) {
    auto list = std::make_shared<Platform::Mvvm::ObservableCollection<std::string>>();
    for (int i = 0; i < 10000; ++i)
        const_cast<Platform::Mvvm::ObservableCollection<std::string>&>(*list).Add("item " + std::to_string(i));
    auto grid = std::make_shared<GridView>();
    grid->ItemTemplate(std::make_shared<DataTemplate>([] { return Box(100, 50); }));
    grid->ItemsSource(list);
    int created = 0;
    grid->ContainerContentChanging([&](const IInspectable&, ContainerContentChangingEventArgs& e) {
        // The event also reports containers being put away, with InRecycleQueue set. Skipping
        // those counts the times a container is filled, whether it is new or reused.
        if (!e.InRecycleQueue()) ++created;
    });
    // The size is set before the content, so the first layout already works with the viewport the
    // counts below rely on.
    Window::Current().SetSize({1000, 500});
    Window::Current().Content(grid);
    Platform::Async::Dispatcher::UI().RunUntilIdle();

    // 10 per row, 10 rows in view, 2 viewports of cache below.
    const auto panel = grid->ItemsPanelRoot();
    // 100 items in view and 200 in the cache below make 300; there is nothing above the first row
    // to cache. The bounds here are loose, and the exact number is checked further down.
    const auto realisedAtStart = panel->Children().Size();
    EXPECT_GE(realisedAtStart, 100u);
    EXPECT_LE(realisedAtStart, 310u);
    EXPECT_NE(grid->ContainerFromIndex(0), nullptr);
    EXPECT_EQ(grid->ContainerFromIndex(5000), nullptr);
    // The extent covers all 10,000 items, 1000 rows of 50, though few have containers. Scrolling
    // straight to the middle depends on that.
    EXPECT_EQ(grid->ScrollHost()->ExtentHeight(), 1000 * 50);

    // Item 5000 opens row 500, and 500 * 50 = 25000, so this offset puts it at the top left of the
    // view.
    grid->ScrollHost()->ChangeView(std::nullopt, 25000.0, std::nullopt, true);
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    const auto container = grid->ContainerFromIndex(5000);
    // ASSERT and not EXPECT, because the lines below use the container and can't go on with null.
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(grid->IndexFromContainer(container), 5000);
    // A reused container has to show its new item and not the one it held before the scroll.
    EXPECT_EQ(std::dynamic_pointer_cast<ContentControl>(container)->Content(), box_value(std::string("item 5000")));
    EXPECT_EQ(grid->ContainerFromIndex(0), nullptr);
    // Now 2 viewports of cache on both sides: 500 realised. Without reuse of the first 300 there would be 800.
    EXPECT_EQ(realisedAtStart, 300u);
    EXPECT_EQ(panel->Children().Size(), 500u);
    // Measured against the grid, not the panel: the container lies 25000 down in the content, and
    // the scroll offset takes that back to 0.
    EXPECT_EQ(std::static_pointer_cast<UIElement>(container)->TransformToVisual(grid.get()).TransformPoint({0, 0}).Y, 0);
    EXPECT_GT(created, 0);
}

}  // namespace
