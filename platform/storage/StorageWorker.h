#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "platform/async/Task.h"

// Blocking file work runs on a small pool of threads of its own, never on the UI thread; its tasks complete
// there, and an awaiting coroutine goes back to the dispatcher it awaited on.
namespace Platform::Storage::Detail {

void PostToPool(std::function<void()> work);

// Runs jobs one after another on the pool, in the order they were posted (the operations of one stream).
class SerialQueue {
public:
    SerialQueue();
    void Post(std::function<void()> work);

private:
    struct State {
        std::mutex mutex;
        std::deque<std::function<void()>> jobs;
        bool running = false;
    };
    static void Drain(const std::shared_ptr<State>& state);
    std::shared_ptr<State> _state;
};

template <class F>
auto Complete(Async::TaskCompletionSource<std::invoke_result_t<F&>>& source, F& work) {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            work();
            source.TrySetResult();
        } else {
            source.TrySetResult(work());
        }
    } catch (...) {
        source.TrySetException(std::current_exception());
    }
}

template <class F>
Async::Task<std::invoke_result_t<F&>> RunAsync(F work) {
    Async::TaskCompletionSource<std::invoke_result_t<F&>> source;
    auto task = source.GetTask();
    PostToPool([source, work = std::move(work)]() mutable { Complete(source, work); });
    return task;
}

template <class F>
Async::Task<std::invoke_result_t<F&>> RunAsync(SerialQueue& queue, F work) {
    Async::TaskCompletionSource<std::invoke_result_t<F&>> source;
    auto task = source.GetTask();
    queue.Post([source, work = std::move(work)]() mutable { Complete(source, work); });
    return task;
}

}  // namespace Platform::Storage::Detail
