/*
 * Defines the key codes, pointer kinds and gesture data, and the argument objects that carry them
 * to input handlers. Arguments with a position store it once in window coordinates and convert it
 * on request, so one object can serve handlers on different elements. Handlers take their
 * arguments by non-const reference, which lets them write back, as Complete() does. Manipulations
 * are described in three stages: started, any number of deltas, then completed, with totals passed
 * along beside the single steps.
 */
#pragma once

#include <cstdint>
#include <functional>

#include "platform/xaml/Foundation.h"
#include "platform/xaml/RoutedEvent.h"

namespace Platform::Devices::Input {
enum class PointerDeviceType { Touch = 0, Pen = 1, Mouse = 2 };
}

namespace Platform::System {
// The keys as the platform numbers them.
enum class VirtualKey : std::int32_t {
    None = 0,
    Back = 8,
    Tab = 9,
    Enter = 13,
    Shift = 16,
    Control = 17,
    Menu = 18,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Delete = 46,
    // The digits that follow count up from here, so Number9 is 57. Keep the order, as inserting a
    // name would shift the ones after it.
    Number0 = 48,
    Number1,
    Number2,
    Number3,
    Number4,
    Number5,
    Number6,
    Number7,
    Number8,
    Number9,
    // The letters run on without gaps to Z at 90, so a letter's code is 65 plus its place counted
    // from zero.
    A = 65,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    GamepadA = 195,
    GamepadB = 196
};
}  // namespace Platform::System

namespace Platform::UI::Core {
// A key event of the core window, outside the element tree.
class KeyEventArgs {
public:
    explicit KeyEventArgs(System::VirtualKey key) : _key(key) {}
    System::VirtualKey VirtualKey() const { return _key; }
    bool Handled() const { return _handled; }
    // A handler sets this to tell the sender that the key has been dealt with; it starts as false.
    void Handled(bool value) { _handled = value; }

private:
    System::VirtualKey _key;
    bool _handled = false;
};
}  // namespace Platform::UI::Core

namespace Platform::Xaml {
// Declared without its definition, as the argument classes here just pass pointers to it.
class UIElement;
}

