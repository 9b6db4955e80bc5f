// The composition side of the list helpers against plain floors in the same run: the sticky header's
// expression evaluated for one frame beside the same arithmetic written in C++, and one drag step of the
// reorderable list over 1,000 items beside a bare walk of its 1,000 container slots.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/async/Dispatcher.h"
#include "platform/composition/Compositor.h"
#include "platform/xaml/ElementCompositionPreview.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/Window.h"
#include "utility/ui/ListViewEx.h"

namespace {

using namespace Platform::Composition;
using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using namespace std::chrono_literals;

// Evaluates to 0 while the translation plus OffsetY stays above zero, then to the distance that
// cancels the rest of the scroll. With OffsetY 100, a translation of -250 gives -100 + 250 = 150.
// The names ScrollingProperties and OffsetY in the text must match the parameters set on each
// expression below.
constexpr const char* Sticky = "ScrollingProperties.Translation.Y +OffsetY> 0 ? 0 : -OffsetY - ScrollingProperties.Translation.Y";
constexpr float OffsetY = 100;

// Has to mirror the Sticky text, strict comparison included, since the checks compare the two with
// ==. At the boundary, translation -100 with offset 100, the sum is 0 and the second branch gives
// 0 as well, so the value does not jump there.
float Floor(float translation, float offset) { return translation + offset > 0 ? 0 : -offset - translation; }

// SkipWithError marks the run as failed but does not leave the calling function, so callers return
// when this gives false.
bool Check(benchmark::State& state, bool ok, const char* what) {
    if (!ok) state.SkipWithError((std::string("result differs from the reference: ") + what).c_str());
    return ok;
}

void BM_Reference_StickyArithmetic(benchmark::State& state) {
    if (!Check(state, Floor(-60, OffsetY) == 0 && Floor(-250, OffsetY) == 150, "sticky arithmetic")) return;
    float translation = 0;
    for (auto _ : state) {
        // Runs from 0 down to -401 in whole steps and then starts again at 0, so both branches of
        // the expression are taken and the input differs on each pass.
        translation = translation < -400 ? 0 : translation - 1;
        benchmark::DoNotOptimize(Floor(translation, OffsetY));
    }
}
BENCHMARK(BM_Reference_StickyArithmetic);

void BM_StickyExpressionEvaluation(benchmark::State& state) {
    Compositor compositor;
    auto scrolling = compositor.CreatePropertySet();
    scrolling->InsertVector3("Translation", {0, 0, 0});
    auto expression = compositor.CreateExpressionAnimation(Sticky);
    expression.SetReferenceParameter("ScrollingProperties", scrolling);
    expression.SetScalarParameter("OffsetY", OffsetY);
    // 0 and -60 take the resting branch, -100 sits exactly on the boundary, and -250 takes the
    // shifted one. The values are whole numbers that a float holds exactly, so == is enough.
    for (float t : {0.f, -60.f, -100.f, -250.f}) {
        scrolling->InsertVector3("Translation", {0, t, 0});
        if (!Check(state, expression.EvaluateScalar() == Floor(t, OffsetY), "sticky expression")) return;
    }
    float translation = 0;
    for (auto _ : state) {
        translation = translation < -400 ? 0 : translation - 1;
        // The expression refers to the property set, so writing the same key again is enough for
        // the next evaluation to see the new value; the parameters are not set again.
        scrolling->InsertVector3("Translation", {0, translation, 0});
        benchmark::DoNotOptimize(expression.EvaluateScalar());
    }
}
BENCHMARK(BM_StickyExpressionEvaluation);

// A whole compositor frame after a scroll: the property set changes, the frame evaluates and applies.
void BM_StickyFrame(benchmark::State& state) {
    Platform::Async::Dispatcher::UI().BindToCurrentThread();
    Compositor compositor;
    auto clock = std::make_shared<ManualCompositionClock>();
    compositor.Clock(clock);
    auto visual = compositor.CreateVisual();
    auto scrolling = compositor.CreatePropertySet();
    scrolling->InsertVector3("Translation", {0, 0, 0});
    auto expression = compositor.CreateExpressionAnimation(Sticky);
    expression.SetReferenceParameter("ScrollingProperties", scrolling);
    expression.SetScalarParameter("OffsetY", OffsetY);
    visual->StartAnimation("Offset.Y", expression);
    // Changed only after the animation has started, so the check shows that a running animation
    // follows later writes: 150 is expected, where the translation of 0 it started with would give
    // 0.
    scrolling->InsertVector3("Translation", {0, -250, 0});
    clock->Advance(16ms);
    if (!Check(state, visual->Offset().Y == Floor(-250, OffsetY), "sticky frame")) return;
    float translation = 0;
    for (auto _ : state) {
        translation = translation < -400 ? 0 : translation - 1;
        scrolling->InsertVector3("Translation", {0, translation, 0});
        // The frame is driven by hand, and the offset is read straight after it. The timed step is
        // therefore the property write, one 16 ms frame and the read.
        clock->Advance(16ms);
        benchmark::DoNotOptimize(visual->Offset().Y);
    }
}
BENCHMARK(BM_StickyFrame);

// A reorderable list of 1,000 rows shown in the current window. It takes over the window's content
// and the default compositor's clock, so one instance should live at a time.
struct ThousandItemList {
    std::shared_ptr<Platform::Mvvm::ObservableCollection<std::string>> items =
        std::make_shared<Platform::Mvvm::ObservableCollection<std::string>>();
    std::shared_ptr<Halvo::Utils::Control::ListViewEx> list = std::make_shared<Halvo::Utils::Control::ListViewEx>();

