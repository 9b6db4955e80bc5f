// Adding rooms to a virtualised grid against the same list with no grid on it, in the same run:
// - one room appended while 300 tiles are realised, beside the append to an unbound list;
// - one room inserted at the start, before the 300 realised tiles, beside the same insertion into an unbound list;
// - a load-more of 10,000 rooms appended one by one, beside the same batch into an unbound list.
// Both grid figures check, before and after timing, that every realised tile shows the item at its index.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/Check.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/TextBlock.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Rooms = Platform::Mvvm::ObservableCollection<std::string>;

// 100 x 50 tiles in a 1000 x 500 viewport: 10 columns, and with the default cache 300 tiles realised at the top.
constexpr double ViewWidth = 1000, ViewHeight = 500;
constexpr std::size_t RealisedAtTop = 300;
constexpr std::size_t Batch = 10000;

using Bench::Check;

std::shared_ptr<Grid> Tile() {
    auto tile = std::make_shared<Grid>();
    tile->Width(100);
    tile->Height(50);
    tile->Children().Append(std::make_shared<TextBlock>());
    return tile;
}

std::string Room(std::size_t i) { return "room " + std::to_string(i); }

std::shared_ptr<Rooms> FirstRooms(std::size_t count) {
    auto rooms = std::make_shared<Rooms>();
    for (std::size_t i = 0; i < count; ++i) rooms->Add(Room(i));
    return rooms;
}

std::shared_ptr<GridView> GridOver(const std::shared_ptr<Rooms>& rooms) {
    auto grid = std::make_shared<GridView>();
    grid->ItemTemplate(std::make_shared<DataTemplate>(&Tile));
    grid->ItemsSource(rooms);
    grid->Measure({ViewWidth, ViewHeight});
    grid->Arrange({0, 0, ViewWidth, ViewHeight});
    return grid;
}

// The number of realised tiles, each checked to show the room at its index, as the unbound list holds it.
std::size_t CheckedTiles(GridView& grid, const Rooms& rooms) {
    std::size_t tiles = 0;
    for (std::size_t i = 0; i < rooms.Count(); ++i) {
        const auto container = std::dynamic_pointer_cast<ContentControl>(grid.ContainerFromIndex(static_cast<std::int32_t>(i)));
        if (!container) continue;
        ++tiles;
        const auto root = std::dynamic_pointer_cast<FrameworkElement>(container->ContentRoot());
        Check(container->Content() == box_value(rooms[i]), "tile content");
        Check(root && root->DataContext() == box_value(rooms[i]), "tile data context");
        Check(grid.IndexFromContainer(container) == static_cast<std::int32_t>(i), "tile index");
    }
    return tiles;
}

void TrimTo(Rooms& rooms, std::size_t count) {
    while (rooms.Count() > count) rooms.RemoveAt(rooms.Count() - 1);
}

// The timed step of both append benchmarks: one room added, the list cut back (untimed) every Batch rooms.
void AppendOneRoomEachStep(benchmark::State& state, Rooms& rooms, const std::string& room) {
    for (auto _ : state) {
        rooms.Add(room);
        if (rooms.Count() == RealisedAtTop * 2 + Batch) {
            state.PauseTiming();
            TrimTo(rooms, RealisedAtTop * 2);
            state.ResumeTiming();
        }
    }
    Check(rooms.Count() == RealisedAtTop * 2 + state.iterations() % Batch, "rooms appended");
}

void BM_GridAppendOneRoom300Realised(benchmark::State& state) {
    auto rooms = FirstRooms(RealisedAtTop * 2);
    auto grid = GridOver(rooms);
    Check(CheckedTiles(*grid, *rooms) == RealisedAtTop, "tiles realised before");
    const std::string room = Room(0);
    AppendOneRoomEachStep(state, *rooms, room);
    Check(CheckedTiles(*grid, *rooms) == RealisedAtTop, "tiles realised while appending");
    grid->UpdateLayout();
    Check(CheckedTiles(*grid, *rooms) == RealisedAtTop, "tiles realised after");
    state.counters["realised"] = static_cast<double>(RealisedAtTop);
}
BENCHMARK(BM_GridAppendOneRoom300Realised);

