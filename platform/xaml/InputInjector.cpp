/*
 * Turns input into routed events on elements and finds the element under a window position. Calls
 * given only an element work out its centre in window coordinates and build event arguments there;
 * calls given a position use it as it is. The wheel and the hover tracking both start from the hit
 * test and then climb the visual parents to the root. The tracker keeps a root-first chain of weak
 * references and the last position between calls, and raises the exits of a move before its
 * entries.
 */
#include "platform/xaml/InputInjector.h"

#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/Clipping.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/ScrollViewer.h"

#include <algorithm>

namespace Platform::Xaml {

// Subtracts the element's window origin: for an element at (100, 50), window position (130, 70)
// becomes (30, 20). With no element the window position is returned unchanged.
Point Input::PositionedRoutedEventArgs::GetPosition(const UIElement* relativeTo) const {
    if (!relativeTo) return _windowPosition;
    const Point origin = relativeTo->TransformToVisual(nullptr).TransformPoint({0, 0});
    return {_windowPosition.X - origin.X, _windowPosition.Y - origin.Y};
}

}  // namespace Platform::Xaml

namespace Platform::Xaml::Input {

namespace {
constexpr std::uint32_t MousePointerId = 1;
constexpr std::uint32_t TouchPointerId = 2;
// Every device type other than the mouse shares the touch id.
std::uint32_t PointerIdFor(PointerDeviceType type) { return type == PointerDeviceType::Mouse ? MousePointerId : TouchPointerId; }
}  // namespace

// Half the rendered size is added to the window origin, so an element at (10, 20) sized 100 by 40
// gives (60, 40).
Point InputInjector::Centre(const UIElement& element) {
    const Point origin = element.TransformToVisual(nullptr).TransformPoint({0, 0});
    return {origin.X + element.RenderSize().Width / 2, origin.Y + element.RenderSize().Height / 2};
}

void InputInjector::Tap(UIElement& element, PointerDeviceType deviceType) {
    PointerPress(element, deviceType);
    // The centre is worked out again after the press handlers have run, so a tap follows an
    // element they moved.
    TapAt(element, Centre(element), deviceType);
}

void InputInjector::PointerPress(UIElement& element, PointerDeviceType deviceType) {
    PointerPressAt(element, Centre(element), deviceType);
}

void InputInjector::PointerPressAt(UIElement& element, Point windowPosition, PointerDeviceType deviceType) {
    PointerRoutedEventArgs args(Pointer(PointerIdFor(deviceType), deviceType, true), windowPosition);
    element.RaiseEvent(UIElement::PointerPressedEvent(), args);
}

void InputInjector::TapAt(UIElement& element, Point windowPosition, PointerDeviceType deviceType) {
    TappedRoutedEventArgs args(deviceType, windowPosition);
    element.RaiseEvent(UIElement::TappedEvent(), args);
}

bool InputInjector::Wheel(const std::shared_ptr<UIElement>& root, Point windowPosition, double deltaY) {
    // The pointer returned by the hit test is released once the loop starts, so the climb relies
    // on the tree to keep the elements alive.
    for (UIElement* element = HitTest(root, windowPosition).get(); element; element = element->VisualParent()) {
        auto* viewer = dynamic_cast<Controls::ScrollViewer*>(element);
        if (!viewer || viewer->VerticalScrollMode() == Controls::ScrollMode::Disabled) continue;
        // A viewer at offset 30 with deltaY 50 stops at 0. Turned again, its target equals its
        // offset, so the next viewer outwards gets the turn.
        const double target = std::clamp(viewer->VerticalOffset() - deltaY, 0.0, viewer->ScrollableHeight());
        if (target == viewer->VerticalOffset()) continue;
        // The empty arguments leave the horizontal offset and the zoom as they are, and the last
        // one turns the animation off.
        viewer->ChangeView(std::nullopt, target, std::nullopt, true);
        return true;
    }
    return false;
}

void InputInjector::PointerEnter(UIElement& element, PointerDeviceType deviceType) {
    PointerRoutedEventArgs args(Pointer(PointerIdFor(deviceType), deviceType, deviceType != PointerDeviceType::Mouse),
                                Centre(element));
    element.RaiseEvent(UIElement::PointerEnteredEvent(), args);
}

void InputInjector::PointerExit(UIElement& element, PointerDeviceType deviceType) {
    PointerRoutedEventArgs args(Pointer(PointerIdFor(deviceType), deviceType, false), Centre(element));
    element.RaiseEvent(UIElement::PointerExitedEvent(), args);
}

void InputInjector::Manipulate(UIElement& element, const std::vector<Point>& translations) {
    if (element.ManipulationMode() == ManipulationModes::None) return;
    // The position travels with the steps: from (50, 50), steps (10, 0) and (0, 5) end at (60, 55)
    // with a cumulative translation of (10, 5). An empty list still raises started and completed.
    Point position = Centre(element);
    ManipulationStartedRoutedEventArgs started(position);
    element.RaiseEvent(UIElement::ManipulationStartedEvent(), started);
    ManipulationDelta cumulative;
    for (const Point& step : translations) {
        cumulative.Translation.X += step.X;
        cumulative.Translation.Y += step.Y;
        position = {position.X + step.X, position.Y + step.Y};
        ManipulationDelta delta;
        delta.Translation = step;
        ManipulationDeltaRoutedEventArgs args(position, delta, cumulative, false);
        element.RaiseEvent(UIElement::ManipulationDeltaEvent(), args);
        // A handler's request ends the steps, but the completed event below still goes out, with
        // this step in its totals.
        if (args.CompleteRequested()) break;
    }
    ManipulationCompletedRoutedEventArgs completed(position, cumulative, false);
    element.RaiseEvent(UIElement::ManipulationCompletedEvent(), completed);
}

void InputInjector::KeyDown(UIElement& element, System::VirtualKey key) {
    KeyRoutedEventArgs args(key);
    element.RaiseEvent(UIElement::KeyDownEvent(), args);
}

void InputInjector::TypeText(Controls::AutoSuggestBox& box, const std::string& text) {
    // One change per character, as keystrokes arrive; a character's UTF-8 bytes arrive together.
    for (std::size_t i = 0; i < text.size();) {
        // Continuation bytes have the form 10xxxxxx, so the bytes 61 C3 A9 make two insertions, of
        // one and two bytes. Starting at i + 1 guarantees progress even on a stray continuation
        // byte.
        std::size_t end = i + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        box.InsertText(text.substr(i, end - i));
        i = end;
    }
}

std::shared_ptr<UIElement> InputInjector::HitTest(const std::shared_ptr<UIElement>& root, Point windowPosition) {
    // Returning here rules out the whole subtree, not just this element.
    if (!root || root->Visibility() == Visibility::Collapsed || !root->IsHitTestVisible()) return nullptr;
    // Tested before the children, because without clipping a child is hit even where it overflows
    // its parent.
    if (ClipsToBounds(*root)) {
        const Point origin = root->TransformToVisual(nullptr).TransformPoint({0, 0});
        const Size size = root->RenderSize();
        if (windowPosition.X < origin.X || windowPosition.X >= origin.X + size.Width || windowPosition.Y < origin.Y ||
            windowPosition.Y >= origin.Y + size.Height) {
            return nullptr;
        }
    }
    // Children drawn on top are asked first: a higher Canvas.ZIndex, then the later child.
    std::vector<std::shared_ptr<UIElement>> children;
    for (std::size_t i = 0; i < root->VisualChildCount(); ++i) children.push_back(root->VisualChild(i));
    // The sort is stable and read backwards: children A, B, C with indexes 0, 1, 0 become A, C, B
    // and are asked in the order B, C, A.
    std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
        return Controls::Canvas::GetZIndex(*a) < Controls::Canvas::GetZIndex(*b);
    });
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto hit = HitTest(*it, windowPosition)) return hit;
    }
    const Point origin = root->TransformToVisual(nullptr).TransformPoint({0, 0});
    const Size size = root->RenderSize();
    // The right and bottom edges are excluded, so a point on the edge shared by two neighbours
    // belongs to one of them, and an element of zero size is never hit itself.
    const bool inside = windowPosition.X >= origin.X && windowPosition.X < origin.X + size.Width &&
                        windowPosition.Y >= origin.Y && windowPosition.Y < origin.Y + size.Height;
    return inside ? root : nullptr;
}

}  // namespace Platform::Xaml::Input

