// What a window needs of the element tree, headless: measured text, button labels, the pivot's headers, the
// suggest box's caret, clipped hit testing, hover chains, focus and keyboard activation, render invalidation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/services/ApplicationView.h"
#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/Button.h"
#include "platform/xaml/FocusManager.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/LayoutManager.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/Pivot.h"
#include "platform/xaml/RenderInvalidation.h"
#include "platform/xaml/ScrollViewer.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/TextMeasurer.h"
#include "platform/xaml/Window.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Platform::Xaml::Input::FocusManager;
using Platform::Xaml::Input::FocusNavigationDirection;
using Platform::Xaml::Input::InputInjector;
using Platform::Xaml::Input::PointerTracker;

// Left and top alignment pin the box to its parent's corner, so a test can tell from the numbers
// alone which points it covers: Box(50, 50) holds (20, 20) but not (70, 70).
std::shared_ptr<Grid> Box(double width, double height) {
    auto element = std::make_shared<Grid>();
    element->Width(width);
    element->Height(height);
    element->HorizontalAlignment(HorizontalAlignment::Left);
    element->VerticalAlignment(VerticalAlignment::Top);
    return element;
}

// Ten units per byte and a fixed height: easy to tell from the guess.
class ByteMeasurer final : public Media::TextMeasurer {
public:
    // Ignores the second argument, so results depend on the text alone: "abcd" gives 40 by 21.
    // Counting bytes keeps the expected sizes easy to work out for ASCII text.
    Size Measure(std::string_view text, double) override { return {10.0 * static_cast<double>(text.size()), 21}; }
};

// The window, the UI dispatcher, the focus and the installed measurer are shared by the whole
// process, so whatever a test sets on them has to be undone before the next one starts.
class InteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests run queued UI work themselves, which is why the dispatcher is tied to the
        // test's own thread first.
        Platform::Async::Dispatcher::UI().BindToCurrentThread();
        Window::Current().SetSize({400, 300});
    }
    void TearDown() override {
        // A null measurer brings the built-in guess back; a ByteMeasurer left installed would
        // change the text sizes of later tests.
        Media::TextMeasurer::Install(nullptr);
        FocusManager::ClearFocus();
        Window::Current().Content(nullptr);
        // Taking the content away can queue work, so the queue is emptied here and does not run
        // into the next test.
        Platform::Async::Dispatcher::UI().RunUntilIdle();
    }
    // Layout is queued on the dispatcher, not done by the assignment. Draining the queue means
    // that positions, hit tests and focus order can be used as soon as this returns.
    static void Show(std::shared_ptr<UIElement> root) {
        Window::Current().Content(std::move(root));
        Platform::Async::Dispatcher::UI().RunUntilIdle();
    }
};

TEST_F(InteractionTest, AnInstalledMeasurerSizesTextAndTheGuessReturnsWithoutIt) {
    auto text = std::make_shared<TextBlock>();
    text->Text("abcd");
    text->Measure({Infinity, Infinity});
    // Four code points at half the font size give 28, so each takes 7 and the font size is 14.
    EXPECT_EQ(text->DesiredSize(), (Size{28, 19})) << "the guess: half the font size per code point";
    Media::TextMeasurer::Install(std::make_shared<ByteMeasurer>());
    // The offered size is the same as before, so the earlier result has to be dropped for the new
    // measurer to be asked.
    text->InvalidateMeasure();
    text->Measure({Infinity, Infinity});
    EXPECT_EQ(text->DesiredSize(), (Size{40, 21}));
    // The text needs 40 but only 25 is offered, and the desired width is cut to the offer.
    text->Measure({25, Infinity});
    EXPECT_EQ(text->DesiredSize().Width, 25) << "never wider than offered";
}

