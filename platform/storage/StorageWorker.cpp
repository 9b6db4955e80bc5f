/*
 * Runs posted jobs on a small pool of threads that take them from one shared list. A SerialQueue
 * keeps its own list and puts at most one draining job on the pool at a time, which gives order
 * without a thread per queue.
 */
#include "platform/storage/StorageWorker.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <thread>
#include <vector>

namespace Platform::Storage::Detail {

namespace {

class Pool {
public:
    Pool() {
        // hardware_concurrency may return 0 when unknown; the clamp then gives 2 threads, and 16
        // cores give 8.
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
        for (unsigned i = 0; i < count; ++i) std::thread([this] { Loop(); }).detach();
    }

    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(work));
        }
        _ready.notify_one();
    }

private:
    void Loop() {
        pthread_setname_np(pthread_self(), "storage");
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(_mutex);
                _ready.wait(lock, [this] { return !_jobs.empty(); });
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            // Runs with the lock released, so jobs can post more work. An exception leaving a job
            // would end the process; RunAsync's jobs catch theirs in Complete.
            job();
        }
    }

    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<std::function<void()>> _jobs;
};

// Lives as long as the process: its threads may still be finishing work while statics are destroyed.
Pool& ThePool() {
    static Pool* pool = new Pool();
    return *pool;
}

}  // namespace

void PostToPool(std::function<void()> work) { ThePool().Post(std::move(work)); }

SerialQueue::SerialQueue() : _state(std::make_shared<State>()) {}

void SerialQueue::Post(std::function<void()> work) {
    bool start = false;
    {
        std::lock_guard lock(_state->mutex);
        _state->jobs.push_back(std::move(work));
        start = !_state->running;
        _state->running = true;
    }
    // The captured state keeps the pending jobs alive after the SerialQueue is destroyed.
    if (start) PostToPool([state = _state] { Drain(state); });
}

void SerialQueue::Drain(const std::shared_ptr<State>& state) {
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(state->mutex);
            // Finding the list empty and clearing running happen under one lock; otherwise a job
            // posted in between would wait with no drain to run it.
            if (state->jobs.empty()) {
                state->running = false;
                return;
            }
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
        }
        job();
    }
}

}  // namespace Platform::Storage::Detail
