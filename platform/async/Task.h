#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/core/Exceptions.h"

namespace Platform::Async {

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

namespace Detail {

// What a task ends with, shared by the task handles, its producer and its awaiters. Completion may come
// from any thread.
template <class T>
class TaskState {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool TrySetValue(Value value) {
        return Finish([&] { _value.emplace(std::move(value)); }, TaskStatus::RanToCompletion);
    }

    // For a producer that ends the task and holds nothing more: its reference is dropped before anyone is resumed,
    // so that an awaiter that is the last to hold the state can take the value instead of copying it.
    static bool SetValueAndRelease(std::shared_ptr<TaskState> self, Value value) {
        auto continuations = self->End([&] { self->_value.emplace(std::move(value)); }, TaskStatus::RanToCompletion);
        self.reset();
        if (!continuations) return false;
        for (auto& c : *continuations) c();
        return true;
    }

    static bool SetExceptionAndRelease(std::shared_ptr<TaskState> self, std::exception_ptr error) {
        const TaskStatus status = ErrorStatus(error);
        auto continuations = self->End([&] { self->_error = std::move(error); }, status);
        self.reset();
        if (!continuations) return false;
        for (auto& c : *continuations) c();
        return true;
    }

    bool TrySetException(std::exception_ptr error) {
        const TaskStatus status = ErrorStatus(error);
        return Finish([&] { _error = std::move(error); }, status);
    }

    // Registers a continuation; false when the task has already ended (the caller goes on by itself).
    bool OnCompleted(std::function<void()> continuation) {
        std::lock_guard lock(_mutex);
        if (_status != TaskStatus::Running) return false;
        _continuations.push_back(std::move(continuation));
        return true;
    }

    TaskStatus Status() const {
        std::lock_guard lock(_mutex);
        return _status;
    }

    bool WaitFor(std::chrono::milliseconds timeout) const {
        std::unique_lock lock(_mutex);
        return _done.wait_for(lock, timeout, [this] { return _status != TaskStatus::Running; });
    }

    void Wait() const {
        std::unique_lock lock(_mutex);
        _done.wait(lock, [this] { return _status != TaskStatus::Running; });
    }

    // Only after the task ended.
    Value Result() const {
        if (_error) std::rethrow_exception(_error);
        return *_value;
    }

    // Only after the task ended, and only by the last reference to the state (see TakeResult).
    Value TakeValue() {
        if (_error) std::rethrow_exception(_error);
        return std::move(*_value);
    }

    std::exception_ptr Error() const { return _error; }

private:
    using Continuations = std::vector<std::function<void()>>;

    static TaskStatus ErrorStatus(const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const OperationCanceledException&) {
            return TaskStatus::Canceled;
        } catch (...) {
            return TaskStatus::Faulted;
        }
    }

    // Stores the outcome and wakes the blocked waiters; the continuations are the caller's to run.
    template <class Store>
    std::optional<Continuations> End(Store&& store, TaskStatus status) {
        Continuations continuations;
        {
            std::lock_guard lock(_mutex);
            if (_status != TaskStatus::Running) return std::nullopt;
            store();
            _status = status;
            continuations.swap(_continuations);
        }
        _done.notify_all();
        return continuations;
    }

    template <class Store>
    bool Finish(Store&& store, TaskStatus status) {
        auto continuations = End(std::forward<Store>(store), status);
        if (!continuations) return false;
        for (auto& c : *continuations) c();
        return true;
    }

    mutable std::mutex _mutex;
    mutable std::condition_variable _done;
    TaskStatus _status = TaskStatus::Running;
    std::optional<Value> _value;
    std::exception_ptr _error;
    std::vector<std::function<void()>> _continuations;
};

// The value of an ended state for a reader that gives up its reference. It is moved out only when that reference is
// the last one: then no handle, awaiter, producer or continuation can read the value any more, and none can appear,
// since a reference is only ever copied from another (nothing keeps a weak one). Otherwise it is copied.
template <class T>
typename TaskState<T>::Value TakeResult(std::shared_ptr<TaskState<T>> state) {
    if (state.use_count() != 1) return state->Result();
    // use_count reads without ordering: order the other holders' last reads of the value (before they dropped
    // their references) before the move.
    std::atomic_thread_fence(std::memory_order_acquire);
    return state->TakeValue();
}

// Suspends the awaiting coroutine until the state ends. A coroutine that awaited on a dispatcher's thread is
// resumed on that dispatcher; elsewhere it resumes on the thread that completed the task.
template <class T>
class TaskAwaiter {
public:
    // take: the awaiter holds the awaited task's handle itself (an rvalue was awaited) and may take the value.
    TaskAwaiter(std::shared_ptr<TaskState<T>> state, bool take) : _state(std::move(state)), _take(take) {}

    bool await_ready() const { return _state->Status() != TaskStatus::Running; }

    bool await_suspend(std::coroutine_handle<> awaiting) {
        Dispatcher* dispatcher = Dispatcher::Current();
        if (dispatcher) dispatcher->AddPendingAwait();
        const bool suspended = _state->OnCompleted([awaiting, dispatcher] {
            if (dispatcher && !dispatcher->HasThreadAccess()) {
                dispatcher->Post([awaiting, dispatcher] {
                    dispatcher->RemovePendingAwait();
                    awaiting.resume();
                });
            } else {
                if (dispatcher) dispatcher->RemovePendingAwait();
                awaiting.resume();
            }
        });
        if (!suspended && dispatcher) dispatcher->RemovePendingAwait();
        return suspended;
    }

    T await_resume() {
        if constexpr (std::is_void_v<T>) {
            _state->Result();
        } else {
            if (_take) return TakeResult(std::move(_state));
            return _state->Result();
        }
    }

private:
    std::shared_ptr<TaskState<T>> _state;
    bool _take;
};

}  // namespace Detail

