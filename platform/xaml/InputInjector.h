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

    // The deepest visible, hit-testable element under a window position, or null.
    static std::shared_ptr<UIElement> HitTest(const std::shared_ptr<UIElement>& root, Point windowPosition);

private:
    static Point Centre(const UIElement& element);
};

}  // namespace Platform::Xaml::Input
