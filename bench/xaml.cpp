// The headless XAML layer against its own floor in the same run: markup load beside a bare XML parse,
// a bound property change beside setting the property directly, and a scroll step of a virtualised grid
// beside building one viewport of tiles from scratch.

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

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

// 1 + 99 panels of 4 texts each + 100 grids = 500 elements.
std::string FiveHundredElements() {
    std::string xaml = R"(<StackPanel xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation" )"
                       R"(xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">)";
    for (int i = 0; i < 99; ++i) {
        xaml += "<StackPanel Orientation=\"Horizontal\" Margin=\"4,2\">";
        for (int j = 0; j < 4; ++j)
            xaml += "<TextBlock Text=\"cell " + std::to_string(i * 4 + j) + "\" FontSize=\"12\" Width=\"80\"/>";
        xaml += "</StackPanel>";
    }
    for (int i = 0; i < 100; ++i) xaml += "<Grid Height=\"10\" Visibility=\"Visible\"/>";
    xaml += "</StackPanel>";
    return xaml;
}

void BM_MarkupLoad500(benchmark::State& state) {
    const std::string xaml = FiveHundredElements();
    for (auto _ : state) benchmark::DoNotOptimize(Markup::XamlReader::Load(xaml));
}
BENCHMARK(BM_MarkupLoad500)->Unit(benchmark::kMicrosecond);

void BM_Reference_XmlParseOnly500(benchmark::State& state) {
    const std::string xaml = FiveHundredElements();
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(xaml.data(), xaml.size()));
    }
}
BENCHMARK(BM_Reference_XmlParseOnly500)->Unit(benchmark::kMicrosecond);

class Source : public Platform::Mvvm::ObservableObject {
public:
    int Value(int index) const { return _values[index]; }
    void Value(int index, int value) {
        _values[index] = value;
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
    for (int i = 0; i < 10; ++i) builder.Property("P" + std::to_string(i), [i](Source& s) { return s.Value(i); });
    Data::BindableRegistry::Register<BoundPage>().Property("Model", [](BoundPage& p) { return p.Model; });
    std::string xaml = R"(<Page xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation" )"
                       R"(xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"><StackPanel>)";
    for (int i = 0; i < 10; ++i) xaml += "<TextBlock Text=\"{x:Bind Model.P" + std::to_string(i) + ", Mode=OneWay}\"/>";
    xaml += "</StackPanel></Page>";
    auto page = std::make_shared<BoundPage>();
    auto bindings = Markup::XamlReader::LoadComponent(page, xaml);
    bindings->Initialize();
    int value = 0;
    for (auto _ : state) page->Model->Value(value % 10, value), ++value;
}
BENCHMARK(BM_BindingNotification10)->Unit(benchmark::kMicrosecond);

void BM_Reference_DirectSetText(benchmark::State& state) {
    auto text = std::make_shared<TextBlock>();
    int value = 0;
    for (auto _ : state) text->Text(std::to_string(value++));
}
BENCHMARK(BM_Reference_DirectSetText)->Unit(benchmark::kMicrosecond);

std::shared_ptr<Grid> Tile() {
    auto tile = std::make_shared<Grid>();
    tile->Width(100);
    tile->Height(50);
    auto text = std::make_shared<TextBlock>();
    tile->Children().Append(text);
    return tile;
}

void BM_GridScrollStep10000(benchmark::State& state) {
    auto items = std::make_shared<Platform::Mvvm::ObservableCollection<std::string>>();
    for (int i = 0; i < 10000; ++i) items->Add("room " + std::to_string(i));
    auto grid = std::make_shared<GridView>();
    grid->ItemTemplate(std::make_shared<DataTemplate>(&Tile));
    grid->ItemsSource(items);
    grid->Measure({1000, 500});
    grid->Arrange({0, 0, 1000, 500});
    double offset = 0;
    for (auto _ : state) {
        offset += 500;
        if (offset > 490000) offset = 0;
        grid->ScrollHost()->ChangeView(std::nullopt, offset, std::nullopt, true);
        grid->UpdateLayout();
    }
    state.counters["realised"] = static_cast<double>(grid->ItemsPanelRoot()->Children().Size());
}
BENCHMARK(BM_GridScrollStep10000)->Unit(benchmark::kMicrosecond);

void BM_Reference_BuildOneViewportOfTiles(benchmark::State& state) {
    for (auto _ : state) {
        auto panel = std::make_shared<Canvas>();
        for (int i = 0; i < 100; ++i) {
            auto tile = Tile();
            tile->DataContext(box_value(std::to_string(i)));
            panel->Children().Append(tile);
        }
        panel->Measure({1000, 500});
        panel->Arrange({0, 0, 1000, 500});
        benchmark::DoNotOptimize(panel);
    }
}
BENCHMARK(BM_Reference_BuildOneViewportOfTiles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