template <class T = void>
class Task;

namespace Detail {

template <class T>
class TaskPromiseBase {
public:
    TaskPromiseBase() : _state(std::make_shared<TaskState<T>>()) {}

    std::suspend_never initial_suspend() noexcept { return {}; }

    // The frame is gone before the task ends, so a continuation never runs on top of this coroutine's locals.
    auto final_suspend() noexcept {
        struct Finisher {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<> self) noexcept {
                auto state = std::move(_promise->_state);
                if (auto error = std::move(_promise->_error)) {
                    self.destroy();
                    TaskState<T>::SetExceptionAndRelease(std::move(state), std::move(error));
                } else {
                    // Moved out of the optional, not as one: g++ 12 takes a moved optional<shared_ptr> for unset.
                    auto value = std::move(*_promise->_result);
                    self.destroy();
                    TaskState<T>::SetValueAndRelease(std::move(state), std::move(value));
                }
            }
            void await_resume() noexcept {}
            TaskPromiseBase* _promise;
        };
        return Finisher{this};
    }

    void unhandled_exception() noexcept { _error = std::current_exception(); }

protected:
    std::shared_ptr<TaskState<T>> _state;
    std::optional<typename TaskState<T>::Value> _result;
    std::exception_ptr _error;
};

template <class T>
class TaskPromise : public TaskPromiseBase<T> {
public:
    Task<T> get_return_object();
    template <class U>
    void return_value(U&& value) {
        this->_result.emplace(std::forward<U>(value));
    }
};

template <>
class TaskPromise<void> : public TaskPromiseBase<void> {
public:
    Task<void> get_return_object();
    void return_void() { this->_result.emplace(); }
};

}  // namespace Detail

// An eager asynchronous operation: calling a coroutine that returns Task starts it at once. Awaiting yields
// its value or raises its error; a task may be awaited any number of times. Awaiting or Get on an rvalue gives
// that handle up (and takes the value when no one else holds the task).
template <class T>
class Task {
public:
    using promise_type = Detail::TaskPromise<T>;
    using State = Detail::TaskState<T>;

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : _state(std::move(state)) {}

    static Task FromResult(typename State::Value value) requires(!std::is_void_v<T>) {
        auto state = std::make_shared<State>();
        state->TrySetValue(std::move(value));
        return Task(std::move(state));
    }

    static Task FromException(std::exception_ptr error) {
        auto state = std::make_shared<State>();
        state->TrySetException(std::move(error));
        return Task(std::move(state));
    }

    bool Valid() const { return static_cast<bool>(_state); }
    TaskStatus Status() const { return _state->Status(); }
    bool IsCompleted() const { return Status() != TaskStatus::Running; }

    // Blocks the calling thread; never call it on the dispatcher that the task needs to finish.
    T Get() const& {
        _state->Wait();
        if constexpr (std::is_void_v<T>) {
            _state->Result();
        } else {
            return _state->Result();
        }
    }

    // The same, giving up this handle: the value is moved out when no one else holds the task.
    T Get() && {
        auto state = std::move(_state);
        state->Wait();
        if constexpr (std::is_void_v<T>) {
            state->Result();
        } else {
            return Detail::TakeResult(std::move(state));
        }
    }

    bool WaitFor(std::chrono::milliseconds timeout) const { return _state->WaitFor(timeout); }

    auto operator co_await() const& { return Detail::TaskAwaiter<T>(_state, false); }
    // Awaiting an rvalue gives up the handle, so that a task no one else holds hands its value over without a copy.
    auto operator co_await() && { return Detail::TaskAwaiter<T>(std::move(_state), true); }

    // Whoever reads the value through the state keeps a copy of this pointer while it may still read.
    const std::shared_ptr<State>& SharedState() const { return _state; }

private:
    std::shared_ptr<State> _state;
};

template <class T>
Task<T> Detail::TaskPromise<T>::get_return_object() {
    return Task<T>(this->_state);
}

inline Task<void> Detail::TaskPromise<void>::get_return_object() { return Task<void>(this->_state); }

inline Task<void> CompletedTask() {
    auto state = std::make_shared<Detail::TaskState<void>>();
    state->TrySetValue({});
    return Task<void>(std::move(state));
}

// The producer side of a task that something other than a coroutine completes (a transfer thread, a timer).
template <class T = void>
class TaskCompletionSource {
public:
    using Value = typename Detail::TaskState<T>::Value;

    TaskCompletionSource() : _state(std::make_shared<Detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return Task<T>(_state); }

    bool TrySetResult(Value value = Value{}) requires(std::is_void_v<T>) { return _state->TrySetValue(std::move(value)); }
    bool TrySetResult(Value value) requires(!std::is_void_v<T>) { return _state->TrySetValue(std::move(value)); }
    bool TrySetException(std::exception_ptr error) { return _state->TrySetException(std::move(error)); }
    bool TrySetCanceled() { return TrySetException(std::make_exception_ptr(TaskCanceledException())); }

private:
    std::shared_ptr<Detail::TaskState<T>> _state;
};

// Where an error that escaped a fire-and-forget operation goes. The default prints it to standard error.
using UnhandledExceptionHandler = std::function<void(std::exception_ptr)>;
void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler);
void ReportUnhandledException(std::exception_ptr error);
// What happens when no handler is set: the error's text goes to standard error.
void PrintUnhandledException(std::exception_ptr error);

// The return type of operations that are started and not awaited.
struct FireAndForget {
    struct promise_type {
        FireAndForget get_return_object() const noexcept { return {}; }
        std::suspend_never initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept { ReportUnhandledException(std::current_exception()); }
    };
};

}  // namespace Platform::Async
