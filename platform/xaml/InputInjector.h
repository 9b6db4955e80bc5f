#pragma once

#include <string>
#include <vector>

#include "platform/xaml/InputEventArgs.h"
#include "platform/xaml/UIElement.h"

namespace Platform::Xaml::Controls {
class AutoSuggestBox;
}

namespace Platform::Xaml::Input {

// The entry points of user input. A window backend calls them from its events after hit-testing; tests call
// them on an element. Each raises the routed events the platform raises for that input, at the element's
// centre unless a window position is given.
class InputInjector {
public:
    static void Tap(UIElement& element, PointerDeviceType deviceType = PointerDeviceType::Touch);
    static void PointerPress(UIElement& element, PointerDeviceType deviceType = PointerDeviceType::Mouse);
    static void PointerEnter(UIElement& element, PointerDeviceType deviceType = PointerDeviceType::Mouse);
    static void PointerExit(UIElement& element, PointerDeviceType deviceType = PointerDeviceType::Mouse);
    // Started, one delta per translation step (cumulative summed), then completed unless a handler completed it.
    static void Manipulate(UIElement& element, const std::vector<Point>& translations);
    static void KeyDown(UIElement& element, System::VirtualKey key);
    static void TypeText(Controls::AutoSuggestBox& box, const std::string& text);

    // At a window position, as a window backend calls them after hit testing.
    static void PointerPressAt(UIElement& element, Point windowPosition, PointerDeviceType deviceType);
    static void TapAt(UIElement& element, Point windowPosition, PointerDeviceType deviceType);
    // Scrolls the innermost scroll viewer under the position that can move that way by deltaY (positive: towards
    // the start, as a wheel turned away from the user); true when one moved.
    static bool Wheel(const std::shared_ptr<UIElement>& root, Point windowPosition, double deltaY);

    // The deepest visible, hit-testable element under a window position, or null. Nothing outside a clipping
    // element's rectangle is hit (a scroll viewer's content below its viewport, an overflowing row).
    static std::shared_ptr<UIElement> HitTest(const std::shared_ptr<UIElement>& root, Point windowPosition);

    static Point Centre(const UIElement& element);
};

// The chain of elements under one pointer, from the root to the deepest. A move raises PointerExited on each
// element that left the chain (deepest first) and PointerEntered on each that joined it (outermost first),
// each on that element alone, so moving inside an element does not enter it again.
class PointerTracker {
public:
    void Move(const std::shared_ptr<UIElement>& root, Point windowPosition, PointerDeviceType deviceType);
    // The pointer left the window.
    void Leave(PointerDeviceType deviceType);
    bool IsHovered(const UIElement& element) const;
    std::shared_ptr<UIElement> Deepest() const;
    Point Position() const { return _position; }

private:
    void Exit(std::size_t keep, PointerDeviceType deviceType);

    std::vector<std::weak_ptr<UIElement>> _chain;
    Point _position;
};

}  // namespace Platform::Xaml::Input
