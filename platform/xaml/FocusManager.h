#pragma once

#include <memory>

#include "platform/xaml/InputEventArgs.h"
#include "platform/xaml/UIElement.h"

namespace Platform::Xaml::Input {

enum class FocusNavigationDirection { Next = 0, Previous = 1, Up = 2, Down = 3, Left = 4, Right = 5 };

// The one focused element of the window: what keys go to. Buttons, list items, the pivot and the suggest
// boxes take focus when they show, are enabled and lie at least partly inside every clip around them; with a
// split view's pane open, only the pane's elements do. UI thread.
class FocusManager {
public:
    static std::shared_ptr<UIElement> GetFocusedElement();
    static bool IsFocusable(const UIElement& element);
    // False (and focus unchanged) for an element that cannot take it.
    static bool TryFocus(const std::shared_ptr<UIElement>& element);
    static void ClearFocus();
    // Next/Previous: through the tab order, reading order by position, wrapping at the ends. The arrows: to the
    // nearest element that way, within the focused item's list when it is a list item (the list scrolls it into
    // view).
    static bool TryMoveFocus(FocusNavigationDirection direction, const std::shared_ptr<UIElement>& root);
    // Enter and Space: the focused element gets the tap that a pointer would give it. True when one was focused.
    static bool ActivateFocused();
};

}  // namespace Platform::Xaml::Input
