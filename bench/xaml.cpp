// The headless XAML layer against its own floor in the same run: markup load beside the same tree built in
// code and beside a bare XML parse,
// a bound property change beside setting the property directly, and a scroll step of a virtualised grid
// beside building one viewport of tiles from scratch.

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>

#include "bench/support/Check.h"
#include "platform/mvvm/ObservableObject.h"
#include "platform/xaml/Bindable.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/XamlReader.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;

// 1 + 80 panels of 4 texts each (400) + 99 grids = 500 elements.
std::string FiveHundredElements() {
    // Returns markup for a root with 80 rows of texts and 99 empty grids under it. Whatever is
    // changed here has to be changed in the code-built twin below as well, or the benchmarks that
    // compare the two skip themselves.
    std::string xaml = R"(<StackPanel xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation" )"
                       R"(xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">)";
    for (int i = 0; i < 80; ++i) {
        xaml += "<StackPanel Orientation=\"Horizontal\" Margin=\"4,2\">";
        // The texts are numbered through, from 0 to 319: row 2, column 3 is cell 11. As no two are
        // alike, a text in the wrong place shows up in the comparison.
        for (int j = 0; j < 4; ++j)
            xaml += "<TextBlock Text=\"cell " + std::to_string(i * 4 + j) + "\" FontSize=\"12\" Width=\"80\"/>";
        xaml += "</StackPanel>";
    }
    for (int i = 0; i < 99; ++i) xaml += "<Grid Height=\"10\" Visibility=\"Visible\"/>";
    xaml += "</StackPanel>";
    return xaml;
}

// The floor: the same tree built in code, with the same types, properties and children as the markup.
std::shared_ptr<StackPanel> FiveHundredElementsInCode() {
    auto root = std::make_shared<StackPanel>();
    for (int i = 0; i < 80; ++i) {
        auto row = std::make_shared<StackPanel>();
        row->Orientation(Orientation::Horizontal);
        // The markup's two-value margin "4,2" written out: 4 left and right, 2 top and bottom.
        row->Margin({4, 2, 4, 2});
        for (int j = 0; j < 4; ++j) {
            auto cell = std::make_shared<TextBlock>();
            cell->Text("cell " + std::to_string(i * 4 + j));
            cell->FontSize(12);
            cell->Width(80);
            row->Children().Append(cell);
        }
        root->Children().Append(row);
    }
    for (int i = 0; i < 99; ++i) {
        auto grid = std::make_shared<Grid>();
        grid->Height(10);
        // Set although it is the usual value, because the markup sets it too and both sides should
        // do the same work.
        grid->Visibility(Visibility::Visible);
        root->Children().Append(grid);
    }
    return root;
}

