/*
 * Holds one handler and one running count for the whole process; each Invalidate raises the count
 * first and then calls the handler, if one is set.
 */
#include "platform/xaml/RenderInvalidation.h"

namespace Platform::Xaml {

namespace {
struct State {
    std::function<void()> handler;
    unsigned long long count = 0;
};
State& TheState() {
    static State state;
    return state;
}
}  // namespace

void RenderInvalidation::Handler(std::function<void()> handler) { TheState().handler = std::move(handler); }

void RenderInvalidation::Invalidate() {
    auto& state = TheState();
    ++state.count;
    if (state.handler) state.handler();
}

unsigned long long RenderInvalidation::Count() { return TheState().count; }

}  // namespace Platform::Xaml
