/*
 * Checks the pinning of a header element while a list scrolls, and the reordering of items by
 * dragging a handle. ListFixture replaces the compositor's clock with a manual one, so animations
 * move only when a test advances it, while layout and loading move when Pump runs the dispatcher;
 * tests often need both before they look. Positions are read as layout plus composition offset.
 * Names of the sticky element and the handle are set before the list is shown, because the
 * behaviours look these elements up on size changes and container loads.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/composition/Compositor.h"
#include "platform/core/Exceptions.h"
#include "platform/xaml/ElementCompositionPreview.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/Window.h"
#include "platform/xaml/XamlReader.h"
#include "utility/ui/ListViewEx.h"
#include "utility/ui/ListViewStickyHeader.h"
#include "utility/ui/MarkupTypes.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using namespace std::chrono_literals;
using Halvo::Utils::Control::ListViewEx;
using Halvo::Utils::Framework::ListViewStickyHeader;
using Platform::Composition::Compositor;
using Platform::Composition::ManualCompositionClock;
using Platform::Xaml::Hosting::ElementCompositionPreview;
using Platform::Xaml::Input::InputInjector;
using Strings = Platform::Mvvm::ObservableCollection<std::string>;

std::shared_ptr<Grid> Box(double height, const std::string& name = {}) {
    auto box = std::make_shared<Grid>();
    box->Height(height);
    if (!name.empty()) box->Name(name);
    return box;
}

class ListFixture : public ::testing::Test {
protected:
    // The clock must be in place before a list is shown, so that its animations run on test time.
    // The window size fixes the viewport at 300 by 500.
    void SetUp() override {
        Platform::Async::Dispatcher::UI().BindToCurrentThread();
        Compositor::Default().Clock(clock);
        Window::Current().SetSize({300, 500});
    }
    void TearDown() override {
        Window::Current().Content(nullptr);
        Pump();
        // Gives the compositor a fresh clock, so that a later test does not inherit this one's
        // time.
        Compositor::Default().Clock(std::make_shared<ManualCompositionClock>());
    }

    static void Pump() { ASSERT_TRUE(Platform::Async::Dispatcher::UI().RunUntilIdle(5s)); }
    void Show(const std::shared_ptr<UIElement>& root) {
        Window::Current().Content(root);
        Pump();
    }
    // Advances in steps of 10 ms, like a run of frames, so that animations and their completions
    // take place along the way and not in one leap. A total that is no multiple of 10 is rounded
    // up: 25 ms takes three steps.
    void Frames(std::chrono::milliseconds total) {
        for (auto left = total; left > 0ms; left -= 10ms) clock->Advance(10ms);
    }
    static float OffsetY(const std::shared_ptr<UIElement>& element) {
        return ElementCompositionPreview::GetElementVisual(element)->Offset().Y;
    }
    static float Opacity(const std::shared_ptr<UIElement>& element) {
        return ElementCompositionPreview::GetElementVisual(element)->Opacity();
    }
    // Where the element is drawn in the scroll viewer's viewport: layout, then its composition offset.
    static double DrawnTop(const std::shared_ptr<UIElement>& element, const std::shared_ptr<ScrollViewer>& viewer) {
        return element->TransformToVisual(viewer).TransformPoint({0, 0}).Y + OffsetY(element);
    }
    // The final true turns the scroll animation off, so the offset is reached directly. Pump lets
    // layout and container changes finish before the test reads positions.
    static void Scroll(const std::shared_ptr<ListViewBase>& list, double offset) {
        list->ScrollHost()->ChangeView(std::nullopt, offset, std::nullopt, true);
        Pump();
    }

    static std::shared_ptr<Strings> Items(int count) {
        auto items = std::make_shared<Strings>();
        for (int i = 0; i < count; ++i) items->Add("item " + std::to_string(i));
        return items;
    }

    std::shared_ptr<ManualCompositionClock> clock = std::make_shared<ManualCompositionClock>();
};

// A header of 100 above a sticky band of 40, then 60 more.
struct Header {
    std::shared_ptr<StackPanel> root = std::make_shared<StackPanel>();
    std::shared_ptr<Grid> above = Box(100);
    std::shared_ptr<Grid> sticky = Box(40, "Sticky");
    Header() {
        root->Children().Append(above);
        root->Children().Append(sticky);
        root->Children().Append(Box(60));
    }
};

// Each row is 50 high and its "Handle" covers it completely. The name repeats in every row, so it
// has to be looked up within one container's template.
template <class List>
std::shared_ptr<List> MakeList(const std::shared_ptr<Strings>& items) {
    auto list = std::make_shared<List>();
    list->ItemTemplate(std::make_shared<DataTemplate>([] {
        auto root = Box(50);
        root->Children().Append(Box(50, "Handle"));
        return root;
    }));
    list->ItemsSource(items);
    return list;
}

// The sticky header behaviour

class StickyHeaderTest : public ListFixture {};

// The sticky band starts at 100 in the header. Scrolled by 60 it is drawn at 100 - 60 = 40, with
// no correction. Scrolled by 250, layout alone would put it at -150, and an offset of 150 brings
// it back to 0. The last two steps scroll back, where the offset has to return to 0.
TEST_F(StickyHeaderTest, PinsAtTheViewportTopOncePassedAndReleasesOnTheWayBack) {
    auto list = MakeList<ListView>(Items(100));
    Header header;
    ListViewStickyHeader::SetStickyHeaderName(*list, "Sticky");
    list->Header(IInspectable(header.root));  // after the name: the header's first size change starts pinning
    Show(list);
    const auto& viewer = list->ScrollHost();
    EXPECT_EQ(Canvas::GetZIndex(*header.root->Parent()), 1);

    struct Step {
        double scrolled;
        double drawnTop;
    };
    for (const Step step : {Step{60, 40}, Step{100, 0}, Step{250, 0}, Step{1000, 0}, Step{30, 70}, Step{0, 100}}) {
        Scroll(list, step.scrolled);
        // One frame must pass before the visual's offset reflects the new scroll position.
        clock->Advance(16ms);
        EXPECT_DOUBLE_EQ(DrawnTop(header.sticky, viewer), step.drawnTop) << "scrolled " << step.scrolled;
    }
    EXPECT_EQ(ListViewStickyHeader::GetStickyHeaderName(*list), "Sticky");
}

// After the part above grows to 150, pinning must start at 150. Scrolled by 120, the band belongs
// at 30; with the old distance of 100 it would already be held at 0.
TEST_F(StickyHeaderTest, AHeaderChangingSizeMeasuresTheDistanceAgain) {
    auto list = MakeList<ListView>(Items(100));
    Header header;
    ListViewStickyHeader::SetStickyHeaderName(*list, "Sticky");
    list->Header(IInspectable(header.root));
    Show(list);
    header.above->Height(150);
    Pump();
    Scroll(list, 120);
    clock->Advance(16ms);
    EXPECT_DOUBLE_EQ(DrawnTop(header.sticky, list->ScrollHost()), 30);  // moves with the header below 150
    Scroll(list, 400);
    clock->Advance(16ms);
    EXPECT_DOUBLE_EQ(DrawnTop(header.sticky, list->ScrollHost()), 0);
}

// The order is the reverse of the other tests. No pinning is set up, so the band stays where
// layout puts it: 100 - 250 = -150.
TEST_F(StickyHeaderTest, AHeaderSetBeforeTheNameIsNeverWatched) {
    auto list = MakeList<ListView>(Items(100));
    Header header;
    list->Header(IInspectable(header.root));
    ListViewStickyHeader::SetStickyHeaderName(*list, "Sticky");
    Show(list);
    Scroll(list, 250);
    clock->Advance(16ms);
    EXPECT_DOUBLE_EQ(DrawnTop(header.sticky, list->ScrollHost()), -150);  // scrolls away with the header
}

TEST_F(StickyHeaderTest, AMissingStickyElementIsReportedFromTheSizeChange) {
    auto list = MakeList<ListView>(Items(10));
    Header header;
    ListViewStickyHeader::SetStickyHeaderName(*list, "Nowhere");
    list->Header(IInspectable(header.root));
    // Shows the list without the Show helper, because the error comes out of the dispatcher run
    // and has to be caught around that call.
    Window::Current().Content(list);
    try {
        Platform::Async::Dispatcher::UI().RunUntilIdle(5s);
        FAIL() << "no error";
    } catch (const Platform::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "Make sure you have define x:Name of the UIElement to be sticky.");
    }
    ListViewStickyHeader::SetStickyHeaderName(*list, std::nullopt);  // off: size changes do nothing
    header.above->Height(120);
    Pump();
    EXPECT_FLOAT_EQ(OffsetY(header.sticky), 0);
}

// The behaviour keeps one current list for the whole process, not one per header. A size change in
// the first header therefore works on the second list, and the first keeps the pinning it already
// had.
TEST_F(StickyHeaderTest, TheListSetLastIsServedAlsoWhenTheFirstHeaderChanges) {
    auto panel = std::make_shared<StackPanel>();
    auto first = MakeList<ListView>(Items(100));
    auto second = MakeList<ListView>(Items(100));
    for (const auto& list : {first, second}) {
        list->Height(250);
        panel->Children().Append(list);
    }
    Header firstHeader, secondHeader;
    secondHeader.sticky->Name("Pinned");  // one name scope holds both headers
    ListViewStickyHeader::SetStickyHeaderName(*first, "Sticky");
    first->Header(IInspectable(firstHeader.root));
    Show(panel);
    ListViewStickyHeader::SetStickyHeaderName(*second, "Pinned");
    second->Header(IInspectable(secondHeader.root));
    Pump();
    firstHeader.above->Height(110);  // the first list's header reports, but the second list is served
    Pump();
    Scroll(first, 105);
    Scroll(second, 500);
    clock->Advance(16ms);
    // The first band now lies at 110, so scrolled by 105 layout puts it at 5. Its pinning still
    // uses 100 and adds 105 - 100 = 5, which gives 10.
    EXPECT_DOUBLE_EQ(DrawnTop(secondHeader.sticky, second->ScrollHost()), 0);
    // The first keeps the distance it was pinned with (100), not its new one (110).
    EXPECT_DOUBLE_EQ(DrawnTop(firstHeader.sticky, first->ScrollHost()), 10);
}

// The reorderable list view

// A drag of a handle, step by step, through the same events that input raises.
class Drag {
public:
    // Building the object already starts the drag. Nothing ends it automatically: without a call
    // to Drop the item stays in its dragged state, which some tests use on purpose.
    explicit Drag(UIElement& handle) : _handle(handle) {
        Input::ManipulationStartedRoutedEventArgs started({0, 0});
        _handle.RaiseEvent(UIElement::ManipulationStartedEvent(), started);
    }
    // Sends the change of this step and the running total, as real input does. Two calls with 10
    // send a delta of 10 each and totals of 10 and 20.
    void Step(double dy) {
        _cumulative.Translation.Y += dy;
        Input::ManipulationDelta delta;
        delta.Translation = {0, dy};
        Input::ManipulationDeltaRoutedEventArgs args({0, _cumulative.Translation.Y}, delta, _cumulative, false);
        _handle.RaiseEvent(UIElement::ManipulationDeltaEvent(), args);
    }
    void Drop() {
        Input::ManipulationCompletedRoutedEventArgs completed({0, _cumulative.Translation.Y}, _cumulative, false);
        _handle.RaiseEvent(UIElement::ManipulationCompletedEvent(), completed);
    }

private:
    UIElement& _handle;
    Input::ManipulationDelta _cumulative;
};

class ReorderTest : public ListFixture {
protected:
    // The handle name is set before Show, because the handles are looked up when the containers
    // load. The header, if asked for, adds 200 above the first item.
    void Make(int count, bool withHeader = false) {
        items = Items(count);
        list = MakeList<ListViewEx>(items);
        list->ReorderUIElementName("Handle");
        if (withHeader) list->Header(IInspectable(header.root));
        list->OnReorderStopped([this] { ++stopped; });
        Show(list);
    }
    std::shared_ptr<ListViewItem> Container(int index) const {
        return std::dynamic_pointer_cast<ListViewItem>(list->ContainerFromIndex(index));
    }
    // Searches only inside the content of one container. The container must exist, since the
    // result of the cast is used unchecked.
    std::shared_ptr<UIElement> Handle(int index) const {
        return std::dynamic_pointer_cast<FrameworkElement>(Container(index)->ContentTemplateRoot())
            ->FindName("Handle")
            .as<UIElement>();
    }
    std::vector<std::string> Order() const { return items->Items(); }

    std::shared_ptr<Strings> items;
    std::shared_ptr<ListViewEx> list;
    Header header;
    int stopped = 0;
};

// Follows one drag from start to finish. Item 0 moves in small steps past the middle of item 1, at
// 25, but not past that of item 2, at 75, so one neighbour slides and the drop swaps two items.
TEST_F(ReorderTest, ADragFadesTheOthersSlidesThePassedOneAndTheDropReordersTheSource) {
    Make(8);
    const auto moving = Container(0);
    Drag drag(*Handle(0));
    Frames(500ms);
    EXPECT_FLOAT_EQ(Opacity(moving), 1);
    for (int i = 1; i < 8; ++i) EXPECT_FLOAT_EQ(Opacity(Container(i)), 0.3f) << i;

    drag.Step(10);
    drag.Step(10);
    EXPECT_FLOAT_EQ(OffsetY(moving), 20);
    Frames(200ms);
    EXPECT_FLOAT_EQ(OffsetY(Container(1)), 0);  // not past the neighbour's middle yet
    drag.Step(10);
    Frames(200ms);
    EXPECT_FLOAT_EQ(OffsetY(Container(1)), -50);  // out of the way by one item height
    EXPECT_FLOAT_EQ(OffsetY(Container(2)), 0);
    drag.Step(30);
    Frames(200ms);
    EXPECT_FLOAT_EQ(OffsetY(Container(1)), -50);  // reached again: stays one height up
    EXPECT_FLOAT_EQ(OffsetY(Container(2)), 0);
    EXPECT_GT(Canvas::GetZIndex(*moving), 0);  // drawn above the others

    drag.Drop();
    // The glide into the slot must still be running after 150 ms and be over by 310 ms. The source
    // is reordered and the callback raised at its end, hence stopped is 0 before and 1 after.
    Frames(150ms);
    EXPECT_GT(OffsetY(moving), 50);  // gliding from 60 into the slot at 50
    EXPECT_LT(OffsetY(moving), 60);
    EXPECT_EQ(stopped, 0);
    Frames(160ms);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(Order(),
              (std::vector<std::string>{"item 1", "item 0", "item 2", "item 3", "item 4", "item 5", "item 6", "item 7"}));
    // Gives the fade time to end and the containers time to settle after the move in the source.
    // Leftover offsets would draw items beside their new layout slots.
    Frames(500ms);
    Pump();
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(Opacity(Container(i)), 1) << i;
        EXPECT_FLOAT_EQ(OffsetY(Container(i)), 0) << i;
    }
    EXPECT_TRUE(list->ItemContainerTransitions().empty());
}

// A neighbour slides when the count changes by one, so a single step of 80 moves none of them. The
// dragged item still follows the pointer: 80 + 10 = 90. This is why the tests that expect a slide
// approach it in steps of 10.
TEST_F(ReorderTest, AFastDragThatSkipsACountSlidesNothing) {
    Make(8);
    Drag drag(*Handle(0));
    drag.Step(80);  // the pass count jumps from 0 to 4
    Frames(200ms);
    drag.Step(10);  // still 4 away from the stored 0
    Frames(200ms);
    for (int i = 1; i < 8; ++i) EXPECT_FLOAT_EQ(OffsetY(Container(i)), 0) << i;
    EXPECT_FLOAT_EQ(OffsetY(Container(0)), 90);
}

// Three steps of -10 carry item 3 past half of item 2's height, 25. Item 2 makes room downwards,
// by +50, and item 1 is not reached.
TEST_F(ReorderTest, DraggingUpSlidesTheNeighbourAboveDown) {
    Make(8);
    Drag drag(*Handle(3));
    for (int i = 0; i < 3; ++i) drag.Step(-10);
    Frames(200ms);
    EXPECT_FLOAT_EQ(OffsetY(Container(2)), 50);
    EXPECT_FLOAT_EQ(OffsetY(Container(1)), 0);
    drag.Drop();
    Frames(300ms);
    EXPECT_EQ(Order(),
              (std::vector<std::string>{"item 0", "item 1", "item 3", "item 2", "item 4", "item 5", "item 6", "item 7"}));
}

// The order lists the original item numbers as they should stand after the drop; {1, 0, 2, 3, 4,
// 5} means that item 1 now comes first.
struct DropCase {
    int from;
    double distance;
    std::vector<int> order;
};

class DropIndexTest : public ReorderTest, public ::testing::WithParamInterface<DropCase> {};

// The slot is the item's start plus the distance, rounded to the nearest multiple of 50 and kept
// within the list. Item 3 moved by -80 ends at 150 - 80 = 70, or 1.4 items, and lands on index 1.
// From item 0, 24 rounds back to 0, while 25 rounds up to 1.
TEST_P(DropIndexTest, TheDropLandsOnTheNearestSlotWithinTheList) {
    Make(6);
    InputInjector::Manipulate(*Handle(GetParam().from), {{0, GetParam().distance}});
    Frames(300ms);
    std::vector<std::string> expected;
    for (const int i : GetParam().order) expected.push_back("item " + std::to_string(i));
    EXPECT_EQ(Order(), expected);
    EXPECT_EQ(stopped, 1);  // also when the place is the same
}

INSTANTIATE_TEST_SUITE_P(Table, DropIndexTest,
                         ::testing::Values(DropCase{0, -100, {0, 1, 2, 3, 4, 5}},  // above the first: index 0
                                           DropCase{2, 5000, {0, 1, 3, 4, 5, 2}},  // below the last: the last index
                                           DropCase{0, 24, {0, 1, 2, 3, 4, 5}},    // under half an item: back to its place
                                           DropCase{0, 25, {1, 0, 2, 3, 4, 5}}, DropCase{3, -80, {0, 3, 1, 2, 4, 5}},
                                           DropCase{5, -250, {5, 0, 1, 2, 3, 4}}));

// The header is 200 high and must not count. Item 0 dropped at 60 belongs in slot 1; with the
// header included it would be at 260 and land in slot 5.
TEST_F(ReorderTest, WithAHeaderTheDropCountsFromTheFirstItem) {
    Make(6, true);
    InputInjector::Manipulate(*Handle(0), {{0, 60}});
    Frames(300ms);
    EXPECT_EQ(Order(), (std::vector<std::string>{"item 1", "item 0", "item 2", "item 3", "item 4", "item 5"}));
}

// Uses the list's own StickyHeaderName property instead of the attached one, with the same
// numbers: 100 - 60 = 40 before the band is passed, then 0. Here too the name is set before the
// header.
TEST_F(ReorderTest, AStickyHeaderElementIsPinnedByTheListItself) {
    items = Items(40);
    list = MakeList<ListViewEx>(items);
    list->StickyHeaderName("Sticky");
    list->Header(IInspectable(header.root));
    Show(list);
    Scroll(list, 60);
    clock->Advance(16ms);
    EXPECT_DOUBLE_EQ(DrawnTop(header.sticky, list->ScrollHost()), 40);
    Scroll(list, 700);
    clock->Advance(16ms);
    EXPECT_DOUBLE_EQ(DrawnTop(header.sticky, list->ScrollHost()), 0);
    EXPECT_EQ(Canvas::GetZIndex(*header.root->Parent()), 1);
}

// Scrolling by 3000 passes 60 items, and the second Show loads the containers anew. If either
// added another subscription to a handle, one drag would be handled more than once and stopped
// would exceed 1.
TEST_F(ReorderTest, ContainersShownAgainOrReusedKeepOneSubscriptionEach) {
    Make(100);
    Scroll(list, 3000);  // containers of the first items go to the recycle queue and come back for others
    Scroll(list, 0);
    Window::Current().Content(nullptr);
    Pump();
    Show(list);  // every container loads again
    InputInjector::Manipulate(*Handle(0), {{0, 60}});
    Frames(300ms);
    EXPECT_EQ(stopped, 1);
    const std::vector<std::string> firstThree(items->Items().begin(), items->Items().begin() + 3);
    EXPECT_EQ(firstThree, (std::vector<std::string>{"item 1", "item 0", "item 2"}));
}

TEST_F(ReorderTest, ADropWithoutSubscribersStillReorders) {
    items = Items(4);
    list = MakeList<ListViewEx>(items);
    list->ReorderUIElementName("Handle");
    Show(list);
    // Item 0 moved by 100 passes two rows and lands on index 2, with no callback registered for
    // the end of the drag.
    InputInjector::Manipulate(*Handle(0), {{0, 100}});
    Frames(300ms);
    EXPECT_EQ(Order(), (std::vector<std::string>{"item 1", "item 2", "item 0", "item 3"}));
}

// The rows do contain an element called "Handle", so the lookup in the test works. The list was
// not told its name and therefore must not react to the drag.
TEST_F(ReorderTest, WithoutAHandleNameNothingCanBeDragged) {
    items = Items(4);
    list = MakeList<ListViewEx>(items);
    Show(list);
    InputInjector::Manipulate(*Handle(0), {{0, 100}});
    Frames(500ms);
    EXPECT_EQ(Order(), (std::vector<std::string>{"item 0", "item 1", "item 2", "item 3"}));
    EXPECT_FLOAT_EQ(OffsetY(Container(0)), 0);
}

// The rows name their handle "Handle", so a search for "Grip" finds nothing. The error leaves the
// dispatcher run in which the containers load, and its text includes the name that was sought.
TEST_F(ReorderTest, AMissingHandleIsReportedWhenItsContainerLoads) {
    items = Items(2);
    list = MakeList<ListViewEx>(items);
    list->ReorderUIElementName("Grip");
    Window::Current().Content(list);
    try {
        Platform::Async::Dispatcher::UI().RunUntilIdle(5s);
        FAIL() << "no error";
    } catch (const Platform::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "Can find the the UIElement(named Grip used to be maniputed.");
    }
}

// The rows are appended to the list's own Items, so there is no source collection to reorder. The
// drop throws straight through the input call, before any glide or fade back: the item stays at 60
// and its neighbour at 0.3, even after more frames.
TEST_F(ReorderTest, ASourceThatIsNotAListFailsTheDropAndLeavesEverythingAsDragged) {
    list = std::make_shared<ListViewEx>();
    list->ReorderUIElementName("Handle");
    list->ItemTemplate(std::make_shared<DataTemplate>([] {
        auto root = Box(50);
        root->Children().Append(Box(50, "Handle"));
        return root;
    }));
    for (int i = 0; i < 3; ++i) list->Items().Append(box_value("row " + std::to_string(i)));
    Show(list);
    EXPECT_THROW(InputInjector::Manipulate(*Handle(0), {{0, 60}}), Platform::ArgumentNullException);
    Frames(500ms);
    EXPECT_FLOAT_EQ(OffsetY(Container(0)), 60);
    EXPECT_FLOAT_EQ(Opacity(Container(1)), 0.3f);
    EXPECT_EQ(list->Items().GetAt(0), box_value(std::string("row 0")));
}

}  // namespace

namespace {

// The name reaches the plain list as an attached property and the reorderable one as a property of
// its own. The tree is not put into a window, so no element is looked up, and "Band" and "Grip"
// need not exist.
TEST(ListMarkupTest, MarkupNamesTheStickyElementAndTheHandle) {
    Halvo::Utils::Framework::RegisterMarkupTypes();
    const auto root = Platform::Xaml::Markup::XamlReader::Load(R"(<StackPanel
    xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
    xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"
    xmlns:framework="using:Halvo.Utils.Framework"
    xmlns:control="using:Halvo.Utils.Control">
  <ListView x:Name="Plain" framework:ListViewStickyHeader.StickyHeaderName="Band"/>
  <control:ListViewEx x:Name="Reorderable" StickyHeaderName="Band" ReorderUIElementName="Grip"/>
</StackPanel>)")
                          .as<Platform::Xaml::Controls::StackPanel>();
    const auto plain = root->FindName("Plain").as<Platform::Xaml::Controls::ListView>();
    EXPECT_EQ(Halvo::Utils::Framework::ListViewStickyHeader::GetStickyHeaderName(*plain), "Band");
    const auto reorderable = root->FindName("Reorderable").as<Halvo::Utils::Control::ListViewEx>();
    EXPECT_EQ(reorderable->StickyHeaderName(), "Band");
    EXPECT_EQ(reorderable->ReorderUIElementName(), "Grip");
}

}  // namespace
