#pragma once

#include <functional>

namespace Platform::Xaml {

// What a window backend listens to so that it paints only after something that shows has changed: property,
// child and arrange changes, pictures that arrive, focus and pointer-over changes. Many changes between two
// frames make one call each; the backend coalesces them into one update request. UI thread.
class RenderInvalidation {
public:
    static void Handler(std::function<void()> handler);
    static void Invalidate();
    // How many times Invalidate was called: for tests and measurements of idling.
    static unsigned long long Count();
};

}  // namespace Platform::Xaml
