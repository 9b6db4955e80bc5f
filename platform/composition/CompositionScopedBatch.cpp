/*
 * Closes a batch once and keeps its Completed handlers under tokens; the compositor does the
 * counting and the raising.
 */
#include "platform/composition/CompositionScopedBatch.h"

#include "platform/composition/Compositor.h"
#include "platform/core/Exceptions.h"

namespace Platform::Composition {

void CompositionScopedBatch::End() {
    if (_ended) throw InvalidOperationException("The batch has ended already.");
    _ended = true;
    _compositor.EndBatch(*this);
}

std::int64_t CompositionScopedBatch::Completed(CompletedHandler handler) {
    if (!handler) throw ArgumentNullException("handler");
    // Tokens start at 1 and are not reused, so an old token cannot remove a newer handler.
    _handlers.emplace_back(++_lastToken, std::move(handler));
    return _lastToken;
}

void CompositionScopedBatch::Completed(std::int64_t token) {
    std::erase_if(_handlers, [token](const auto& h) { return h.first == token; });
}

}  // namespace Platform::Composition
