// The program's start and a room's first opening, as fresh processes for bench_app_start and bench_media_open.
// It links what the quillora program links and nothing else, so its start-up loads what the program's does.
//   --window <options>: starts the program's way, in its window (offscreen), and prints "ready <room id>" once a
//     painted frame holds a realised room tile, naming that room;
//   --window-media-first <options>: the same after loading libmpv first, as a program that links it does;
//   --first-open <stream address> <options>: the player page's steps from the stream address (player, manifest,
//     source) in a process that has opened no room yet; prints "opened <seconds>" once it plays.
// Options are the program's own (--service-host, --ca-file, --connect-to).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QEvent>
#include <QObject>
#include <QWindow>

#include "app/App.h"
#include "app/MainPage.h"
#include "app/Program.h"
#include "app/common/Configuration.h"
#include "app/viewmodels/MainViewModel.h"
#include "platform/async/Dispatcher.h"
#include "platform/media/AdaptiveMediaSource.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaSource.h"
#include "platform/media/MpvLibrary.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/TransferEngine.h"
#include "platform/window/WindowBackend.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Window.h"
#include "platform/xaml/XamlReader.h"

namespace {

using Platform::Async::Dispatcher;

// The id of the first room whose tile is realised in the main page's grid, or empty.
std::string FirstRealisedRoom() {
    const auto frame = std::dynamic_pointer_cast<Platform::Xaml::Controls::Frame>(Platform::Xaml::Window::Current().Content());
    const auto page = frame ? frame->Content().try_as<Quillora::MainPage>() : nullptr;
    const auto grid = page ? page->FindName("DataListGridView").try_as<Platform::Xaml::Controls::GridView>() : nullptr;
    auto* vm = Quillora::App::ViewModel().get();
    if (!grid || !vm || vm->IsLoading()) return {};
    const auto& rooms = *vm->VeylItemList();
    for (std::size_t i = 0; i < rooms.Count(); ++i) {
        if (!grid->ContainerFromIndex(static_cast<std::int32_t>(i))) break;  // realised from the top down
        if (!rooms[i]->is_ads && rooms[i]->veyl_id) return *rooms[i]->veyl_id;
    }
    return {};
}

// Hands each paint of the window on, then looks at what that frame held: a frame is laid out before it is painted.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(Platform::Windowing::WindowBackend& backend) : _backend(backend) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != &_backend.Window() || (e->type() != QEvent::UpdateRequest && e->type() != QEvent::Expose)) return false;
        const auto painted = _backend.FramesPainted();
        static_cast<QObject*>(watched)->event(e);
        if (_backend.FramesPainted() == painted) return true;
        if (const auto room = FirstRealisedRoom(); !room.empty()) {
            std::printf("ready %s\n", room.c_str());
            std::fflush(stdout);
            std::_Exit(EXIT_SUCCESS);
        }
        return true;
    }

private:
    Platform::Windowing::WindowBackend& _backend;
};

int Window(int argc, char** argv, bool mediaFirst) {
    if (mediaFirst) Platform::Media::Playback::Detail::Mpv();
    Quillora::Common::Configuration::SetCurrent(Quillora::Common::Configuration::Load(argc, argv));
    Platform::Xaml::Markup::AppPackage::Folder(QUILLORA_APP_DIR);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto& ui = Dispatcher::UI();
    ui.BindToCurrentThread();
    Platform::Windowing::WindowBackend window(argc, argv);
    Platform::Net::TransferEngine::Instance();  // where the program starts it
    PaintWatch watch(window);
    window.Window().installEventFilter(&watch);
    ui.Post([] { Quillora::Program::Main({}); });
    window.Show();
    // The offscreen screen is 800 x 600; a first run on a desktop opens at this size.
    window.Window().resize(1280, 752);
    window.Exec();
    return EXIT_FAILURE;  // quit before a tile was painted
}

int FirstOpen(int argc, char** argv) {
    using namespace Platform::Media;
    if (argc < 2) return EXIT_FAILURE;
    const Platform::Net::Uri address(argv[1]);
    Quillora::Common::Configuration::SetCurrent(Quillora::Common::Configuration::Load(argc - 1, argv + 1));
    // A program that opens a room has long had its network library: loaded before the clock starts.
    Platform::Net::TransferEngine::Instance();
    (void)Platform::Net::Detail::Curl();
    auto& ui = Dispatcher::UI();
    ui.BindToCurrentThread();
    const auto start = std::chrono::steady_clock::now();
    // Made first, as the player page makes its player when it opens.
    auto player = std::make_shared<Playback::MediaPlayer>();
    auto created = Streaming::Adaptive::AdaptiveMediaSource::CreateFromUriAsync(address);
    if (!ui.RunUntil([&] { return created.IsCompleted(); }, std::chrono::seconds(30))) return EXIT_FAILURE;
    const auto result = created.Get();
    if (result->Status() != Streaming::Adaptive::AdaptiveMediaSourceCreationStatus::Success) return EXIT_FAILURE;
    std::string failure;
    player->MediaFailed(
        [&](Playback::MediaPlayer&, const Playback::MediaPlayerFailedEventArgs& e) { failure = e.ErrorMessage(); });
    player->Source(Core::MediaSource::CreateFromAdaptiveMediaSource(result->MediaSource()));
    const bool playing = ui.RunUntil(
        [&] { return !failure.empty() || player->PlaybackSession().PlaybackState() == Playback::MediaPlaybackState::Playing; },
        std::chrono::seconds(30));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!playing || !failure.empty()) {
        std::printf("failed %s\n", failure.c_str());
        std::fflush(stdout);
        std::_Exit(EXIT_FAILURE);
    }
    std::printf("opened %.6f\n", seconds);
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);  // the player's threads are left as they are
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--window" || mode == "--window-media-first") return Window(argc - 1, argv + 1, mode != "--window");
    if (mode == "--first-open") return FirstOpen(argc - 1, argv + 1);
    std::fprintf(stderr, "usage: %s --window|--window-media-first|--first-open <stream address> [program options]\n", argv[0]);
    return EXIT_FAILURE;
}
