// Against the local service double, each beside a reference in the same run:
// - cold start to the first frame painted with the first batch: the program's start in its window (offscreen,
//   a child linked as the program is) from spawn to the first painted frame that holds a realised room tile,
//   beside the curl command line posting the same first request; both with their peak resident memory;
// - cold start to the first batch of rooms realised in the main page's grid: a fresh process of the application
//   (headless, default window size) from spawn to its first realised tile, beside a fresh process of ours that
//   only posts the first catalogue request, and the curl command line posting the same request;
// - opening a room to playback started, through the application: a tap on a room of the main page's grid until
//   the player page's player plays, beside the mpv command line on the same room's stream.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/App.h"
#include "app/MainPage.h"
#include "app/Pages/PlayerPage.h"
#include "app/Program.h"
#include "app/common/AppServices.h"
#include "app/common/Configuration.h"
#include "app/common/Constants.h"
#include "bench/support/Median.h"
#include "platform/async/Dispatcher.h"
#include "platform/media/StreamAddress.h"
#include "platform/net/NetworkSettings.h"
#include "platform/net/TransferEngine.h"
#include "platform/services/Launcher.h"
#include "platform/services/SystemNavigationManager.h"
#include "platform/storage/ApplicationData.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Window.h"
#include "platform/xaml/XamlReader.h"
#include "servicedouble/RoomPage.h"
#include "servicedouble/Server.h"
#include "tests/support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using Platform::Async::Dispatcher;

const char* self = nullptr;

std::vector<std::string> ServiceArguments(const ServiceDouble::Server& server) {
    return {"--service-host=" + std::string(ServiceDouble::HostName), "--ca-file=" + server.CaFilePath(),
            "--connect-to=" + server.HttpsConnectTo() + "," + server.HttpConnectTo()};
}

struct Setting {
    ServiceDouble::Server server;
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("quillora-bench-start-" + std::to_string(::getpid()));
    Setting() { server.Start(); }
    ~Setting() {
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

struct Outcome {
    double seconds = 0;
    std::string output;
};

// Runs the program with its output on a pipe until it wrote `marker` (then ends it), or until it ended when the
// marker is empty.
Outcome Launch(std::vector<std::string> arguments, const std::string& marker, bool withErrors = false) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (withErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    auto environment = TestSupport::ChildEnvironment(
        {"QUILLORA_DATA_ROOT=" + TheSetting().data.string(), "QUILLORA_OPENER=/bin/true"}, {"QUILLORA_"});
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    std::string output;
    char buffer[4096];
    bool seen = false;
    while (!seen) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
        seen = !marker.empty() && output.find(marker) != std::string::npos;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!marker.empty() && !seen) throw std::runtime_error(arguments[0] + " ended before it was ready: " + output);
    if (marker.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) throw std::runtime_error(arguments[0] + " failed");
    return {seconds, output};
}

double Run(std::vector<std::string> arguments, const std::string& marker, bool withErrors = false) {
    return Launch(std::move(arguments), marker, withErrors).seconds;
}

std::vector<std::string> CurlFirstBatch(const std::string& output) {
    const auto& server = TheSetting().server;
    return {"curl",
            "-sS",
            "-o",
            output,
            "--cacert",
            server.CaFilePath(),
            "--connect-to",
            server.HttpsConnectTo(),
            "--data",
            "ignoreUids=&tabType=ALL",
            ServiceDouble::Server::BaseAddress() + std::string(ServiceDouble::ShowbizPath).substr(1)};
}

// The start child of this build, or of another one named by QUILLORA_BENCH_START_CHILD (an older build's, to
// set its figures beside this one's against the same double).
std::string StartChild() {
    const char* other = std::getenv("QUILLORA_BENCH_START_CHILD");
    return other && *other ? other : QUILLORA_START_CHILD;
}

std::vector<std::string> WindowChild(const char* mode = "--window") {
    auto arguments = ServiceArguments(TheSetting().server);
    arguments.insert(arguments.begin(), {StartChild(), mode});
    return arguments;
}

// Before timing: the window's and the headless start's first rooms are of the first batch that curl fetched,
// and the fetch child read as many bytes as curl.
bool WindowCheckedOnce(benchmark::State& state) {
    static const std::string failure = []() -> std::string {
        try {
            const auto reply = TheSetting().data / "curl-first-batch";
            std::filesystem::create_directories(reply.parent_path());
            Run(CurlFirstBatch(reply.string()), "");
            std::string body;
            if (FILE* f = std::fopen(reply.c_str(), "rb")) {
                char buffer[4096];
                for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) body.append(buffer, n);
                std::fclose(f);
            }
            // What each child reports after "ready ": the first room it shows, or the bytes it fetched.
            const auto reported = [](std::vector<std::string> arguments) {
                const auto output = Launch(std::move(arguments), "").output;
                const auto at = output.find("ready ");
                if (at == std::string::npos) throw std::runtime_error(arguments[0] + " reported nothing: " + output);
                return output.substr(at + 6, output.find('\n', at) - at - 6);
            };
            auto headless = ServiceArguments(TheSetting().server);
            headless.insert(headless.begin(), {self, "--child-start"});
            for (const auto& [who, room] :
                 {std::pair{"the window", reported(WindowChild())}, {"the headless start", reported(headless)}}) {
                if (room.empty() || body.find("\"" + room + "\"") == std::string::npos) {
                    return std::string(who) + " showed room \"" + room + "\", which curl's first batch does not hold";
                }
            }
            auto fetch = ServiceArguments(TheSetting().server);
            fetch.insert(fetch.begin(), {self, "--child-fetch"});
            if (const auto size = reported(fetch); size != std::to_string(body.size())) {
                return "the fetch child read " + size + " bytes, curl " + std::to_string(body.size());
            }
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }();
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    return failure.empty();
}

// The median peak resident memory of three untimed runs to their end, as GNU time reads it from the kernel. A
// process spawned straight from this one would count this one's memory too: exec keeps the peak of the address
// space it replaces, which a vfork-style spawn shares with its parent. Through time it is time's, a megabyte
// or two on either side.
void ReportPeak(benchmark::State& state, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"/usr/bin/time", "-f", "peak_kb=%M"});
    std::vector<double> peaks;
    for (int i = 0; i < 3; ++i) {
        const auto output = Launch(arguments, "", true).output;
        const auto at = output.rfind("peak_kb=");
        if (at == std::string::npos) {
            state.SkipWithError("GNU time reported no peak memory");
            return;
        }
        peaks.push_back(std::stod(output.substr(at + 8)) / 1024.0);
    }
    state.counters["peak_rss_MB"] = Bench::Median(peaks);
}

