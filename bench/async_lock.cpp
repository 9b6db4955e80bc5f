// Taking and releasing AsyncLock, uncontended and with 8 threads contending, beside std::mutex in the same run.
#include <benchmark/benchmark.h>

#include <mutex>

#include "utility/data/AsyncLock.h"

namespace {

using Halvo::Utils::Data::AsyncLock;

// Shared by the threads of one benchmark; a contended take blocks its thread until it is granted.
AsyncLock g_lock;
std::mutex g_mutex;
long g_counter = 0;

void BM_AsyncLock(benchmark::State& state) {
    for (auto _ : state) {
        AsyncLock::Releaser releaser = g_lock.LockAsync().Get();
        ++g_counter;
        releaser.Dispose();
    }
    benchmark::DoNotOptimize(g_counter);
}
BENCHMARK(BM_AsyncLock)->Threads(1)->Threads(8)->UseRealTime();

void BM_StdMutex(benchmark::State& state) {
    for (auto _ : state) {
        std::lock_guard guard(g_mutex);
        ++g_counter;
    }
    benchmark::DoNotOptimize(g_counter);
}
BENCHMARK(BM_StdMutex)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