// A width or height that was not set is NaN in XAML, and NaN is not equal to itself, so two unset
// lengths need their own case.
bool SameLength(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Same types, the same values of every property either tree sets, and the same children; counts the elements.
bool SameTree(UIElement& a, UIElement& b, std::size_t& elements) {
    // Counted before any comparison, so after a full match the count is the number of elements in
    // each tree.
    ++elements;
    // Comes first so that the reference casts of b further down cannot throw: once the types are
    // equal, whatever a turns out to be, b is too.
    if (typeid(a) != typeid(b)) return false;
    auto& fa = dynamic_cast<FrameworkElement&>(a);
    auto& fb = dynamic_cast<FrameworkElement&>(b);
    if (!SameLength(fa.Width(), fb.Width()) || !SameLength(fa.Height(), fb.Height()) || fa.Margin() != fb.Margin() ||
        fa.Visibility() != fb.Visibility()) {
        return false;
    }
    if (auto* ta = dynamic_cast<TextBlock*>(&a)) {
        auto& tb = dynamic_cast<TextBlock&>(b);
        if (ta->Text() != tb.Text() || ta->FontSize() != tb.FontSize()) return false;
    }
    // Separate tests instead of an else chain, as a StackPanel must have its orientation compared
    // here and its children compared as a Panel below.
    if (auto* sa = dynamic_cast<StackPanel*>(&a)) {
        if (sa->Orientation() != dynamic_cast<StackPanel&>(b).Orientation()) return false;
    }
    if (auto* pa = dynamic_cast<Panel*>(&a)) {
        auto& pb = dynamic_cast<Panel&>(b);
        if (pa->Children().Size() != pb.Children().Size()) return false;
        for (std::uint32_t i = 0; i < pa->Children().Size(); ++i) {
            if (!SameTree(*pa->Children().GetAt(i), *pb.Children().GetAt(i), elements)) return false;
        }
    }
    return true;
}

bool MarkupMatchesCode(benchmark::State& state) {
    const auto loaded = Markup::XamlReader::Load(FiveHundredElements()).try_as<StackPanel>();
    std::size_t elements = 0;
    // The count of 500 catches what equality alone would miss, such as both builders leaving out
    // the same elements.
    if (!loaded || !SameTree(*loaded, *FiveHundredElementsInCode(), elements) || elements != 500) {
        state.SkipWithError("the markup and the code build different trees");
        return false;
    }
    return true;
}

void BM_MarkupLoad500(benchmark::State& state) {
    if (!MarkupMatchesCode(state)) return;
    const std::string xaml = FiveHundredElements();
    // The tree is dropped within the iteration, so taking it down is timed along with loading it.
    // The code-built reference is timed the same way.
    for (auto _ : state) benchmark::DoNotOptimize(Markup::XamlReader::Load(xaml));
}
BENCHMARK(BM_MarkupLoad500)->Unit(benchmark::kMicrosecond);

void BM_Reference_BuildInCode500(benchmark::State& state) {
    if (!MarkupMatchesCode(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(FiveHundredElementsInCode());
}
BENCHMARK(BM_Reference_BuildInCode500)->Unit(benchmark::kMicrosecond);

void BM_Reference_XmlParseOnly500(benchmark::State& state) {
    const std::string xaml = FiveHundredElements();
    pugi::xml_document check;
    // Parsing must succeed and leave exactly one top-level node, the root element; otherwise the
    // loop might be timing a parse that broke off early.
    if (!check.load_buffer(xaml.data(), xaml.size()) || std::distance(check.begin(), check.end()) != 1) {
        state.SkipWithError("the markup does not parse");
        return;
    }
    for (auto _ : state) {
        pugi::xml_document document;
        // load_buffer parses a copy of its own and leaves the string as it was, so each pass reads
        // the same markup; the copy is part of the floor.
        benchmark::DoNotOptimize(document.load_buffer(xaml.data(), xaml.size()));
    }
}
BENCHMARK(BM_Reference_XmlParseOnly500)->Unit(benchmark::kMicrosecond);

// The binding's source: ten numbers, announced under the names P0 to P9. The index is not checked
// and must lie between 0 and 9.
class Source : public Platform::Mvvm::ObservableObject {
public:
    int Value(int index) const { return _values[index]; }
    void Value(int index, int value) {
        _values[index] = value;
        // Raised on every set, even for an equal value. The name has to match the one registered
        // for the getter and used in the markup's binding path.
        RaisePropertyChanged("P" + std::to_string(index));
    }

private:
    int _values[10] = {};
};

class BoundPage : public Page {
public:
    std::shared_ptr<Source> Model = std::make_shared<Source>();
};

void BM_BindingNotification10(benchmark::State& state) {
    auto builder = Data::BindableRegistry::Register<Source>();
    // The getter keeps its own copy of i, because it is called long after the loop has ended.
    for (int i = 0; i < 10; ++i) builder.Property("P" + std::to_string(i), [i](Source& s) { return s.Value(i); });
    Data::BindableRegistry::Register<BoundPage>().Property("Model", [](BoundPage& p) { return p.Model; });
    std::string xaml = R"(<Page xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation" )"
                       R"(xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"><StackPanel>)";
    // OneWay is needed because x:Bind reads its source only once by default and would not follow
    // later changes.
    for (int i = 0; i < 10; ++i) xaml += "<TextBlock Text=\"{x:Bind Model.P" + std::to_string(i) + ", Mode=OneWay}\"/>";
    xaml += "</StackPanel></Page>";
    auto page = std::make_shared<BoundPage>();
    auto bindings = Markup::XamlReader::LoadComponent(page, xaml);
    bindings->Initialize();
    // Each change must reach its own text block, as the reference's direct set does.
    const auto panel = std::dynamic_pointer_cast<StackPanel>(page->Content());
    bool reached = panel && panel->Children().Size() == 10;
    // All ten values are set before any text is read, so a change that landed in the wrong block
    // would be noticed: block 3 has to show 1003.
    for (int i = 0; i < 10 && reached; ++i) page->Model->Value(i, 1000 + i);
    for (std::uint32_t i = 0; i < 10 && reached; ++i) {
        const auto text = std::dynamic_pointer_cast<TextBlock>(panel->Children().GetAt(i));
        reached = text && text->Text() == std::to_string(1000 + i);
    }
    if (!reached) {
        state.SkipWithError("a bound change did not reach its text block");
        return;
    }
    int value = 0;
    // The increment stands after the comma, so both arguments see the same number: 23 sets P3 to
    // 23. Each property gets a number it did not hold before, so no step can be cut short because
    // the text is unchanged.
    for (auto _ : state) page->Model->Value(value % 10, value), ++value;
}
BENCHMARK(BM_BindingNotification10)->Unit(benchmark::kMicrosecond);

void BM_Reference_DirectSetText(benchmark::State& state) {
    auto text = std::make_shared<TextBlock>();
    text->Text(std::to_string(1003));
    if (text->Text() != "1003") {
        state.SkipWithError("the text block did not take its text");
        return;
    }
    int value = 0;
    // Formats a new number on each pass, since the bound path has to turn its integer into text as
    // well.
    for (auto _ : state) text->Text(std::to_string(value++));
}
BENCHMARK(BM_Reference_DirectSetText)->Unit(benchmark::kMicrosecond);

// Used both as the grid's item template and by the reference. At 100 x 50, a 1000 x 500 viewport
// holds 10 columns and 10 rows, the 100 tiles that the code below counts on.
std::shared_ptr<Grid> Tile() {
    auto tile = std::make_shared<Grid>();
    tile->Width(100);
    tile->Height(50);
    auto text = std::make_shared<TextBlock>();
    tile->Children().Append(text);
    return tile;
}

using Bench::Check;

// The one place where room names are made, so that the items, the reference tiles and the checks
// agree.
std::string GridRoom(int i) { return "room " + std::to_string(i); }

// The reference's tiles show the first viewport's rooms, as the grid's first tiles do.
std::shared_ptr<Canvas> OneViewportOfTiles() {
    // A Canvas does not flow its children, so the reference pays for building, measuring and
    // arranging the tiles but not for working out a grid of rows and columns.
    auto panel = std::make_shared<Canvas>();
    for (int i = 0; i < 100; ++i) {
        auto tile = Tile();
        tile->DataContext(box_value(GridRoom(i)));
        panel->Children().Append(tile);
    }
    panel->Measure({1000, 500});
    panel->Arrange({0, 0, 1000, 500});
    return panel;
}

// Each step moves the view one viewport on, turning back at either end of the scrollable range, so that
// every timed step realises a viewport of tiles the last one did not show.
void BM_GridScrollStep10000(benchmark::State& state) {
    auto items = std::make_shared<Platform::Mvvm::ObservableCollection<std::string>>();
    for (int i = 0; i < 10000; ++i) items->Add(GridRoom(i));
    auto grid = std::make_shared<GridView>();
    grid->ItemTemplate(std::make_shared<DataTemplate>(&Tile));
    grid->ItemsSource(items);
    // Laid out at the reference's size, which realises the first viewport of tiles for the
    // comparison that follows.
    grid->Measure({1000, 500});
    grid->Arrange({0, 0, 1000, 500});
    const auto reference = OneViewportOfTiles();
    for (int i = 0; i < 100; ++i) {
        const auto container = std::dynamic_pointer_cast<ContentControl>(grid->ContainerFromIndex(i));
        Check(container != nullptr, "tile realised");
        const auto root = std::dynamic_pointer_cast<FrameworkElement>(container->ContentRoot());
        const auto built =
            std::dynamic_pointer_cast<FrameworkElement>(reference->Children().GetAt(static_cast<std::uint32_t>(i)));
        // Compares item and size tile by tile, so the floor is known to build what the grid shows.
        Check(root && root->DataContext() == built->DataContext(), "tile item");
        Check(root->DesiredSize() == built->DesiredSize(), "tile size");
    }
    const auto& scroller = grid->ScrollHost();
    const double step = scroller->ViewportHeight(), range = scroller->ScrollableHeight();
    // A range of two steps or more guarantees that, after turning round, the new target lies
    // within it.
    Check(step > 0 && range >= 2 * step, "scrollable range");
    double direction = 1;
    std::int64_t unmoved = 0;
    for (auto _ : state) {
        double target = scroller->VerticalOffset() + direction * step;
        // With 1,000 rows of 50 units the range is 49,500: from there a step on would reach
        // 50,000, so the direction turns and the target becomes 49,000. At the top, -500 turns
        // into 500 in the same way.
        if (target > range || target < 0) {
            direction = -direction;
            target = scroller->VerticalOffset() + direction * step;
        }
        const double before = scroller->VerticalOffset();
        scroller->ChangeView(std::nullopt, target, std::nullopt, true);
        // Forces the layout inside the timed step, so that realising the new tiles is measured
        // here and not put off.
        grid->UpdateLayout();
        // Only counts the steps that went nowhere; the check waits until after the loop to keep it
        // out of the timing.
        unmoved += scroller->VerticalOffset() == before;
    }
    Check(unmoved == 0, "every step moved the view");
    // The tiles at the offset reached show the rooms of that offset's rows.
    const auto firstShown = static_cast<std::int32_t>(scroller->VerticalOffset() / 50) * 10;
    // An offset of 1,500 is row 30, so rooms 300 to 399 must be on show. The bottom offset of
    // 49,500 gives 9,900 to 9,999, still inside the list.
    for (std::int32_t i = firstShown; i < firstShown + 100; ++i) {
        const auto container = std::dynamic_pointer_cast<ContentControl>(grid->ContainerFromIndex(i));
        Check(container && container->Content() == box_value(GridRoom(i)), "tile at the offset reached");
    }
    // Shows how many tiles the panel holds at the end: with virtualisation working, far closer to
    // one viewport's 100 than to 10,000.
    state.counters["realised"] = static_cast<double>(grid->ItemsPanelRoot()->Children().Size());
}
BENCHMARK(BM_GridScrollStep10000)->Unit(benchmark::kMicrosecond);

// The floor for one scroll step, which also has to bring up a full viewport of 100 tiles. The old
// panel is destroyed in each iteration, so that is timed too.
void BM_Reference_BuildOneViewportOfTiles(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(OneViewportOfTiles());
}
BENCHMARK(BM_Reference_BuildOneViewportOfTiles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