void BM_ColdStartInTheWindowToFirstBatchPainted(benchmark::State& state) {
    if (!WindowCheckedOnce(state)) return;
    for (auto _ : state) state.SetIterationTime(Run(WindowChild(), "ready "));
    ReportPeak(state, WindowChild());
}
BENCHMARK(BM_ColdStartInTheWindowToFirstBatchPainted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same start with the media engine loaded first, as when the program linked libmpv: what loading it at
// start-up costs in time and memory, beside the start without it.
void BM_ColdStartInTheWindowWithTheMediaEngineLoadedFirst(benchmark::State& state) {
    if (!WindowCheckedOnce(state)) return;
    for (auto _ : state) state.SetIterationTime(Run(WindowChild("--window-media-first"), "ready "));
    ReportPeak(state, WindowChild("--window-media-first"));
}
BENCHMARK(BM_ColdStartInTheWindowWithTheMediaEngineLoadedFirst)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ColdStartToFirstBatchRealised(benchmark::State& state) {
    if (!WindowCheckedOnce(state)) return;
    auto arguments = ServiceArguments(TheSetting().server);
    arguments.insert(arguments.begin(), {self, "--child-start"});
    for (auto _ : state) state.SetIterationTime(Run(arguments, "ready "));
}
BENCHMARK(BM_ColdStartToFirstBatchRealised)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ColdProcessFirstBatchFetchOnly(benchmark::State& state) {
    if (!WindowCheckedOnce(state)) return;
    auto arguments = ServiceArguments(TheSetting().server);
    arguments.insert(arguments.begin(), {self, "--child-fetch"});
    for (auto _ : state) state.SetIterationTime(Run(arguments, "ready "));
}
BENCHMARK(BM_ColdProcessFirstBatchFetchOnly)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The bare request, the floor of the cold starts above, with the peak memory of a process that makes it.
void BM_CurlCommandLineFirstBatch(benchmark::State& state) {
    if (!WindowCheckedOnce(state)) return;
    try {
        for (auto _ : state) state.SetIterationTime(Run(CurlFirstBatch("/dev/null"), ""));
        ReportPeak(state, CurlFirstBatch("/dev/null"));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_CurlCommandLineFirstBatch)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The window's start and curl's request in turn, run by run, so that both see the same moment of a shared
// machine: the time is the window's; "curl_ms" is curl's median and "ratio" the median of the runs' ratios.
void WindowBesideCurlRunByRun(benchmark::State& state) {
    std::vector<double> curl, ratios;
    try {
        for (auto _ : state) {
            const double reference = Run(CurlFirstBatch("/dev/null"), "");
            const double window = Run(WindowChild(), "ready ");
            curl.push_back(reference);
            ratios.push_back(window / reference);
            state.SetIterationTime(window);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["curl_ms"] = Bench::Median(curl) * 1000;
    state.counters["ratio"] = Bench::Median(ratios);
}

void BM_ColdStartInTheWindowBesideCurlRunByRun(benchmark::State& state) {
    if (!WindowCheckedOnce(state)) return;
    WindowBesideCurlRunByRun(state);
}
BENCHMARK(BM_ColdStartInTheWindowBesideCurlRunByRun)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The same against a far service: the first batch's reply is held back 150 ms, as a network and a busy server may
// take, for curl and the window alike. The window has finished its first frame long before the reply comes.
void BM_ColdStartInTheWindowBesideCurlWithTheReplyHeldBack(benchmark::State& state) {
    if (!WindowCheckedOnce(state)) return;
    auto& server = TheSetting().server;
    const std::string path(ServiceDouble::ShowbizPath);
    server.SetFault(path, {.delay = std::chrono::milliseconds(150)});
    WindowBesideCurlRunByRun(state);
    server.ClearFault(path);
}
BENCHMARK(BM_ColdStartInTheWindowBesideCurlWithTheReplyHeldBack)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One application in this process, for opening rooms again and again.
struct InProcessApp {
    InProcessApp() {
        auto& setting = TheSetting();
        Quillora::Common::Configuration config;
        config.ServiceHost = std::string(ServiceDouble::HostName);
        config.CaFile = setting.server.CaFilePath();
        config.ConnectTo = {setting.server.HttpsConnectTo(), setting.server.HttpConnectTo()};
        Quillora::Common::Configuration::SetCurrent(config);
        Platform::Storage::ApplicationData::SetDataRoot(setting.data / "in-process");
        Platform::System::Launcher::Opener("/bin/true");
        Platform::Xaml::Markup::AppPackage::Folder(QUILLORA_APP_DIR);
        Dispatcher::UI().BindToCurrentThread();
        Platform::Xaml::Window::Current().SetSize({1280, 720});
        Quillora::Program::Main({});
    }

    static std::shared_ptr<Platform::Xaml::Controls::Frame> RootFrame() {
        return std::dynamic_pointer_cast<Platform::Xaml::Controls::Frame>(Platform::Xaml::Window::Current().Content());
    }

    // The index of a realised room of the main page's grid that is not an advertisement slot.
    std::int32_t RealisedRoom(std::shared_ptr<Platform::Xaml::Controls::GridView>& grid) {
        const auto& vm = Quillora::App::ViewModel();
        std::int32_t index = -1;
        Dispatcher::UI().RunUntil(
            [&] {
                const auto page = RootFrame()->Content().try_as<Quillora::MainPage>();
                grid = page ? page->FindName("DataListGridView").try_as<Platform::Xaml::Controls::GridView>() : nullptr;
                if (!grid || vm->IsLoading()) return false;
                for (std::size_t i = 0; i < vm->VeylItemList()->Count(); ++i) {
                    if (!(*vm->VeylItemList())[i]->is_ads && grid->ContainerFromIndex(static_cast<std::int32_t>(i))) {
                        index = static_cast<std::int32_t>(i);
                        return true;
                    }
                }
                return false;
            },
            std::chrono::seconds(30));
        if (index < 0) throw std::runtime_error("no room was realised");
        return index;
    }
};

void BM_OpenRoomThroughThePlayerPageToPlaybackStarted(benchmark::State& state) {
    static InProcessApp app;
    for (auto _ : state) {
        std::shared_ptr<Platform::Xaml::Controls::GridView> grid;
        const auto index = app.RealisedRoom(grid);
        const auto container = std::dynamic_pointer_cast<Platform::Xaml::UIElement>(grid->ContainerFromIndex(index));
        const auto start = Clock::now();
        Platform::Xaml::Input::InputInjector::Tap(*container);
        const auto page = InProcessApp::RootFrame()->Content().try_as<Quillora::Pages::PlayerPage>();
        if (!page) throw std::runtime_error("the room did not open");
        const bool playing = Dispatcher::UI().RunUntil(
            [&] {
                return page->CurrentMediaPlayer()->PlaybackSession().PlaybackState() ==
                       Platform::Media::Playback::MediaPlaybackState::Playing;
            },
            std::chrono::seconds(30));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        Platform::UI::Core::SystemNavigationManager::GetForCurrentView().RaiseBackRequested();
        if (!playing) {
            state.SkipWithError("the stream did not start");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_OpenRoomThroughThePlayerPageToPlaybackStarted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_MpvCommandLineOnTheRoomsStream(benchmark::State& state) {
    const auto& rooms = TheSetting().server.Data().Rooms(ServiceDouble::Listing::Showbiz);
    std::size_t next = 0;
    const auto connectTo = std::vector<std::string>{TheSetting().server.HttpsConnectTo(), TheSetting().server.HttpConnectTo()};
    try {
        for (auto _ : state) {
            // The command line knows no connect-to map: it gets the address our player hands libmpv.
            const Platform::Net::Uri address(ServiceDouble::StreamAddress(rooms[next++ % rooms.size()]));
            const std::vector<std::string> arguments = {"mpv",
                                                        "--no-config",
                                                        "--vo=null",
                                                        "--ao=null",
                                                        "--ytdl=no",
                                                        "--terminal=yes",
                                                        "--msg-level=all=no,cplayer=v",
                                                        Platform::Media::Playback::Detail::ReachableAddress(address, connectTo)};
            state.SetIterationTime(Run(arguments, "playback restart complete", true));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_MpvCommandLineOnTheRoomsStream)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The child that starts the application and reports when the first room is realised in the grid.
int ChildStart(int argc, char** argv) {
    Quillora::Common::Configuration::SetCurrent(Quillora::Common::Configuration::Load(argc, argv));
    Platform::Net::TransferEngine::Instance();  // as the program does
    Platform::Xaml::Markup::AppPackage::Folder(QUILLORA_APP_DIR);
    auto& ui = Dispatcher::UI();
    ui.BindToCurrentThread();
    Platform::Xaml::Window::Current().SetSize({1280, 720});
    Quillora::Program::Main({});
    const auto frame = std::dynamic_pointer_cast<Platform::Xaml::Controls::Frame>(Platform::Xaml::Window::Current().Content());
    const auto page = frame ? frame->Content().try_as<Quillora::MainPage>() : nullptr;
    const auto grid = page ? page->FindName("DataListGridView").try_as<Platform::Xaml::Controls::GridView>() : nullptr;
    if (!grid || !ui.RunUntil([&] { return grid->ContainerFromIndex(0) != nullptr; }, std::chrono::seconds(30)))
        return EXIT_FAILURE;
    // The first realised room, for the check against curl's reply.
    const auto& rooms = *Quillora::App::ViewModel()->VeylItemList();
    std::string room;
    for (std::size_t i = 0; i < rooms.Count() && room.empty(); ++i) {
        if (!grid->ContainerFromIndex(static_cast<std::int32_t>(i))) break;
        if (!rooms[i]->is_ads && rooms[i]->veyl_id) room = *rooms[i]->veyl_id;
    }
    std::printf("ready %s\n", room.c_str());
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
}

// The floor: a process of ours that posts only the first catalogue request.
int ChildFetch(int argc, char** argv) {
    Quillora::Common::Configuration::SetCurrent(Quillora::Common::Configuration::Load(argc, argv));
    Platform::Net::TransferEngine::Instance();
    auto& ui = Dispatcher::UI();
    ui.BindToCurrentThread();
    auto reply =
        Quillora::Common::AppServices::PostStringAsync(Quillora::Common::Constants::Showbiz_API, "ignoreUids=&tabType=ALL");
    if (!ui.RunUntil([&] { return reply.IsCompleted(); }, std::chrono::seconds(30))) return EXIT_FAILURE;
    if (reply.Get().empty()) return EXIT_FAILURE;
    std::printf("ready %zu\n", reply.Get().size());
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace

int main(int argc, char** argv) {
    self = argv[0];
    if (argc > 1 && std::string(argv[1]) == "--child-start") return ChildStart(argc - 1, argv + 1);
    if (argc > 1 && std::string(argv[1]) == "--child-fetch") return ChildFetch(argc - 1, argv + 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);  // the double's threads may still be serving; statics stay as they are
}
