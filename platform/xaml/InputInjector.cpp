#include "platform/xaml/InputInjector.h"

#include "platform/xaml/Controls.h"
#include "platform/xaml/Panel.h"

#include <algorithm>

namespace Platform::Xaml {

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
std::uint32_t PointerIdFor(PointerDeviceType type) { return type == PointerDeviceType::Mouse ? MousePointerId : TouchPointerId; }
}  // namespace

Point InputInjector::Centre(const UIElement& element) {
    const Point origin = element.TransformToVisual(nullptr).TransformPoint({0, 0});
    return {origin.X + element.RenderSize().Width / 2, origin.Y + element.RenderSize().Height / 2};
}

void InputInjector::Tap(UIElement& element, PointerDeviceType deviceType) {
    PointerPress(element, deviceType);
    TappedRoutedEventArgs args(deviceType, Centre(element));
    element.RaiseEvent(UIElement::TappedEvent(), args);
}

void InputInjector::PointerPress(UIElement& element, PointerDeviceType deviceType) {
    PointerRoutedEventArgs args(Pointer(PointerIdFor(deviceType), deviceType, true), Centre(element));
    element.RaiseEvent(UIElement::PointerPressedEvent(), args);
}

void InputInjector::PointerEnter(UIElement& element, PointerDeviceType deviceType) {
    PointerRoutedEventArgs args(Pointer(PointerIdFor(deviceType), deviceType, deviceType != PointerDeviceType::Mouse), Centre(element));
    element.RaiseEvent(UIElement::PointerEnteredEvent(), args);
}

void InputInjector::PointerExit(UIElement& element, PointerDeviceType deviceType) {
    PointerRoutedEventArgs args(Pointer(PointerIdFor(deviceType), deviceType, false), Centre(element));
    element.RaiseEvent(UIElement::PointerExitedEvent(), args);
}

void InputInjector::Manipulate(UIElement& element, const std::vector<Point>& translations) {
    if (element.ManipulationMode() == ManipulationModes::None) return;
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
    std::string current = box.Text();
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        current.append(text, i, end - i);
        box.SetTextFromUser(current);
        i = end;
    }
}

std::shared_ptr<UIElement> InputInjector::HitTest(const std::shared_ptr<UIElement>& root, Point windowPosition) {
    if (!root || root->Visibility() == Visibility::Collapsed || !root->IsHitTestVisible()) return nullptr;
    // Children drawn on top are asked first: a higher Canvas.ZIndex, then the later child.
    std::vector<std::shared_ptr<UIElement>> children;
    for (std::size_t i = 0; i < root->VisualChildCount(); ++i) children.push_back(root->VisualChild(i));
    std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
        return Controls::Canvas::GetZIndex(*a) < Controls::Canvas::GetZIndex(*b);
    });
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto hit = HitTest(*it, windowPosition)) return hit;
    }
    const Point origin = root->TransformToVisual(nullptr).TransformPoint({0, 0});
    const Size size = root->RenderSize();
    const bool inside = windowPosition.X >= origin.X && windowPosition.X < origin.X + size.Width && windowPosition.Y >= origin.Y &&
                        windowPosition.Y < origin.Y + size.Height;
    return inside ? root : nullptr;
}

}  // namespace Platform::Xaml::Input