    ThousandItemList() {
        Platform::Async::Dispatcher::UI().BindToCurrentThread();
        Compositor::Default().Clock(std::make_shared<ManualCompositionClock>());
        for (int i = 0; i < 1000; ++i) items->Add("item " + std::to_string(i));
        // Rows are 50 high in a window 500 high, so about ten fill the view. The inner grid's name
        // must equal the one given to ReorderUIElementName and looked up in Handle.
        list->ItemTemplate(std::make_shared<DataTemplate>([] {
            auto root = std::make_shared<Grid>();
            root->Height(50);
            auto handle = std::make_shared<Grid>();
            handle->Height(50);
            handle->Name("Handle");
            root->Children().Append(handle);
            return root;
        }));
        list->ItemsSource(items);
        list->ReorderUIElementName("Handle");
        Window::Current().SetSize({300, 500});
        Window::Current().Content(list);
        // Lets the queued work finish, so that containers exist before a benchmark asks for them.
        Platform::Async::Dispatcher::UI().RunUntilIdle();
    }
    // The window outlives the fixture, so the list is taken out and the queue drained while the
    // items and list members are still alive.
    ~ThousandItemList() {
        Window::Current().Content(nullptr);
        Platform::Async::Dispatcher::UI().RunUntilIdle();
    }
    // Only for an index whose container is realised, because the results of the casts are used
    // directly.
    std::shared_ptr<UIElement> Handle(int index) const {
        auto container = std::dynamic_pointer_cast<ListViewItem>(list->ContainerFromIndex(index));
        return std::dynamic_pointer_cast<FrameworkElement>(container->ContentTemplateRoot())->FindName("Handle").as<UIElement>();
    }
};

void BM_Reference_WalkThousandSlots(benchmark::State& state) {
    ThousandItemList fixture;
    std::size_t realised = 0;
    for (int i = 0; i < 1000; ++i) realised += fixture.list->ContainerFromIndex(i) != nullptr;
    // The walk has to meet both filled and empty slots; a list that realised nothing, or all 1,000
    // rows, would measure something else.
    if (!Check(state, realised > 0 && realised < 1000, "a virtualised list")) return;
    for (auto _ : state) {
        std::size_t found = 0;
        for (int i = 0; i < 1000; ++i) found += fixture.list->ContainerFromIndex(i) != nullptr;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Reference_WalkThousandSlots)->Unit(benchmark::kMicrosecond);

// Each step moves the pass count by one, so every step walks all 1,000 items for slides.
void BM_DragStepOverThousandItems(benchmark::State& state) {
    ThousandItemList fixture;
    const auto handle = fixture.Handle(0);
    const auto moving = Hosting::ElementCompositionPreview::GetElementVisual(
        fixture.list->ContainerFromIndex(0)->AsInspectable().as<UIElement>());
    Input::ManipulationStartedRoutedEventArgs started({0, 0});
    handle->RaiseEvent(UIElement::ManipulationStartedEvent(), started);
    Input::ManipulationDelta cumulative;
    // The running total is captured by reference and grows across calls, while the delta holds
    // this step alone. After steps of 10 and 15 the event carries a delta of 15 and a total of 25,
    // the offset checked below.
    auto step = [&](double dy) {
        cumulative.Translation.Y += dy;
        Input::ManipulationDelta delta;
        delta.Translation = {0, dy};
        Input::ManipulationDeltaRoutedEventArgs args({0, cumulative.Translation.Y}, delta, cumulative, false);
        handle->RaiseEvent(UIElement::ManipulationDeltaEvent(), args);
    };
    step(10);
    step(15);
    if (!Check(state, moving->Offset().Y == 25, "the dragged item follows the finger")) return;
    // Alternating -15 and +15 swings the total between 25 and 10, so the drag stays near the first
    // row however many iterations run.
    double direction = -15;
    for (auto _ : state) {
        step(direction);
        direction = -direction;
    }
}
BENCHMARK(BM_DragStepOverThousandItems)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