namespace Platform::Xaml::Input {

void PointerTracker::Move(const std::shared_ptr<UIElement>& root, Point windowPosition, PointerDeviceType deviceType) {
    // Stored first because the exits raised below report this new position. When nothing is hit
    // the new chain is empty and every element exits.
    _position = windowPosition;
    std::vector<std::shared_ptr<UIElement>> chain;
    for (UIElement* element = InputInjector::HitTest(root, windowPosition).get(); element; element = element->VisualParent()) {
        chain.push_back(std::static_pointer_cast<UIElement>(element->shared_from_this()));
    }
    std::reverse(chain.begin(), chain.end());
    // From root, A, B to root, A, C the common part is 2, so B exits and C enters. An expired
    // entry matches nothing and ends the common part.
    std::size_t common = 0;
    while (common < chain.size() && common < _chain.size() && _chain[common].lock() == chain[common]) ++common;
    Exit(common, deviceType);
    for (std::size_t i = common; i < chain.size(); ++i) {
        // Added before the event is raised, so a handler that asks finds the element hovered.
        _chain.push_back(chain[i]);
        PointerRoutedEventArgs args(Pointer(PointerIdFor(deviceType), deviceType, deviceType != PointerDeviceType::Mouse),
                                    windowPosition);
        // Passing the parent confines the event to this element; ancestors that stayed in the
        // chain are not entered again.
        chain[i]->RaiseEvent(UIElement::PointerEnteredEvent(), args, chain[i]->VisualParent());
    }
}

void PointerTracker::Leave(PointerDeviceType deviceType) { Exit(0, deviceType); }

void PointerTracker::Exit(std::size_t keep, PointerDeviceType deviceType) {
    while (_chain.size() > keep) {
        const auto element = _chain.back().lock();
        // Removed before the event, so a handler no longer finds the element hovered. Elements
        // already destroyed are dropped without an event.
        _chain.pop_back();
        if (!element) continue;
        PointerRoutedEventArgs args(Pointer(PointerIdFor(deviceType), deviceType, false), _position);
        element->RaiseEvent(UIElement::PointerExitedEvent(), args, element->VisualParent());
    }
}

bool PointerTracker::IsHovered(const UIElement& element) const {
    // True for the ancestors of the deepest element too, since they are in the chain.
    return std::any_of(_chain.begin(), _chain.end(), [&](const auto& weak) { return weak.lock().get() == &element; });
}

std::shared_ptr<UIElement> PointerTracker::Deepest() const {
    // Skips destroyed elements, so the nearest surviving ancestor in the chain stands in for them.
    for (auto it = _chain.rbegin(); it != _chain.rend(); ++it) {
        if (auto element = it->lock()) return element;
    }
    return nullptr;
}

}  // namespace Platform::Xaml::Input
