// Opening a room to playback started, against the local service double: our path (room page, manifest,
// libmpv player) beside the mpv command line playing the same stream in the same run. Both count to the
// same moment, mpv's "playback restart" after the first frames are decoded.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/Mpv.h"
#include "bench/support/RoomOpening.h"
#include "platform/async/Dispatcher.h"
#include "platform/media/AdaptiveMediaSource.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerElement.h"
#include "platform/media/MediaSource.h"
#include "servicedouble/RoomPage.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace Platform::Media;
using Platform::Async::Dispatcher;
using Setting = Bench::ViewModelSetting;

Setting& Shared() {
    // Lives for the run; mpv connections may outlast a benchmark.
    static Setting* setting = new Setting(Bench::Segments::MadeFirst);
    return *setting;
}

template <class T>
T Wait(const Platform::Async::Task<T>& task) {
    if (!Dispatcher::UI().RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(30))) {
        throw std::runtime_error("time-out");
    }
    return task.Get();
}

// The player page's steps from a stream address: adaptive source, player attached to the element, source set.
std::shared_ptr<Playback::MediaPlayer> Play(const std::string& address, Playback::MediaPlayerElement& element) {
    const auto result = Wait(Streaming::Adaptive::AdaptiveMediaSource::CreateFromUriAsync(Platform::Net::Uri(address)));
    if (result->Status() != Streaming::Adaptive::AdaptiveMediaSourceCreationStatus::Success) {
        throw std::runtime_error("the stream's manifest could not be read");
    }
    auto player = std::make_shared<Playback::MediaPlayer>();
    player->AudioCategory(Playback::MediaPlayerAudioCategory::Media);
    element.SetMediaPlayer(player);
    element.MediaPlayer()->Source(Core::MediaSource::CreateFromAdaptiveMediaSource(result->MediaSource()));
    const bool playing = Dispatcher::UI().RunUntil(
        [&] { return player->PlaybackSession().PlaybackState() == Playback::MediaPlaybackState::Playing; },
        std::chrono::seconds(30));
    if (!playing) throw std::runtime_error("playback did not start");
    return player;
}

void BM_OpenRoomToPlaybackStarted(benchmark::State& state) {
    auto& setting = Shared();
    std::size_t room = 0;
    for (auto _ : state) {
        const auto id = setting.Room(room++).veyl_id;
        Playback::MediaPlayerElement element;
        const auto start = Clock::now();
        const auto item = Wait(setting.viewModel->GetLink(id));
        if (!item->videoSrc || item->videoSrc->empty()) {
            state.SkipWithError("the room page named no stream");
            break;
        }
        auto player = Play(*item->videoSrc, element);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        element.Source(nullptr);
        player.reset();
        element.SetMediaPlayer(nullptr);
    }
}
BENCHMARK(BM_OpenRoomToPlaybackStarted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Our part without the room page: from the stream address, as the command line below starts.
void BM_StreamAddressToPlaybackStarted(benchmark::State& state) {
    auto& setting = Shared();
    std::size_t room = 0;
    for (auto _ : state) {
        const std::string address = ServiceDouble::StreamAddress(setting.Room(room++));
        Playback::MediaPlayerElement element;
        const auto start = Clock::now();
        auto player = Play(address, element);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        player.reset();
    }
}
BENCHMARK(BM_StreamAddressToPlaybackStarted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Runs mpv on the address until it reports that playback started; the seconds it took, process start included.
double MpvToPlaybackStarted(const std::string& address) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe");
    const auto mpv = Bench::SpawnMpv(
        {"--no-config", "--vo=null", "--ao=null", "--ytdl=no", "--terminal=yes", "--msg-level=all=no,cplayer=v", address}, fds[1],
        fds[0]);
    close(fds[1]);
    if (!mpv) {
        close(fds[0]);
        throw std::runtime_error("cannot run mpv");
    }
    const auto start = mpv->start;
    std::string output;
    double seconds = -1;
    const auto deadline = start + std::chrono::seconds(30);
    while (seconds < 0 && Clock::now() < deadline) {
        pollfd poll{fds[0], POLLIN, 0};
        if (::poll(&poll, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
        if (output.find("playback restart complete") != std::string::npos) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    kill(mpv->pid, SIGTERM);
    int status = 0;
    waitpid(mpv->pid, &status, 0);
    close(fds[0]);
    if (seconds < 0) throw std::runtime_error("mpv did not start playback: " + output.substr(0, 300));
    return seconds;
}

void BM_MpvCommandLineToPlaybackStarted(benchmark::State& state) {
    auto& setting = Shared();
    std::size_t room = 0;
    for (auto _ : state) {
        // The command line knows no connect-to map, so it gets the address our player hands libmpv.
        const Platform::Net::Uri address(ServiceDouble::StreamAddress(setting.Room(room++)));
        state.SetIterationTime(MpvToPlaybackStarted(Bench::MpvAddress(address)));
    }
}
BENCHMARK(BM_MpvCommandLineToPlaybackStarted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
