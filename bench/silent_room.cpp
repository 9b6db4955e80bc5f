// Opening a room whose page comes from a peer that accepts the connection and never answers, with the
// transfer layer's default bounds, beside opening a room whose page arrives, in the same run. Both end in
// what the player page gets: the empty record for the silent peer, the stream address otherwise.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/RoomOpening.h"
#include "platform/async/Dispatcher.h"
#include "servicedouble/RoomPage.h"

namespace {

using Clock = std::chrono::steady_clock;
using Platform::Async::Dispatcher;
using Setting = Bench::ViewModelSetting;

Setting& Shared() {
    // Lives for the run: a held request may outlast a benchmark.
    static Setting* setting = new Setting(Bench::Segments::NotNeeded);
    return *setting;
}

std::shared_ptr<Quillora::ViewModels::PlayerItem> Open(Setting& setting, const std::string& id) {
    auto task = setting.viewModel->GetLink(id);
    // Far past any bound the transfer layer sets: a hang shows as an error, not as a figure.
    if (!Dispatcher::UI().RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(300))) {
        throw std::runtime_error("the room did not open or fail within 300 s");
    }
    return task.Get();
}

void BM_OpenRoomAgainstASilentPeer(benchmark::State& state) {
    auto& setting = Shared();
    std::size_t room = 0;
    for (auto _ : state) {
        const auto id = *setting.Room(room++).veyl_id;
        setting.server.SetFault("/" + id, ServiceDouble::Fault{.delay = std::chrono::seconds(600)});
        const auto start = Clock::now();
        const auto item = Open(setting, id);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        setting.server.ClearFault("/" + id);
        if (item->videoSrc) {
            state.SkipWithError("a silent peer gave a stream address");
            break;
        }
    }
}
BENCHMARK(BM_OpenRoomAgainstASilentPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_OpenRoomAgainstTheService(benchmark::State& state) {
    auto& setting = Shared();
    std::size_t room = 0;
    for (auto _ : state) {
        const auto& chosen = setting.Room(room++);
        const auto start = Clock::now();
        const auto item = Open(setting, *chosen.veyl_id);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (item->videoSrc != ServiceDouble::StreamAddress(chosen)) {
            state.SkipWithError("the room page gave another stream address");
            break;
        }
    }
}
BENCHMARK(BM_OpenRoomAgainstTheService)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
