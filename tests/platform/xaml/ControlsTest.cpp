/*
 * Drives buttons, a split view and a list directly, without a window. Buttons are tapped through
 * InputInjector and checked by what their handlers recorded or by their state. The split view and
 * the list need Measure and Arrange called by hand, in that order, before sizes and scroll offsets
 * mean anything.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mvvm/RelayCommand.h"
#include "platform/xaml/Button.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/SplitView.h"
#include "platform/xaml/ToggleButton.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Platform::Xaml::Input::InputInjector;

TEST(ButtonTest, TapClicksThenRunsTheCommandWhenItCanExecute) {
    auto button = std::make_shared<Button>();
    std::vector<std::string> order;
    bool can = false;
    button->Command(std::make_shared<Platform::Mvvm::RelayCommand>([&] { order.push_back("command"); }, [&] { return can; }));
    button->Click([&](const IInspectable&, RoutedEventArgs&) { order.push_back("click"); });
    // The first tap raises the click but not the command, since the predicate says no. The second
    // gives both, click first. The third, on a disabled button, gives nothing, which leaves three
    // entries.
    InputInjector::Tap(*button);
    can = true;
    InputInjector::Tap(*button);
    button->IsEnabled(false);
    InputInjector::Tap(*button);
    EXPECT_EQ(order, (std::vector<std::string>{"click", "click", "command"}));
}

TEST(ButtonTest, ToggleButtonFlipsOnEachTap) {
    auto toggle = std::make_shared<Primitives::ToggleButton>();
    // The state can also be empty, and empty is not equal to false, so this shows that a new
    // toggle starts unchecked and not in the third state.
    EXPECT_EQ(toggle->IsChecked(), false);
    InputInjector::Tap(*toggle);
    EXPECT_EQ(toggle->IsChecked(), true);
    toggle->IsChecked(std::nullopt);
    InputInjector::Tap(*toggle);  // the third state counts as unchecked
    EXPECT_EQ(toggle->IsChecked(), true);
}

TEST(SplitViewTest, PaneShowsOnlyWhileOpen) {
    auto split = std::make_shared<SplitView>();
    auto pane = std::make_shared<Grid>();
    split->Pane(pane);
    split->Content(std::make_shared<Grid>());
    // A pane is closed by default, and its visibility follows that before any layout has run.
    EXPECT_EQ(pane->Visibility(), Visibility::Collapsed);
    split->IsPaneOpen(true);
    split->Measure({800, 600});
    split->Arrange({0, 0, 800, 600});
    EXPECT_EQ(pane->Visibility(), Visibility::Visible);
    // The test sets no pane width, so 320 is the default, not a share of the 800 available.
    EXPECT_EQ(pane->ActualWidth(), 320);
    split->IsPaneOpen(false);
    EXPECT_EQ(pane->Visibility(), Visibility::Collapsed);
}

// One row of the table: the item to bring into view, how to align it, and the vertical offset
// before and after the call.
struct IntoViewCase {
    int index;
    ScrollIntoViewAlignment alignment;
    double startOffset;
    double expectedOffset;
};

class ScrollIntoViewTest : public ::testing::TestWithParam<IntoViewCase> {};

TEST_P(ScrollIntoViewTest, MovesTheLeastOrToTheLeadingEdge) {
    const auto& c = GetParam();
    auto items = std::make_shared<Platform::Mvvm::ObservableCollection<std::string>>();
    for (int i = 0; i < 100; ++i) items->Add("item " + std::to_string(i));
    auto list = std::make_shared<ListView>();
    list->ItemTemplate(std::make_shared<DataTemplate>([] {
        auto row = std::make_shared<Grid>();
        // A hundred rows of 50 make 5000 of content. The viewport is 500 high, so ten rows fit and
        // the largest offset is 4500.
        row->Height(50);
        return row;
    }));
    list->ItemsSource(items);
    list->Measure({300, 500});
    list->Arrange({0, 0, 300, 500});
    // The last argument turns the animation off, so the offset is in place before ScrollIntoView
    // works from it.
    list->ScrollHost()->ChangeView(std::nullopt, c.startOffset, std::nullopt, true);
    list->ScrollIntoView(box_value(items->Items()[static_cast<std::size_t>(c.index)]), c.alignment);
    EXPECT_EQ(list->ScrollHost()->VerticalOffset(), c.expectedOffset);
    // No layout is run by the test after the scroll, so the container has to be there as soon as
    // ScrollIntoView returns.
    EXPECT_NE(list->ContainerFromIndex(c.index), nullptr);
    EXPECT_EQ(list->ContainerFromItem(box_value(items->Items()[static_cast<std::size_t>(c.index)])),
              list->ContainerFromIndex(c.index));
}

// Item 20 spans 1000 to 1050, so its bottom meets the viewport's at 1050 - 500 = 550. Item 5
// starts at 250. Item 12 spans 600 to 650, inside the view from 400 to 900: Default stays put,
// Leading goes to 600. Item 99 would lead at 4950, past the limit of 4500.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollIntoViewTest,
    ::testing::Values(IntoViewCase{20, ScrollIntoViewAlignment::Default, 0,
                                   21 * 50 - 500},                                   // below: its bottom at the viewport's bottom
                      IntoViewCase{5, ScrollIntoViewAlignment::Default, 1000, 250},  // above: its top at the viewport's top
                      IntoViewCase{12, ScrollIntoViewAlignment::Default, 400, 400},  // already in view: no move
                      IntoViewCase{12, ScrollIntoViewAlignment::Leading, 400, 600},
                      IntoViewCase{99, ScrollIntoViewAlignment::Leading, 0, 5000 - 500}));  // clamped to the scrollable height

}  // namespace
