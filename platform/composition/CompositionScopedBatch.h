#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Platform::Composition {

class Compositor;

enum class CompositionBatchTypes : std::uint32_t { None = 0, Animation = 1 };

// Gathers the animations its compositor starts between its creation and End(). Completed is raised once,
// at the compositor's frame after End() when every gathered animation has ended (reached its end, was
// stopped or was replaced). UI thread only.
class CompositionScopedBatch {
public:
    using CompletedHandler = std::function<void()>;

    CompositionScopedBatch(Composition::Compositor& compositor, CompositionBatchTypes kind)
        : _compositor(compositor), _kind(kind) {}
    CompositionScopedBatch(const CompositionScopedBatch&) = delete;
    CompositionScopedBatch& operator=(const CompositionScopedBatch&) = delete;

    CompositionBatchTypes BatchType() const { return _kind; }
    bool IsActive() const { return !_ended; }
    bool IsEnded() const { return _ended; }
    // Ends the gathering; InvalidOperationException when it has ended already.
    void End();

    std::int64_t Completed(CompletedHandler handler);
    void Completed(std::int64_t token);

private:
    friend class Compositor;

    Composition::Compositor& _compositor;
    CompositionBatchTypes _kind;
    bool _ended = false;
    bool _completed = false;
    std::size_t _pending = 0;
    std::int64_t _lastToken = 0;
    std::vector<std::pair<std::int64_t, CompletedHandler>> _handlers;
};

}  // namespace Platform::Composition