void BM_Reference_UnboundListAppendOneRoom(benchmark::State& state) {
    auto rooms = FirstRooms(RealisedAtTop * 2);
    const std::string room = Room(0);
    AppendOneRoomEachStep(state, *rooms, room);
    Check(rooms->Count() == RealisedAtTop * 2 || (*rooms)[rooms->Count() - 1] == room, "appended room");
}
BENCHMARK(BM_Reference_UnboundListAppendOneRoom);

// The list grows by up to this many rooms inserted at its start before it is cut back, so that moving the
// rooms after the insertion stays a small part of either figure.
constexpr std::size_t InsertedBeforeTrim = 100;

// Scrolled to row 40 of 70 with one viewport of cache on each side: tiles 300-599 are realised.
constexpr std::size_t ScrolledRooms = 700;

void BM_GridInsertAtTheStart300Realised(benchmark::State& state) {
    auto rooms = FirstRooms(ScrolledRooms);
    auto grid = GridOver(rooms);
    std::dynamic_pointer_cast<VirtualizingItemsPanel>(grid->ItemsPanelRoot())->CacheLength(2);
    grid->ScrollHost()->ChangeView(std::nullopt, 2000.0, std::nullopt, true);
    grid->UpdateLayout();
    Check(CheckedTiles(*grid, *rooms) == RealisedAtTop && grid->ContainerFromIndex(300) && !grid->ContainerFromIndex(299),
          "tiles realised");
    const std::string room = Room(0);
    for (auto _ : state) {
        rooms->Insert(0, room);
        if (rooms->Count() == ScrolledRooms + InsertedBeforeTrim) {
            // Taken from the start again, so that the realised tiles come back to their indexes and stay realised.
            state.PauseTiming();
            Check(CheckedTiles(*grid, *rooms) == RealisedAtTop, "tiles realised while inserting");
            while (rooms->Count() > ScrolledRooms) rooms->RemoveAt(0);
            state.ResumeTiming();
        }
    }
    Check(rooms->Count() == ScrolledRooms + state.iterations() % InsertedBeforeTrim, "rooms inserted");
    Check(CheckedTiles(*grid, *rooms) == RealisedAtTop, "tiles realised after");
    state.counters["realised"] = static_cast<double>(RealisedAtTop);
}
BENCHMARK(BM_GridInsertAtTheStart300Realised);

void BM_Reference_UnboundListInsertAtTheStart(benchmark::State& state) {
    auto rooms = FirstRooms(ScrolledRooms);
    const std::string room = Room(0);
    for (auto _ : state) {
        rooms->Insert(0, room);
        if (rooms->Count() == ScrolledRooms + InsertedBeforeTrim) {
            state.PauseTiming();
            while (rooms->Count() > ScrolledRooms) rooms->RemoveAt(0);
            state.ResumeTiming();
        }
    }
    Check(rooms->Count() == ScrolledRooms + state.iterations() % InsertedBeforeTrim, "rooms inserted");
    Check((*rooms)[0] == room, "inserted room");
}
BENCHMARK(BM_Reference_UnboundListInsertAtTheStart);

void BM_GridAppendBatch10000(benchmark::State& state) {
    auto rooms = FirstRooms(RealisedAtTop * 2);
    auto grid = GridOver(rooms);
    Check(CheckedTiles(*grid, *rooms) == RealisedAtTop, "tiles realised before");
    for (auto _ : state) {
        for (std::size_t i = 0; i < Batch; ++i) rooms->Add(Room(i));
        state.PauseTiming();
        Check(CheckedTiles(*grid, *rooms) == RealisedAtTop, "tiles realised while appending");
        grid->UpdateLayout();
        Check(rooms->Count() == RealisedAtTop * 2 + Batch, "batch appended");
        Check(CheckedTiles(*grid, *rooms) == RealisedAtTop, "tiles realised after the batch");
        TrimTo(*rooms, RealisedAtTop * 2);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridAppendBatch10000)->Unit(benchmark::kMillisecond);

void BM_Reference_UnboundListAppendBatch10000(benchmark::State& state) {
    auto rooms = FirstRooms(RealisedAtTop * 2);
    for (auto _ : state) {
        for (std::size_t i = 0; i < Batch; ++i) rooms->Add(Room(i));
        state.PauseTiming();
        Check(rooms->Count() == RealisedAtTop * 2 + Batch, "batch appended");
        TrimTo(*rooms, RealisedAtTop * 2);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Reference_UnboundListAppendBatch10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
