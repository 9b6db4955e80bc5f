// The window backend offscreen against the local service double, each beside its floor in the same run:
// - a whole frame of the main page with its first batch (layout, header and tree painted into the backing image),
//   300 frames at 1x and at 2x, p50 and p99 in milliseconds; floor: clearing the same image and drawing one
//   window-sized picture into it, the least a frame can cost;
// - scrolling a 10,000-room grid by 24 units a frame, with layout and a whole paint per frame; same floor;
// - idling after the first batch: frames requested in one second while nothing moves (goal 0), beside the frames
//   one second of a running animation requests;
// - memory per realised tile: heap growth between a small and a large window over the tiles that it realised.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include <benchmark/benchmark.h>

#include "app/App.h"
#include "app/MainPage.h"
#include "app/Program.h"
#include "app/common/Configuration.h"
#include "app/viewmodels/MainViewModel.h"
#include "platform/async/Dispatcher.h"
#include "platform/composition/AnimationKit.h"
#include "platform/services/Launcher.h"
#include "platform/storage/ApplicationData.h"
#include "platform/window/WindowBackend.h"
#include "platform/xaml/ElementCompositionPreview.h"
#include "platform/xaml/ImageEx.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Window.h"
#include "platform/xaml/XamlReader.h"
#include "servicedouble/Server.h"

namespace {

using Clock = std::chrono::steady_clock;
using Platform::Async::Dispatcher;
using Platform::Windowing::WindowBackend;
using namespace Platform::Xaml::Controls;

// The whole application running in this process against the double. The members are destroyed in
// reverse order, so the backend goes before the server it talks to.
struct Setting {
    ServiceDouble::Server server;
    // The process id keeps runs that overlap in time out of each other's data.
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("quillora-bench-window-" + std::to_string(::getpid()));
    std::unique_ptr<WindowBackend> backend;

    // The order matters: server addresses, data root and dispatcher are set up before the backend
    // is made and the program's Main starts loading from them.
    Setting() {
        server.Start();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Qt keeps references to argc and argv for as long as its application object lives, so
        // they are static. The platform variable is set above because Qt reads it when that object
        // is created.
        static int argc = 1;
        static char name[] = "bench_window";
        static char* argv[] = {name, nullptr};
        Quillora::Common::Configuration config;
        // The application goes on using the service's host name; the connect-to entries send those
        // connections to the double's own ports.
        config.ServiceHost = std::string(ServiceDouble::HostName);
        config.CaFile = server.CaFilePath();
        config.ConnectTo = {server.HttpsConnectTo(), server.HttpConnectTo()};
        Quillora::Common::Configuration::SetCurrent(config);
        Platform::Storage::ApplicationData::SetDataRoot(data);
        // /bin/true exits at once with success, so a launch during a run opens nothing.
        Platform::System::Launcher::Opener("/bin/true");
        Platform::Xaml::Markup::AppPackage::Folder(QUILLORA_APP_DIR);
        Dispatcher::UI().BindToCurrentThread();
        Platform::Windowing::WindowOptions options;
        options.audio = false;
        options.stateFile = (data / "window-state").string();
        backend = std::make_unique<WindowBackend>(argc, argv, options);
        backend->Show();
        // The offscreen screen is 800 x 600: the first run's size is set here, past the clamp to the screen.
        backend->Window().resize(1280, 752);
        Quillora::Program::Main({});
        // Main has returned by now and no event loop is running, so loading moves on only while
        // Pump turns. Waiting here keeps start-up and the first load out of the benchmarks'
        // samples.
        if (!Pump([&] { return FirstBatchWithCovers(); }, std::chrono::seconds(30))) throw std::runtime_error("no first batch");
    }
    ~Setting() {
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }

