#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/xaml/Foundation.h"

namespace Platform::Xaml {

class UIElement;

// Runs layout passes on the UI dispatcher and raises what a pass leaves behind (size changes, then loads),
// after the pass, as the platform does, so that handlers see a finished layout.
class LayoutManager {
public:
    static LayoutManager& Current();

    // Posts one pass for the live tree; repeated requests before it runs share it.
    void SchedulePass();
    // A pass is posted and has not run: a frame lays out before it paints.
    bool IsPassPending() const { return _passPosted; }
    // The pass: Loading for newly live elements, measure and arrange of the window's content, then the events.
    void RunPass();
    // Lays out the tree of this root now.
    void LayoutTree(UIElement& root);

    void QueueSizeChanged(std::weak_ptr<UIElement> element, Size previousSize, Size newSize);
    void QueueLoad(std::weak_ptr<UIElement> element);
    void QueueUnload(std::weak_ptr<UIElement> element);
    // Loads wait for a pass, so that Loading comes before them.
    void RaiseQueuedEvents(bool includeLoads = true);

private:
    struct SizeChange {
        std::weak_ptr<UIElement> element;
        Size previousSize;
        Size newSize;
    };

    bool _passPosted = false;
    std::vector<SizeChange> _sizeChanges;
    std::vector<std::weak_ptr<UIElement>> _loads;
    std::vector<std::weak_ptr<UIElement>> _unloads;
};

}  // namespace Platform::Xaml
