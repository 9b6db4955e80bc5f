#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Platform::Mvvm {

// Identifies one subscription, for removing it again.
struct EventToken {
    std::int64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(EventToken, EventToken) = default;
};

// A multicast event of the UI thread. Raising calls the handlers subscribed at that moment, in order of
// subscription, on the raising thread; a handler that subscribes or removes handlers while it runs
// changes the next raise, not this one. Not thread-safe: subscribe, remove and raise on one thread.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // Subscriptions belong to one source object; copying it must not copy its listeners.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken Add(Handler handler) {
        const EventToken token{++_lastToken};
        _handlers.push_back({token, std::make_shared<Handler>(std::move(handler))});
        return token;
    }

    // Removing a token that is not subscribed does nothing.
    void Remove(EventToken token) {
        std::erase_if(_handlers, [token](const Entry& entry) { return entry.token == token; });
    }

    std::size_t HandlerCount() const { return _handlers.size(); }

    void operator()(Args... args) const {
        if (_handlers.empty()) return;
        const auto snapshot = _handlers;
        for (const auto& entry : snapshot) (*entry.handler)(args...);
    }

private:
    struct Entry {
        EventToken token;
        std::shared_ptr<Handler> handler;  // shared, so a snapshot copies no callables
    };

    std::vector<Entry> _handlers;
    std::int64_t _lastToken = 0;
};

}  // namespace Platform::Mvvm