TEST_F(InteractionTest, AButtonShowsTextContentInALabelThatGivesItItsSize) {
    Media::TextMeasurer::Install(std::make_shared<ByteMeasurer>());
    auto button = std::make_shared<Button>();
    button->Content(box_value(std::string("LOAD MORE")));
    const auto label = std::dynamic_pointer_cast<TextBlock>(button->ContentRoot());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "LOAD MORE");
    button->Measure({Infinity, Infinity});
    const auto& padding = Primitives::ButtonBase::Padding;
    // "LOAD MORE" is nine bytes, hence 90 for the label, and the button adds its padding on both
    // sides.
    EXPECT_EQ(button->DesiredSize(), (Size{90 + padding.Left + padding.Right, 32}));
    button->Content(box_value(std::string("Menu")));
    // Compares pointers: a second text must reuse the same TextBlock, not build another one.
    EXPECT_EQ(button->ContentRoot(), label) << "the label is kept and takes the new text";
    EXPECT_EQ(label->Text(), "Menu");
    auto element = Box(5, 5);
    // The cast to UIElement fixes the pointer type that is stored, so the button can recognise the
    // content as an element and not as data to print.
    button->Content(IInspectable(std::static_pointer_cast<UIElement>(element)));
    EXPECT_EQ(button->ContentRoot(), element) << "an element is shown as it is";
}

TEST_F(InteractionTest, APivotTapOnAHeaderSelectsItAndTheArrowsMoveTheSelection) {
    Media::TextMeasurer::Install(std::make_shared<ByteMeasurer>());
    auto pivot = std::make_shared<Pivot>();
    for (const char* header : {"GAMING", "SHOWBIZ"}) {
        auto item = std::make_shared<PivotItem>();
        item->Header(box_value(std::string(header)));
        pivot->Items().Append(IInspectable(item));
    }
    Show(pivot);
    const auto rects = pivot->HeaderRects();
    ASSERT_EQ(rects.size(), 2u);
    // "GAMING" is six bytes, so 60 for the text plus the padding on either side.
    EXPECT_EQ(rects[0].Width, 60 + 2 * Pivot::HeaderPadding);
    EXPECT_EQ(rects[1].X, rects[0].Width) << "left to right";
    // Five units into the second header. The point comes from the measured rectangles, so the test
    // holds if HeaderPadding changes.
    InputInjector::TapAt(*pivot, {rects[1].X + 5, 10}, Input::PointerDeviceType::Mouse);
    EXPECT_EQ(pivot->SelectedIndex(), 1);
    InputInjector::TapAt(*pivot, {rects[1].X + rects[1].Width + 5, 10}, Input::PointerDeviceType::Mouse);
    EXPECT_EQ(pivot->SelectedIndex(), 1) << "a tap past the headers selects nothing";
    // With two items, Right from index 1 goes round to 0, and Left from 0 goes round to 1 again.
    InputInjector::KeyDown(*pivot, Platform::System::VirtualKey::Right);
    EXPECT_EQ(pivot->SelectedIndex(), 0) << "wraps after the last";
    InputInjector::KeyDown(*pivot, Platform::System::VirtualKey::Left);
    EXPECT_EQ(pivot->SelectedIndex(), 1);
}

enum class Edit { Insert, Backward, Forward };
// One edit and its outcome. Both carets count code points, not bytes; inserted matters only for
// Edit::Insert, and changes is the number of TextChanged events the edit may raise.
struct CaretCase {
    std::string text;
    std::size_t caret;
    Edit edit;
    std::string inserted;
    std::string expected;
    std::size_t expectedCaret;
    int changes;
};
class CaretTest : public ::testing::TestWithParam<CaretCase> {};

