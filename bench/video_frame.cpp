// First video frame after opening the double's stream, drawn at 1280 x 720: our player with its software render
// path (core start, render thread, frame published and announced on the UI thread) beside a bare in-process
// libmpv core rendering the same stream the same way, and beside the mpv command line (process start and exit
// included) showing its first frame to a null output, all in the same run. Each starts from the stream address,
// with the manifest already read where our player needs it. On a shared machine run it with
// --benchmark_enable_random_interleaving=true, so that a busy spell does not fall on one side only.
#include <mpv/client.h>
#include <mpv/render.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/Mpv.h"
#include "bench/support/ServiceDouble.h"
#include "platform/async/Dispatcher.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaSource.h"
#include "servicedouble/RoomPage.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace Platform::Media;
using Platform::Async::Dispatcher;

constexpr int Width = 1280;
constexpr int Height = 720;

struct Setting : Bench::DoubleSetting {
    Setting() : DoubleSetting(Bench::Segments::MadeFirst) { Playback::SetMediaOutputs({.video = true, .audio = false}); }

    Platform::Net::Uri Address(std::size_t i) const { return Platform::Net::Uri(ServiceDouble::StreamAddress(Room(i))); }
    std::string Reachable(std::size_t i) const { return Bench::MpvAddress(Address(i)); }
};

Setting& Shared() {
    static Setting* setting = new Setting();  // lives for the run; mpv connections may outlast a benchmark
    return *setting;
}

// Ours: from setting the source to the first frame's notice on the UI thread. The frame found, for the check.
Playback::VideoFrame PlayerFirstFrame(const std::shared_ptr<Core::MediaSource>& source, double& seconds) {
    auto player = std::make_shared<Playback::MediaPlayer>();
    player->VideoOutputSize(Width, Height);
    bool raised = false;
    player->VideoFrameAvailable([&](Playback::MediaPlayer&) { raised = true; });
    const auto start = Clock::now();
    player->Source(source);
    if (!Dispatcher::UI().RunUntil([&] { return raised; }, std::chrono::seconds(30))) {
        throw std::runtime_error("the player drew no frame");
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return *player->CurrentVideoFrame();
}

// The reference: a bare core with a software render context, rendering on the calling thread.
std::vector<std::uint8_t> CoreFirstFrame(const std::string& address, double& seconds) {
    struct Wake {
        std::mutex mutex;
        std::condition_variable changed;
        bool update = false;
    } wake;
    const auto start = Clock::now();
    mpv_handle* mpv = mpv_create();
    for (const auto& [name, value] : {std::pair{"vo", "libmpv"}, {"ao", "null"}, {"config", "no"}, {"idle", "yes"}}) {
        mpv_set_option_string(mpv, name, value);
    }
    if (mpv_initialize(mpv) < 0) throw std::runtime_error("libmpv did not start");
    mpv_render_param create[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)}, {}};
    mpv_render_context* context = nullptr;
    if (mpv_render_context_create(&context, mpv, create) < 0) throw std::runtime_error("no render context");
    mpv_render_context_set_update_callback(
        context,
        [](void* data) {
            auto* w = static_cast<Wake*>(data);
            std::lock_guard lock(w->mutex);
            w->update = true;
            w->changed.notify_one();
        },
        &wake);
    const char* load[] = {"loadfile", address.c_str(), nullptr};
    mpv_command(mpv, load);

    const std::size_t stride = Width * 4;
    std::vector<std::uint8_t> pixels(stride * Height);
    int size[2] = {Width, Height};
    std::size_t strideBytes = stride;
    mpv_render_param render[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &strideBytes},
                                 {MPV_RENDER_PARAM_SW_POINTER, pixels.data()},
                                 {}};
    bool drawn = false;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!drawn && Clock::now() < deadline) {
        {
            std::unique_lock lock(wake.mutex);
            wake.changed.wait_until(lock, deadline, [&] { return wake.update; });
            wake.update = false;
        }
        if (mpv_render_context_update(context) & MPV_RENDER_UPDATE_FRAME) {
            drawn = mpv_render_context_render(context, render) >= 0;
        }
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    mpv_render_context_free(context);
    mpv_terminate_destroy(mpv);
    if (!drawn) throw std::runtime_error("libmpv drew no frame");
    return pixels;
}

// The command line until it has shown one frame and exited.
double CommandLineFirstFrame(const std::string& address) {
    const auto mpv = Bench::SpawnMpv({"--no-config", "--vo=null", "--ao=null", "--ytdl=no", "--frames=1", address});
    if (!mpv) throw std::runtime_error("cannot run mpv");
    int status = 0;
    waitpid(mpv->pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("mpv failed on the stream");
    return std::chrono::duration<double>(Clock::now() - mpv->start).count();
}

bool Lit(const std::uint8_t* pixels, std::size_t stride) {
    const std::uint8_t* centre = pixels + stride * (Height / 2) + (Width / 2) * 4;
    return centre[0] + centre[1] + centre[2] > 0;
}

// Before timing: both draw a whole, lit 1280 x 720 picture of the stream, ours opaque.
bool CheckedOnce(benchmark::State& state) {
    static const std::string failure = [] {
        auto& setting = Shared();
        double ignored = 0;
        const auto ours = PlayerFirstFrame(Bench::ReadStreamSource(setting.Address(0)), ignored);
        const auto theirs = CoreFirstFrame(setting.Reachable(0), ignored);
        if (ours.width != Width || ours.height != Height) return std::string("our frame has the wrong size");
        if (!Lit(ours.pixels->data(), static_cast<std::size_t>(ours.stride))) return std::string("our frame is black");
        if (!Lit(theirs.data(), Width * 4)) return std::string("the reference frame is black");
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                std::uint32_t word = 0;
                std::memcpy(&word, ours.pixels->data() + static_cast<std::size_t>(y) * ours.stride + x * 4, 4);
                if ((word >> 24) != 0xFF) {
                    return std::string("our frame is not opaque");
                }
            }
        }
        return std::string();
    }();
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    return failure.empty();
}

void BM_PlayerFirstVideoFrame(benchmark::State& state) {
    if (!CheckedOnce(state)) return;
    auto& setting = Shared();
    std::size_t room = 0;
    for (auto _ : state) {
        const auto source = Bench::ReadStreamSource(setting.Address(room++));
        double seconds = 0;
        PlayerFirstFrame(source, seconds);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_PlayerFirstVideoFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LibmpvCoreFirstVideoFrame(benchmark::State& state) {
    if (!CheckedOnce(state)) return;
    auto& setting = Shared();
    std::size_t room = 0;
    for (auto _ : state) {
        double seconds = 0;
        CoreFirstFrame(setting.Reachable(room++), seconds);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_LibmpvCoreFirstVideoFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_MpvCommandLineFirstVideoFrame(benchmark::State& state) {
    if (!CheckedOnce(state)) return;
    auto& setting = Shared();
    std::size_t room = 0;
    for (auto _ : state) state.SetIterationTime(CommandLineFirstFrame(setting.Reachable(room++)));
}
BENCHMARK(BM_MpvCommandLineFirstVideoFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