namespace Platform::Xaml::Input {

using Devices::Input::PointerDeviceType;

// Bit flags meant to be combined: TranslateX with TranslateY is 3. A scoped enum has no built-in
// bitwise operators, so combining values needs casts or operators defined for it.
enum class ManipulationModes : std::uint32_t {
    None = 0,
    TranslateX = 1,
    TranslateY = 2,
    TranslateRailsX = 4,
    TranslateRailsY = 8,
    Rotate = 16,
    Scale = 32,
    TranslateInertia = 64,
    RotateInertia = 128,
    ScaleInertia = 256,
    // Covers the single gesture bits above, from 1 to 256. System lies outside this mask and has
    // to be added separately.
    All = 0xFFFF,
    System = 0x10000
};

// Positions are kept in window coordinates and given relative to any element.
class PositionedRoutedEventArgs : public RoutedEventArgs {
public:
    explicit PositionedRoutedEventArgs(Point windowPosition) : _windowPosition(windowPosition) {}
    // null: relative to the window.
    Point GetPosition(const UIElement* relativeTo) const;

private:
    // Fixed at construction; GetPosition works from it without changing it.
    Point _windowPosition;
};

class TappedRoutedEventArgs : public PositionedRoutedEventArgs {
public:
    // The device type comes with the tap, so a handler can tell touch from mouse without a Pointer
    // object.
    TappedRoutedEventArgs(Devices::Input::PointerDeviceType deviceType, Point windowPosition)
        : PositionedRoutedEventArgs(windowPosition), _deviceType(deviceType) {}
    Devices::Input::PointerDeviceType PointerDeviceType() const { return _deviceType; }

private:
    Devices::Input::PointerDeviceType _deviceType;
};

// A snapshot taken when the event was made; its values do not follow the device afterwards.
class Pointer {
public:
    Pointer(std::uint32_t pointerId, Devices::Input::PointerDeviceType deviceType, bool isInContact)
        : _pointerId(pointerId), _deviceType(deviceType), _isInContact(isInContact) {}
    // Tells apart pointers that are active at the same time, such as two fingers.
    std::uint32_t PointerId() const { return _pointerId; }
    Devices::Input::PointerDeviceType PointerDeviceType() const { return _deviceType; }
    bool IsInContact() const { return _isInContact; }

private:
    std::uint32_t _pointerId;
    Devices::Input::PointerDeviceType _deviceType;
    bool _isInContact;
};

struct PointerPoint {
    Point Position;
};

class PointerRoutedEventArgs : public PositionedRoutedEventArgs {
public:
    PointerRoutedEventArgs(Input::Pointer pointer, Point windowPosition)
        : PositionedRoutedEventArgs(windowPosition), _pointer(pointer) {}
    const Input::Pointer& Pointer() const { return _pointer; }
    // Converts the position on each call and wraps it in a PointerPoint. A null element gives
    // window coordinates, as with GetPosition.
    PointerPoint GetCurrentPoint(const UIElement* relativeTo) const { return {GetPosition(relativeTo)}; }

private:
    Input::Pointer _pointer;
};

class KeyRoutedEventArgs : public RoutedEventArgs {
public:
    explicit KeyRoutedEventArgs(System::VirtualKey key) : _key(key) {}
    System::VirtualKey Key() const { return _key; }
    // The same value as Key(), since one code is stored and no remapping is recorded.
    System::VirtualKey OriginalKey() const { return _key; }

private:
    System::VirtualKey _key;
};

// The defaults describe no change at all. Scale is a factor, so its neutral value is 1, while
// translation, rotation and expansion are neutral at 0.
struct ManipulationDelta {
    Point Translation;
    float Scale = 1;
    float Rotation = 0;
    float Expansion = 0;
};

class ManipulationStartedRoutedEventArgs : public PositionedRoutedEventArgs {
public:
    using PositionedRoutedEventArgs::PositionedRoutedEventArgs;
    // In window coordinates, because no element is passed to GetPosition.
    Point Position() const { return GetPosition(nullptr); }
    // Nothing has moved yet at the start, so this is the neutral delta with Scale 1.
    ManipulationDelta Cumulative() const { return {}; }
};

class ManipulationDeltaRoutedEventArgs : public PositionedRoutedEventArgs {
public:
    // delta is the step since the previous event and cumulative the total since the start. Steps
    // of 5 and then 3 along X come as deltas 5 and 3, with totals 5 and 8.
    ManipulationDeltaRoutedEventArgs(Point windowPosition, ManipulationDelta delta, ManipulationDelta cumulative, bool isInertial)
        : PositionedRoutedEventArgs(windowPosition), _delta(delta), _cumulative(cumulative), _isInertial(isInertial) {}
    Point Position() const { return GetPosition(nullptr); }
    ManipulationDelta Delta() const { return _delta; }
    ManipulationDelta Cumulative() const { return _cumulative; }
    bool IsInertial() const { return _isInertial; }
    // Ends the manipulation after this delta; no completed event follows from the source's own input.
    void Complete() { _completeRequested = true; }
    // To be read by the code that raised the event, once the handlers have returned. A request
    // cannot be taken back, as there is no way to clear it.
    bool CompleteRequested() const { return _completeRequested; }

private:
    ManipulationDelta _delta;
    ManipulationDelta _cumulative;
    bool _isInertial;
    bool _completeRequested = false;
};

// Carries the totals but no single step, since no movement belongs to the end itself.
class ManipulationCompletedRoutedEventArgs : public PositionedRoutedEventArgs {
public:
    ManipulationCompletedRoutedEventArgs(Point windowPosition, ManipulationDelta cumulative, bool isInertial)
        : PositionedRoutedEventArgs(windowPosition), _cumulative(cumulative), _isInertial(isInertial) {}
    Point Position() const { return GetPosition(nullptr); }
    ManipulationDelta Cumulative() const { return _cumulative; }
    // Tells whether the manipulation ended while moving on by inertia, as opposed to ending under
    // direct contact.
    bool IsInertial() const { return _isInertial; }

private:
    ManipulationDelta _cumulative;
    bool _isInertial;
};

using TappedEventHandler = std::function<void(const IInspectable& sender, TappedRoutedEventArgs& e)>;
using PointerEventHandler = std::function<void(const IInspectable& sender, PointerRoutedEventArgs& e)>;
using KeyEventHandler = std::function<void(const IInspectable& sender, KeyRoutedEventArgs& e)>;
using ManipulationStartedEventHandler = std::function<void(const IInspectable& sender, ManipulationStartedRoutedEventArgs& e)>;
using ManipulationDeltaEventHandler = std::function<void(const IInspectable& sender, ManipulationDeltaRoutedEventArgs& e)>;
using ManipulationCompletedEventHandler =
    std::function<void(const IInspectable& sender, ManipulationCompletedRoutedEventArgs& e)>;

}  // namespace Platform::Xaml::Input
