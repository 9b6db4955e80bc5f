/*
 * Gathers layout requests into one pass posted to the UI dispatcher, and holds element events back
 * until that pass has laid out the window's content. Size changes, loads and unloads are queued as
 * weak pointers, so a queued entry keeps no element alive. A pass raises Loading, measures and
 * arranges the tree, then drains the queues. For loads and unloads, liveness is checked when the
 * event is raised, not when it is queued.
 */
#include "platform/xaml/LayoutManager.h"

#include "platform/async/Dispatcher.h"
#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/Window.h"

namespace Platform::Xaml {

LayoutManager& LayoutManager::Current() {
    static LayoutManager manager;
    return manager;
}

void LayoutManager::SchedulePass() {
    if (_passPosted) return;
    _passPosted = true;
    Async::Dispatcher::UI().Post([this] { RunPass(); });
}

void LayoutManager::RunPass() {
    // Cleared before any work, so that a change made during the pass can post the next one.
    _passPosted = false;
    // Loading comes before the element's first layout, Loaded after it.
    const auto loads = _loads;
    // The loop walks a copy because a Loading handler may queue more loads, and _loads itself must
    // stay filled for the Loaded events in RaiseQueuedEvents.
    for (const auto& weak : loads) {
        if (auto element = std::dynamic_pointer_cast<FrameworkElement>(weak.lock()); element && element->IsLive()) {
            element->RaiseLoading();
        }
    }
    if (const auto& content = Window::Current().Content()) LayoutTree(*content);
    RaiseQueuedEvents();
}

void LayoutManager::LayoutTree(UIElement& root) {
    const bool isWindowContent = Window::Current().Content().get() == &root;
    const Rect bounds = Window::Current().Bounds();
    // A tree outside the window keeps the size it was last given, or takes what it wants.
    const Size available = isWindowContent                  ? Size{bounds.Width, bounds.Height}
                           : root._lastAvailable.Width >= 0 ? root._lastAvailable
                                                            : Size{Infinity, Infinity};
    root.Measure(available);
    // Chosen after Measure, which gives DesiredSize its value; a negative width marks a rectangle
    // not yet given.
    const Rect finalRect = isWindowContent                  ? bounds
                           : root._lastFinalRect.Width >= 0 ? root._lastFinalRect
                                                            : Rect{0, 0, root.DesiredSize().Width, root.DesiredSize().Height};
    root.Arrange(finalRect);
}

void LayoutManager::QueueSizeChanged(std::weak_ptr<UIElement> element, Size previousSize, Size newSize) {
    if (element.expired()) return;
    _sizeChanges.push_back({std::move(element), previousSize, newSize});
}

void LayoutManager::QueueLoad(std::weak_ptr<UIElement> element) { _loads.push_back(std::move(element)); }

void LayoutManager::QueueUnload(std::weak_ptr<UIElement> element) { _unloads.push_back(std::move(element)); }

void LayoutManager::RaiseQueuedEvents(bool includeLoads) {
    // Handlers may change the layout again; their events come at the next pass.
    auto sizeChanges = std::move(_sizeChanges);
    // A moved-from vector has unspecified contents, so it is emptied explicitly before handlers
    // can add to it.
    _sizeChanges.clear();
    for (const auto& change : sizeChanges) {
        if (auto element = std::dynamic_pointer_cast<FrameworkElement>(change.element.lock())) {
            element->RaiseSizeChanged(change.previousSize, change.newSize);
        }
    }
    auto unloads = std::move(_unloads);
    _unloads.clear();
    for (const auto& weak : unloads) {
        // An element that is live again by now gets no Unloaded.
        if (auto element = std::dynamic_pointer_cast<FrameworkElement>(weak.lock()); element && !element->IsLive()) {
            element->RaiseUnloaded();
        }
    }
    if (!includeLoads) return;
    auto loads = std::move(_loads);
    _loads.clear();
    for (const auto& weak : loads) {
        if (auto element = std::dynamic_pointer_cast<FrameworkElement>(weak.lock()); element && element->IsLive()) {
            element->RaiseLoaded();
        }
    }
}

}  // namespace Platform::Xaml
