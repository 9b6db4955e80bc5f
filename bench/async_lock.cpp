// Taking and releasing AsyncLock, uncontended and with 8 threads contending, beside std::mutex and beside a
// lock that, like AsyncLock, hands itself over to its waiters strictly in the order they came, in the same run.
// Before anything is timed each lock is checked: the counter it guards reaches the expected total, and the two
// in-order locks let their waiters in first come, first served.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "utility/data/AsyncLock.h"

namespace {

using Halvo::Utils::Data::AsyncLock;

constexpr int CheckThreads = 8;
constexpr long CheckRounds = 2000;

// A blocking lock with a queue of waiters: a release hands the lock to the first waiter, which wakes owning it.
class HandOverLock {
public:
    void lock() {
        Waiter self;
        {
            std::lock_guard guard(_state);
            if (!_held) {
                _held = true;
                return;
            }
            _waiters.push_back(&self);
        }
        self.granted.acquire();
    }
    void unlock() {
        Waiter* next = nullptr;
        {
            std::lock_guard guard(_state);
            if (_waiters.empty()) {
                _held = false;
                return;
            }
            next = _waiters.front();
            _waiters.pop_front();
        }
        next->granted.release();
    }
    std::size_t Waiting() {
        std::lock_guard guard(_state);
        return _waiters.size();
    }

private:
    struct Waiter {
        std::binary_semaphore granted{0};
    };
    std::mutex _state;
    bool _held = false;
    std::deque<Waiter*> _waiters;
};

// Shared by the threads of one benchmark; a contended take blocks its thread until it is granted.
AsyncLock g_lock;
std::mutex g_mutex;
HandOverLock g_handOver;
long g_counter = 0;

template <class Take>
bool CountsEveryEntry(Take take) {
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < CheckThreads; ++t) {
        threads.emplace_back([&] {
            for (long i = 0; i < CheckRounds; ++i) take([&] { ++counter; });
        });
    }
    for (auto& thread : threads) thread.join();
    return counter == CheckThreads * CheckRounds;
}

void AsyncLockTake(auto&& work) {
    const AsyncLock::Releaser releaser = g_lock.LockAsync().Get();
    work();
    releaser.Dispose();
}

// While the lock is held, eight takes queue up; each release must grant exactly the next one in line.
bool AsyncLockServesInOrder() {
    const auto held = g_lock.LockAsync().Get();
    std::vector<Platform::Async::Task<AsyncLock::Releaser>> queued;
    for (int i = 0; i < CheckThreads; ++i) queued.push_back(g_lock.LockAsync());
    auto release = held;
    for (std::size_t i = 0; i < queued.size(); ++i) {
        if (queued[i].IsCompleted()) return false;
        release.Dispose();
        if (!queued[i].IsCompleted() || (i + 1 < queued.size() && queued[i + 1].IsCompleted())) return false;
        release = queued[i].Get();
    }
    release.Dispose();
    const auto free = g_lock.LockAsync();
    if (!free.IsCompleted()) return false;
    free.Get().Dispose();
    return true;
}

// Threads queue up one by one behind the held lock; they must get in in the order they queued.
bool HandOverServesInOrder() {
    g_handOver.lock();
    std::vector<int> entered;
    std::vector<std::thread> threads;
    bool queuedInTime = true;
    for (int i = 0; i < CheckThreads && queuedInTime; ++i) {
        threads.emplace_back([i, &entered] {
            std::lock_guard guard(g_handOver);
            entered.push_back(i);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (g_handOver.Waiting() != static_cast<std::size_t>(i + 1)) {
            if (std::chrono::steady_clock::now() > deadline) {
                queuedInTime = false;
                break;
            }
            std::this_thread::yield();
        }
    }
    g_handOver.unlock();
    for (auto& thread : threads) thread.join();
    if (!queuedInTime) return false;
    for (int i = 0; i < CheckThreads; ++i) {
        if (entered[static_cast<std::size_t>(i)] != i) return false;
    }
    return true;
}

// Run by the first thread before the timed loop; every thread waits at the loop's start until it is done.
bool Checked(benchmark::State& state, bool ok) {
    if (state.thread_index() == 0) g_counter = 0;
    if (!ok) state.SkipWithError("the lock let two in at once or served its waiters out of order");
    return ok;
}

void CheckTotal(benchmark::State& state) {
    // After the loop every thread has passed the end barrier, so all increments are in.
    if (state.thread_index() == 0 && g_counter != state.iterations() * state.threads()) {
        state.SkipWithError("the counter missed increments");
    }
}

void BM_AsyncLock(benchmark::State& state) {
    static const bool ok = CountsEveryEntry([](auto work) { AsyncLockTake(work); }) && AsyncLockServesInOrder();
    if (!Checked(state, ok)) return;
    for (auto _ : state) AsyncLockTake([] { ++g_counter; });
    CheckTotal(state);
}
BENCHMARK(BM_AsyncLock)->Threads(1)->Threads(8)->UseRealTime();

void BM_Reference_HandOverLock(benchmark::State& state) {
    static const bool ok = CountsEveryEntry([](auto work) {
                               std::lock_guard guard(g_handOver);
                               work();
                           }) &&
                           HandOverServesInOrder();
    if (!Checked(state, ok)) return;
    for (auto _ : state) {
        std::lock_guard guard(g_handOver);
        ++g_counter;
    }
    CheckTotal(state);
}
BENCHMARK(BM_Reference_HandOverLock)->Threads(1)->Threads(8)->UseRealTime();

void BM_StdMutex(benchmark::State& state) {
    static const bool ok = CountsEveryEntry([](auto work) {
        std::lock_guard guard(g_mutex);
        work();
    });
    if (!Checked(state, ok)) return;
    for (auto _ : state) {
        std::lock_guard guard(g_mutex);
        ++g_counter;
    }
    CheckTotal(state);
}
BENCHMARK(BM_StdMutex)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
