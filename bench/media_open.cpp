// Opening a room to playback started, against the local service double: our path (room page, manifest,
// libmpv player) beside a bare in-process libmpv core opening the same stream and beside the mpv command line
// playing it, in the same run. All count to the same moment, mpv's "playback restart" after the first frames are
// decoded. The first opening in a process, which is also where our player loads libmpv, is timed in fresh
// processes: ours linked as the program is, the core's in this one, which links libmpv.
#include <fcntl.h>
#include <mpv/client.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/Mpv.h"
#include "bench/support/RoomOpening.h"
#include "platform/async/Dispatcher.h"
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
    auto source = Bench::ReadStreamSource(Platform::Net::Uri(address));
    auto player = std::make_shared<Playback::MediaPlayer>();
    player->AudioCategory(Playback::MediaPlayerAudioCategory::Media);
    element.SetMediaPlayer(player);
    element.MediaPlayer()->Source(std::move(source));
    const bool playing = Dispatcher::UI().RunUntil(
        [&] { return player->PlaybackSession().PlaybackState() == Playback::MediaPlaybackState::Playing; },
        std::chrono::seconds(30));
    if (!playing) throw std::runtime_error("playback did not start");
    return player;
}

// The reference: a bare libmpv core, made for the opening, on the address our player hands libmpv, until it
// reports that playback restarted. The seconds from making the core.
double CoreToPlaybackStarted(const std::string& address) {
    const auto start = Clock::now();
    mpv_handle* mpv = mpv_create();
    if (!mpv) throw std::runtime_error("libmpv did not start");
    for (const auto& [name, value] :
         {std::pair{"vo", "null"}, {"ao", "null"}, {"config", "no"}, {"ytdl", "no"}, {"idle", "yes"}}) {
        mpv_set_option_string(mpv, name, value);
    }
    if (mpv_initialize(mpv) < 0) {
        mpv_terminate_destroy(mpv);
        throw std::runtime_error("libmpv did not start");
    }
    const char* load[] = {"loadfile", address.c_str(), nullptr};
    mpv_command(mpv, load);
    bool started = false;
    bool ended = false;
    const auto deadline = start + std::chrono::seconds(30);
    while (!started && !ended && Clock::now() < deadline) {
        const mpv_event* event = mpv_wait_event(mpv, 1);
        started = event->event_id == MPV_EVENT_PLAYBACK_RESTART;
        ended = event->event_id == MPV_EVENT_END_FILE;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    mpv_terminate_destroy(mpv);
    if (!started) throw std::runtime_error("libmpv did not start playback");
    return seconds;
}

// A fresh process's first opening of the address, as that process timed it: ours (the start child) or the core's
// (this program as a child). It prints "opened <seconds>".
double FirstOpenInAProcess(std::vector<std::string> arguments) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const auto at = output.find("opened ");
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(arguments[0] + " did not open the stream: " + output.substr(0, 300));
    }
    return std::stod(output.substr(at + 7));
}

const char* self = nullptr;

// The start child of this build, or of another one named by QUILLORA_BENCH_START_CHILD (an older build's, to
// set its figures beside this one's against the same double).
std::string StartChild() {
    const char* other = std::getenv("QUILLORA_BENCH_START_CHILD");
    return other && *other ? other : QUILLORA_START_CHILD;
}

std::vector<std::string> OurFirstOpen(const std::string& address) {
    const auto& server = Shared().server;
    return {StartChild(),
            "--first-open",
            address,
            "--service-host=" + std::string(ServiceDouble::HostName),
            "--ca-file=" + server.CaFilePath(),
            "--connect-to=" + server.HttpsConnectTo() + "," + server.HttpConnectTo()};
}

std::vector<std::string> CoreFirstOpen(const std::string& address) {
    return {self, "--child-core-open", Bench::MpvAddress(Platform::Net::Uri(address))};
}

// Before timing: our player and the core both reach playback of the same stream, in this process and as a
// first opening in a fresh one.
bool CheckedOnce(benchmark::State& state) {
    static const std::string failure = []() -> std::string {
        try {
            auto& setting = Shared();
            const std::string address = ServiceDouble::StreamAddress(setting.Room(0));
            Playback::MediaPlayerElement element;
            Play(address, element);
            CoreToPlaybackStarted(Bench::MpvAddress(Platform::Net::Uri(address)));
            FirstOpenInAProcess(OurFirstOpen(address));
            FirstOpenInAProcess(CoreFirstOpen(address));
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }();
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    return failure.empty();
}

void BM_LibmpvCoreToPlaybackStarted(benchmark::State& state) {
    if (!CheckedOnce(state)) return;
    auto& setting = Shared();
    std::size_t room = 0;
    for (auto _ : state) {
        const Platform::Net::Uri address(ServiceDouble::StreamAddress(setting.Room(room++)));
        state.SetIterationTime(CoreToPlaybackStarted(Bench::MpvAddress(address)));
    }
}
BENCHMARK(BM_LibmpvCoreToPlaybackStarted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FirstOpenInAProcessStreamAddressToPlaybackStarted(benchmark::State& state) {
    if (!CheckedOnce(state)) return;
    auto& setting = Shared();
    std::size_t room = 0;
    for (auto _ : state) {
        state.SetIterationTime(FirstOpenInAProcess(OurFirstOpen(ServiceDouble::StreamAddress(setting.Room(room++)))));
    }
}
BENCHMARK(BM_FirstOpenInAProcessStreamAddressToPlaybackStarted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FirstOpenInAProcessLibmpvCoreToPlaybackStarted(benchmark::State& state) {
    if (!CheckedOnce(state)) return;
    auto& setting = Shared();
    std::size_t room = 0;
    for (auto _ : state) {
        state.SetIterationTime(FirstOpenInAProcess(CoreFirstOpen(ServiceDouble::StreamAddress(setting.Room(room++)))));
    }
}
BENCHMARK(BM_FirstOpenInAProcessLibmpvCoreToPlaybackStarted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_OpenRoomToPlaybackStarted(benchmark::State& state) {
    if (!CheckedOnce(state)) return;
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
    if (!CheckedOnce(state)) return;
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
    if (!CheckedOnce(state)) return;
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

int main(int argc, char** argv) {
    self = argv[0];
    if (argc == 3 && std::string(argv[1]) == "--child-core-open") {
        try {
            std::printf("opened %.6f\n", CoreToPlaybackStarted(argv[2]));
        } catch (const std::exception& e) {
            std::printf("failed %s\n", e.what());
            return EXIT_FAILURE;
        }
        std::fflush(stdout);
        std::_Exit(EXIT_SUCCESS);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);  // mpv connections and the double's threads may still be running
}