TEST_P(CaretTest, EditsHappenAtTheCaretBetweenCodePoints) {
    const auto& c = GetParam();
    auto box = std::make_shared<AutoSuggestBox>();
    box->Text(c.text);
    std::size_t codePoints = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them.
    // Counting the other bytes counts code points: "日本" has six bytes, four of them continuations,
    // and gives 2.
    for (char ch : c.text) codePoints += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    EXPECT_EQ(box->CaretIndex(), codePoints) << "a change from code puts the caret at the end";
    // Has to come after the text is set, because that moves the caret to the end.
    box->CaretIndex(c.caret);
    int changes = 0;
    // Attached after the setup, so the change made from code is not counted and each event seen
    // must come from the edit.
    box->TextChanged([&](const IInspectable&, const AutoSuggestBoxTextChangedEventArgs& e) {
        EXPECT_EQ(e.Reason(), AutoSuggestionBoxTextChangeReason::UserInput);
        ++changes;
    });
    switch (c.edit) {
    case Edit::Insert: box->InsertText(c.inserted); break;
    case Edit::Backward: box->DeleteBackward(); break;
    case Edit::Forward: box->DeleteForward(); break;
    }
    EXPECT_EQ(box->Text(), c.expected);
    EXPECT_EQ(box->CaretIndex(), c.expectedCaret);
    EXPECT_EQ(changes, c.changes);
}

// Deleting backward from 1 in "日本" removes the first character and moves the caret to 0, while
// deleting forward removes the second and leaves the caret at 1. An edit with nothing to delete
// raises no event. The last row inserts one code point of four bytes, so the caret moves from 1 to
// 2 and not to 5.
INSTANTIATE_TEST_SUITE_P(
    Table, CaretTest,
    ::testing::Values(CaretCase{"ab", 1, Edit::Insert, "é", "aéb", 2, 1}, CaretCase{"日本", 1, Edit::Backward, "", "本", 0, 1},
                      CaretCase{"日本", 1, Edit::Forward, "", "日", 1, 1},
                      CaretCase{"ab", 0, Edit::Backward, "", "ab", 0, 0},  // nothing before the caret
                      CaretCase{"ab", 2, Edit::Forward, "", "ab", 2, 0},   // nothing after it
                      CaretCase{"ab", 9, Edit::Insert, "c", "abc", 3, 1},  // a caret past the end stands at the end
                      CaretCase{"a", 1, Edit::Insert, "\xF0\x9F\x8E\xAE", "a\xF0\x9F\x8E\xAE", 2, 1}));

TEST_F(InteractionTest, HitTestingStopsAtAScrollViewersViewport) {
    auto viewer = std::make_shared<ScrollViewer>();
    viewer->Height(100);
    viewer->VerticalAlignment(VerticalAlignment::Top);
    auto content = std::make_shared<StackPanel>();
    // Two boxes of 80 make 160 of content in a viewport of 100, which leaves 60 to scroll.
    auto first = Box(100, 80);
    auto second = Box(100, 80);
    content->Children().Append(first);
    content->Children().Append(second);
    viewer->Content(IInspectable(std::static_pointer_cast<UIElement>(content)));
    auto root = std::make_shared<Grid>();
    auto below = Box(400, 300);
    root->Children().Append(below);
    root->Children().Append(viewer);
    Show(root);
    EXPECT_EQ(InputInjector::HitTest(root, {50, 90}), second) << "inside the viewport";
    // The second box is laid out from 80 to 160 and so contains y 150, but the viewport ends at
    // 100. The hit has to fall through to the sibling behind the viewer.
    EXPECT_EQ(InputInjector::HitTest(root, {50, 150}), below) << "the content below the viewport is not hit";
    // At offset 60 the first box spans -60 to 20 and the second 20 to 100, so y 10 and y 30 land
    // in different boxes. The last argument turns the animation off.
    viewer->ChangeView(std::nullopt, 60.0, std::nullopt, true);
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    EXPECT_EQ(InputInjector::HitTest(root, {50, 10}), first);
    EXPECT_EQ(InputInjector::HitTest(root, {50, 30}), second);
}