    // Takes the place of an event loop: each round handles Qt events, then the dispatcher's
    // pending work, then sleeps 1 ms so as not to spin. The condition is tested first, so one that
    // already holds returns true without a round. A condition that is never true makes this a
    // plain wait of the given length, which the benchmarks use to let things settle.
    static bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            Dispatcher::UI().RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Looked up afresh on each call. It is null until the window shows a frame with the main page
    // in it; once the setting is constructed the first batch has been seen in this grid, which is
    // why the benchmarks use the result without a test.
    static std::shared_ptr<GridView> Grid() {
        const auto frame = std::dynamic_pointer_cast<Frame>(Platform::Xaml::Window::Current().Content());
        const auto page = frame ? frame->Content().try_as<Quillora::MainPage>() : nullptr;
        return page ? page->FindName("DataListGridView").try_as<GridView>() : nullptr;
    }

    // Looks at the first tile only: the view model has finished loading, the tile is realised, and
    // its cover has left the loading state. A cover that ended in another state than opened passes
    // too, so one bad picture does not hold up the start.
    bool FirstBatchWithCovers() {
        const auto grid = Grid();
        if (!grid || Quillora::App::ViewModel()->IsLoading() || !grid->ContainerFromIndex(0)) return false;
        const auto container = std::dynamic_pointer_cast<ContentControl>(grid->ContainerFromIndex(0));
        const auto tile =
            container ? std::dynamic_pointer_cast<Platform::Xaml::FrameworkElement>(container->ContentRoot()) : nullptr;
        const auto cover = tile ? tile->FindName("Cover").try_as<Platform::Toolkit::Uwp::UI::Controls::ImageEx>() : nullptr;
        return cover && cover->Picture() && cover->Picture()->State() != Platform::Imaging::PictureState::Loading;
    }
};

// Made on the first call and shared by the benchmarks, so what one of them changes, such as the
// list's length, the scroll position or the window size, is there for the next.
Setting& TheSetting() {
    static Setting setting;
    return setting;
}

// Works on its own copy, as sorting would disturb the caller's samples, and needs at least one.
// With 300 samples p50 is index 150 and p99 is index 300 * 99 / 100 = 297, so the two slowest
// frames lie above it.
void Percentiles(benchmark::State& state, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

constexpr int Frames = 300;

// Declared early because the benchmarks that use them come before their definitions.
std::size_t Realised(const GridView& grid);
std::size_t OpenedCovers(const GridView& grid);
std::size_t LoadingCovers(const GridView& grid);

void BM_MainPageFrame(benchmark::State& state) {
    auto& setting = TheSetting();
    // Most covers of the first screen have arrived, so the frame paints pictures, not placeholders.
    Setting::Pump([&] { return OpenedCovers(*Setting::Grid()) >= Realised(*Setting::Grid()) * 3 / 4; }, std::chrono::seconds(20));
    // The wait above gives up after 20 seconds and its result is not used; the covers counter
    // tells how many pictures the frames really painted. With 40 realised tiles it waits for 30
    // covers.
    const double ratio = static_cast<double>(state.range(0));
    std::vector<double> ms;
    // The single iteration spans all 300 frames, so the benchmark's own time is that of the whole
    // series; the cost of one frame is in the percentile counters.
    for (auto _ : state) {
        ms.clear();
        for (int i = 0; i < Frames; ++i) {
            const auto start = Clock::now();
            const QImage image = setting.backend->Grab(ratio);
            benchmark::DoNotOptimize(image.constBits());
            // The sample is taken before the image goes out of scope, so freeing it is not
            // counted.
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    // Counted after the loop, because these walk over every item of the grid.
    state.counters["tiles"] = static_cast<double>(Realised(*Setting::Grid()));
    state.counters["covers"] = static_cast<double>(OpenedCovers(*Setting::Grid()));
    state.counters["width"] = setting.backend->Window().width();
    Percentiles(state, ms);
}
BENCHMARK(BM_MainPageFrame)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor: the backing image cleared and one window-sized picture drawn into it.
void BM_FloorFrame(benchmark::State& state) {
    auto& setting = TheSetting();
    const double ratio = static_cast<double>(state.range(0));
    const QSize size(setting.backend->Window().width(), setting.backend->Window().height());
    // Allocated in device pixels but given the same ratio as the target, so it covers the window
    // exactly and is drawn without scaling. At ratio 2 a window of 1280 x 752 units gives 2560 x
    // 1504 pixels, four times as many as at ratio 1.
    QImage picture(size * ratio, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.setDevicePixelRatio(ratio);
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        for (int i = 0; i < Frames; ++i) {
            const auto start = Clock::now();
            // A new target for every frame, so its allocation is part of the floor.
            QImage image(size * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            QPainter painter(&image);
            painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::black);
            painter.drawImage(QPointF(0, 0), picture);
            // Ended by hand so that all painting is finished before the sample is taken, not later
            // in the destructor.
            painter.end();
            benchmark::DoNotOptimize(image.constBits());
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    Percentiles(state, ms);
}
BENCHMARK(BM_FloorFrame)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first batch repeated until the grid holds 10,000 rooms.
void FillTo10000Rooms() {
    const auto list = Quillora::App::ViewModel()->VeylItemList();
    const std::size_t have = list->Count();
    // Repeats only the rooms present at the start: with 60 of them, index 60 takes room 0 and
    // index 61 room 1. The list must not be empty, as the remainder divides by its length. A list
    // that already holds 10,000 is left alone, so a second call costs nothing.
    for (std::size_t i = have; i < 10000; ++i) list->Add((*list)[i % have]);
}

void BM_Scroll10000RoomGrid(benchmark::State& state) {
    auto& setting = TheSetting();
    const auto grid = Setting::Grid();
    FillTo10000Rooms();
    const double ratio = static_cast<double>(state.range(0));
    const auto viewer = grid->ScrollHost();
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        // Back to the top, without animation, and one frame drawn outside the samples, so that the
        // first sample is a single step and not the jump.
        viewer->ChangeView(std::nullopt, 0.0, std::nullopt, true);
        setting.backend->Grab(ratio);
        for (int i = 0; i < Frames; ++i) {
            const auto start = Clock::now();
            // Steps from the offset actually reached. 300 steps of 24 units come to 7,200 if each
            // takes full effect, which the offset counter shows.
            viewer->ChangeView(std::nullopt, viewer->VerticalOffset() + 24, std::nullopt, true);
            const QImage image = setting.backend->Grab(ratio);
            benchmark::DoNotOptimize(image.constBits());
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    state.counters["items"] = static_cast<double>(Quillora::App::ViewModel()->VeylItemList()->Count());
    state.counters["offset"] = viewer->VerticalOffset();
    // Leaves the first tile realised again for the benchmarks that follow.
    viewer->ChangeView(std::nullopt, 0.0, std::nullopt, true);
    Percentiles(state, ms);
}
BENCHMARK(BM_Scroll10000RoomGrid)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The difference of the backend's running count over the span. Events have to be pumped meanwhile,
// or nothing that wants a frame would get the chance to request one.
double FramesRequestedOver(std::chrono::milliseconds span) {
    auto& setting = TheSetting();
    const auto before = setting.backend->FramesRequested();
    Setting::Pump([] { return false; }, span);
    return static_cast<double>(setting.backend->FramesRequested() - before);
}

void BM_IdleFramesPerSecond(benchmark::State& state) {
    // Called for its effect: it starts the application if no earlier benchmark has.
    TheSetting();
    // Nothing moves once every realised cover has arrived and what the last benchmark left has settled.
    Setting::Pump([] { return LoadingCovers(*Setting::Grid()) == 0; }, std::chrono::seconds(20));
    Setting::Pump([] { return false; }, std::chrono::milliseconds(500));
    for (auto _ : state) state.counters["frames_requested"] = FramesRequestedOver(std::chrono::seconds(1));
}
BENCHMARK(BM_IdleFramesPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reference: one second with an animation running requests about one frame per display frame.
void BM_AnimatingFramesPerSecond(benchmark::State& state) {
    const auto grid = Setting::Grid();
    const auto tile = std::dynamic_pointer_cast<ContentControl>(grid->ContainerFromIndex(0))->ContentRoot();
    const auto visual = Platform::Xaml::Hosting::ElementCompositionPreview::GetElementVisual(tile);
    for (auto _ : state) {
        // The fade lasts as long as the count, so the animation runs through the whole second; its
        // result is held until the count is done.
        auto fade = Platform::Composition::FadeAsync(visual, 0.5f, std::chrono::milliseconds(1000));
        state.counters["frames_requested"] = FramesRequestedOver(std::chrono::seconds(1));
    }
    // The tile belongs to the shared setting, so its opacity is put back.
    visual->Opacity(1.0f);
}
BENCHMARK(BM_AnimatingFramesPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

std::size_t Realised(const GridView& grid) {
    std::size_t n = 0;
    // Asks for the container of every index, since a virtualised grid has one only for the tiles
    // it has realised. On the filled list that is 10,000 lookups, so it stays out of the timed
    // frames.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(grid.ItemCount()); ++i) n += grid.ContainerFromIndex(i) != nullptr;
    return n;
}

// A tile that is not realised, or whose cover has no picture yet, counts under no state, so opened
// and loading covers need not add up to the realised tiles.
std::size_t CoversIn(const GridView& grid, Platform::Imaging::PictureState state) {
    std::size_t n = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(grid.ItemCount()); ++i) {
        const auto container = std::dynamic_pointer_cast<ContentControl>(grid.ContainerFromIndex(i));
        const auto tile =
            container ? std::dynamic_pointer_cast<Platform::Xaml::FrameworkElement>(container->ContentRoot()) : nullptr;
        const auto cover = tile ? tile->FindName("Cover").try_as<Platform::Toolkit::Uwp::UI::Controls::ImageEx>() : nullptr;
        n += cover && cover->Picture() && cover->Picture()->State() == state;
    }
    return n;
}

std::size_t OpenedCovers(const GridView& grid) { return CoversIn(grid, Platform::Imaging::PictureState::Opened); }
std::size_t LoadingCovers(const GridView& grid) { return CoversIn(grid, Platform::Imaging::PictureState::Loading); }

void BM_MemoryPerRealisedTile(benchmark::State& state) {
    auto& setting = TheSetting();
    const auto grid = Setting::Grid();
    FillTo10000Rooms();  // so that a large window realises more tiles than the first batch holds
    for (auto _ : state) {
        setting.backend->Window().resize(800, 500);
        setting.backend->Grab();
        // Gives work started by the new size, such as covers arriving, time to finish before the
        // heap is read.
        Setting::Pump([] { return false; }, std::chrono::milliseconds(300));
        const std::size_t smallTiles = Realised(*grid);
        // Bytes in use in malloc's arenas; blocks that malloc maps on their own are counted in
        // another field and are not part of this.
        const auto smallBytes = mallinfo2().uordblks;
        setting.backend->Window().resize(2560, 1440);
        setting.backend->Grab();
        Setting::Pump([] { return false; }, std::chrono::milliseconds(300));
        const std::size_t largeTiles = Realised(*grid);
        const auto largeBytes = mallinfo2().uordblks;
        state.counters["tiles_small"] = static_cast<double>(smallTiles);
        state.counters["tiles_large"] = static_cast<double>(largeTiles);
        // Everything that grew with the window is shared out over the added tiles: 2,400,000 bytes
        // more between 40 and 160 tiles would be 20,000 per tile. If the large window realised no
        // more tiles, the result is 0 and nothing is divided.
        state.counters["bytes_per_tile"] =
            largeTiles > smallTiles ? static_cast<double>(largeBytes - smallBytes) / static_cast<double>(largeTiles - smallTiles)
                                    : 0;
    }
    // Back to the size the setting starts with.
    setting.backend->Window().resize(1280, 752);
}
BENCHMARK(BM_MemoryPerRealisedTile)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    // Leaves without running static destructors, so the shared application, its window and the
    // server are not taken down at exit. _Exit need not flush the standard streams either, hence
    // the flush before it.
    std::_Exit(0);
}
