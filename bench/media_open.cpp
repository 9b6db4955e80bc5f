// Opening a room to playback started, against the local service double: our path (room page, manifest,
// libmpv player) beside the mpv command line playing the same stream in the same run. Both count to the
// same moment, mpv's "playback restart" after the first frames are decoded.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/common/Configuration.h"
#include "app/viewmodels/MainViewModel.h"
#include "platform/async/Dispatcher.h"
#include "platform/media/AdaptiveMediaSource.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerElement.h"
#include "platform/media/MediaSource.h"
#include "platform/media/StreamAddress.h"
#include "platform/net/NetworkSettings.h"
#include "servicedouble/LiveStream.h"
#include "servicedouble/RoomPage.h"
#include "servicedouble/Server.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace Platform::Media;
using Platform::Async::Dispatcher;

struct Setting {
    ServiceDouble::Server server;
    std::unique_ptr<Quillora::ViewModels::MainViewModel> viewModel;

    Setting() {
        server.Start();
        Quillora::Common::Configuration config;
        config.ServiceHost = std::string(ServiceDouble::HostName);
        config.CaFile = server.CaFilePath();
        config.ConnectTo = {server.HttpsConnectTo(), server.HttpConnectTo()};
        Quillora::Common::Configuration::SetCurrent(config);
        Dispatcher::UI().BindToCurrentThread();
        ServiceDouble::LiveStream::Instance();  // the segments are made before anything is timed
        viewModel = std::make_unique<Quillora::ViewModels::MainViewModel>();
        Dispatcher::UI().RunUntilIdle(std::chrono::seconds(30));  // its start-up loads are not part of a room's opening
    }

    const ServiceDouble::Room& Room(std::size_t i) const {
        const auto& rooms = server.Data().Rooms(ServiceDouble::Listing::Showbiz);
        return rooms[i % rooms.size()];
    }
};

Setting& Shared() {
    static Setting* setting = new Setting();  // lives for the run; mpv connections may outlast a benchmark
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
BENCHMARK(BM_OpenRoomToPlaybackStarted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(5)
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
BENCHMARK(BM_StreamAddressToPlaybackStarted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Runs mpv on the address until it reports that playback started; the seconds it took, process start included.
double MpvToPlaybackStarted(const std::string& address) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {"mpv", "--no-config", "--vo=null", "--ao=null", "--ytdl=no", "--terminal=yes",
                                     "--msg-level=all=no,cplayer=v", address};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "mpv", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot run mpv");
    }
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
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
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
        state.SetIterationTime(MpvToPlaybackStarted(
            Playback::Detail::ReachableAddress(address, Platform::Net::NetworkSettings::ConnectTo())));
    }
}
BENCHMARK(BM_MpvCommandLineToPlaybackStarted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