TEST_F(InteractionTest, TheWheelScrollsTheViewerUnderThePointerWithinItsRange) {
    auto viewer = std::make_shared<ScrollViewer>();
    auto content = Box(100, 1000);
    viewer->Content(IInspectable(std::static_pointer_cast<UIElement>(content)));
    Show(viewer);
    // A positive delta scrolls up and a negative one down. The result tells whether the view
    // moved, so it is false at the top.
    EXPECT_FALSE(InputInjector::Wheel(viewer, {50, 50}, 48)) << "already at the top";
    EXPECT_TRUE(InputInjector::Wheel(viewer, {50, 50}, -48));
    EXPECT_EQ(viewer->VerticalOffset(), 48);
    // 5000 is far more than the content's 1000, so the offset must stop at the end of the range
    // and the call still counts as a scroll.
    EXPECT_TRUE(InputInjector::Wheel(viewer, {50, 50}, -5000));
    EXPECT_EQ(viewer->VerticalOffset(), viewer->ScrollableHeight());
}

TEST_F(InteractionTest, EnterAndExitReachOnlyTheElementsThatJoinOrLeaveTheHoveredChain) {
    auto outer = Box(200, 200);
    auto inner = Box(100, 100);
    auto leaf = Box(50, 50);
    // The three boxes share one corner, so (10, 10) is in all of them, while (70, 70) is outside
    // the leaf's 50 but inside the inner box's 100.
    inner->Children().Append(leaf);
    outer->Children().Append(inner);
    Show(outer);
    std::vector<std::string> log;
    const auto watch = [&](UIElement& e, std::string name) {
        // The name is captured by value because the parameter is gone when the event fires; the
        // log is shared by reference.
        e.PointerEntered([&log, name](const IInspectable&, Input::PointerRoutedEventArgs&) { log.push_back("enter " + name); });
        e.PointerExited([&log, name](const IInspectable&, Input::PointerRoutedEventArgs&) { log.push_back("exit " + name); });
    };
    watch(*outer, "outer");
    watch(*inner, "inner");
    watch(*leaf, "leaf");
    PointerTracker pointer;
    pointer.Move(outer, {10, 10}, Input::PointerDeviceType::Mouse);
    // Entering goes from the outermost element inwards; leaving, checked at the end, goes from the
    // innermost outwards.
    EXPECT_EQ(log, (std::vector<std::string>{"enter outer", "enter inner", "enter leaf"}));
    log.clear();
    pointer.Move(outer, {20, 20}, Input::PointerDeviceType::Mouse);
    EXPECT_TRUE(log.empty()) << "moving inside enters nothing again";
    pointer.Move(outer, {70, 70}, Input::PointerDeviceType::Mouse);
    EXPECT_EQ(log, (std::vector<std::string>{"exit leaf"}));
    EXPECT_TRUE(pointer.IsHovered(*inner));
    EXPECT_FALSE(pointer.IsHovered(*leaf));
    log.clear();
    // No point is passed when the pointer leaves, so the exits must come from the chain the
    // tracker remembers.
    pointer.Leave(Input::PointerDeviceType::Mouse);
    EXPECT_EQ(log, (std::vector<std::string>{"exit inner", "exit outer"}));
}

