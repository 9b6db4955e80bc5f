/*
 * Keeps callbacks in a heap ordered by due time and runs them one after another on a single
 * detached thread, which the first Schedule starts. Schedule pushes an entry under the mutex and
 * signals; Run sleeps until the earliest entry is due.
 */
#include "platform/async/Timer.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace Platform::Async {

namespace {

class TimerThread {
public:
    TimerThread() : _thread([this] { Run(); }) { _thread.detach(); }

    void Schedule(std::chrono::steady_clock::time_point due, std::function<void()> callback) {
        {
            std::lock_guard lock(_mutex);
            _entries.push(Entry{due, _sequence++, std::move(callback)});
        }
        _changed.notify_one();
    }

private:
    struct Entry {
        std::chrono::steady_clock::time_point due;
        unsigned long long sequence;  // keeps equal due times in the order they were scheduled
        std::function<void()> callback;
        bool operator>(const Entry& other) const { return due != other.due ? due > other.due : sequence > other.sequence; }
    };

    void Run() {
        pthread_setname_np(pthread_self(), "timer");
        std::unique_lock lock(_mutex);
        for (;;) {
            if (_entries.empty()) {
                _changed.wait(lock);
                continue;
            }
            auto due = _entries.top().due;
            if (std::chrono::steady_clock::now() < due) {
                // A new entry also ends this sleep, and the top is read again: one due in 100 ms
                // is not held up by one due in 500 ms.
                _changed.wait_until(lock, due);
                continue;
            }
            // top() gives only const access. Moving the callback out leaves the heap order intact,
            // since the comparison reads just due and sequence.
            auto callback = std::move(const_cast<Entry&>(_entries.top()).callback);
            _entries.pop();
            // Released during the call so that the callback, or another thread, can schedule more.
            lock.unlock();
            callback();
            lock.lock();
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> _entries;
    unsigned long long _sequence = 0;
    // Declared last because members are initialised in this order: the mutex, condition and queue
    // must exist before the thread uses them.
    std::thread _thread;
};

TimerThread& Instance() {
    static auto* timer = new TimerThread();  // lives for the whole process, like its detached thread
    return *timer;
}

}  // namespace

void Timer::Schedule(std::chrono::steady_clock::time_point due, std::function<void()> callback) {
    Instance().Schedule(due, std::move(callback));
}

}  // namespace Platform::Async