TEST_F(InteractionTest, TabGoesInReadingOrderPastWhatCannotTakeFocusAndEnterClicks) {
    auto root = std::make_shared<Grid>();
    const auto place = [&](double x, double y) {
        auto button = std::make_shared<Button>();
        button->Width(40);
        button->Height(20);
        button->HorizontalAlignment(HorizontalAlignment::Left);
        button->VerticalAlignment(VerticalAlignment::Top);
        // With left and top alignment the margin acts as the position inside the grid, since the
        // buttons share one cell.
        button->Margin({x, y, 0, 0});
        root->Children().Append(button);
        return button;
    };
    // Added out of reading order on purpose.
    auto bottom = place(0, 100);
    auto topRight = place(200, 0);
    auto topLeft = place(0, 0);
    auto disabled = place(100, 0);
    disabled->IsEnabled(false);
    auto hidden = place(300, 0);
    hidden->Visibility(Visibility::Collapsed);
    Show(root);

    std::vector<UIElement*> order;
    // Three buttons can take focus, so the fourth step shows the wrap. The first step starts with
    // nothing focused and takes the top left one.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(FocusManager::TryMoveFocus(FocusNavigationDirection::Next, root));
        order.push_back(FocusManager::GetFocusedElement().get());
    }
    EXPECT_EQ(order, (std::vector<UIElement*>{topLeft.get(), topRight.get(), bottom.get(), topLeft.get()})) << "wraps";
    // Focus is on the top left button after the wrap, so one step back goes round to the last one,
    // at the bottom.
    FocusManager::TryMoveFocus(FocusNavigationDirection::Previous, root);
    EXPECT_EQ(FocusManager::GetFocusedElement(), bottom);
    // Both usable buttons of the upper row lie above (0, 100); the one in the same column is
    // nearer than the one at x 200.
    EXPECT_TRUE(FocusManager::TryMoveFocus(FocusNavigationDirection::Up, root));
    EXPECT_EQ(FocusManager::GetFocusedElement(), topLeft) << "the nearest one up";
    // A refused focus must not move it either: the activation below still clicks topLeft.
    EXPECT_FALSE(FocusManager::TryFocus(disabled));

    int clicks = 0;
    topLeft->Click([&](const IInspectable&, RoutedEventArgs&) { ++clicks; });
    EXPECT_TRUE(FocusManager::ActivateFocused());
    EXPECT_EQ(clicks, 1);
    // The local pointers keep the buttons alive, so focus has to go because the element left the
    // tree, not because it was destroyed.
    root->Children().Clear();
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    EXPECT_EQ(FocusManager::GetFocusedElement(), nullptr) << "focus leaves with the element";
    EXPECT_FALSE(FocusManager::ActivateFocused());
}

TEST_F(InteractionTest, ChangesToWhatShowsInvalidateRenderingAndLayoutSaysWhenAPassIsPending) {
    auto shown = Box(10, 10);
    auto offTree = Box(10, 10);
    Show(shown);
    auto& layout = LayoutManager::Current();
    EXPECT_FALSE(layout.IsPassPending());
    // The count keeps running across the process, so only its difference from this value says
    // something.
    const auto before = RenderInvalidation::Count();
    offTree->Opacity(0.5);
    EXPECT_EQ(RenderInvalidation::Count(), before) << "nothing that shows changed";
    shown->Opacity(0.5);
    EXPECT_GT(RenderInvalidation::Count(), before);
    // A new width needs layout, which stays pending until the dispatcher runs; the test can
    // therefore see both states.
    shown->Width(20);
    EXPECT_TRUE(layout.IsPassPending());
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    EXPECT_FALSE(layout.IsPassPending());
}

TEST(FullScreenTest, EachChangeOfModeIsReportedOnce) {
    auto& view = Platform::UI::ViewManagement::ApplicationView::GetForCurrentView();
    int changes = 0;
    const auto token = view.FullScreenModeChanged([&](auto&) { ++changes; });
    EXPECT_TRUE(view.TryEnterFullScreenMode());
    // Asking again while already in the mode succeeds but reports nothing. Of the four calls only
    // the first enter and the first exit change the mode, hence two reports.
    EXPECT_TRUE(view.TryEnterFullScreenMode());
    EXPECT_TRUE(view.IsFullScreenMode());
    view.ExitFullScreenMode();
    view.ExitFullScreenMode();
    EXPECT_FALSE(view.IsFullScreenMode());
    EXPECT_EQ(changes, 2);
    // The view outlives the test and the handler refers to a local counter, so the handler has to
    // be removed before returning.
    view.FullScreenModeChanged(token);
}

}  // namespace
