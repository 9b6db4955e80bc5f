#pragma once

#include "platform/xaml/UIElement.h"

namespace Platform::Xaml {

// Whether what an element and its descendants show stops at its own rectangle: a scroll viewer always; any
// other element when layout gave it less room than it asked for, as the platform's layout clip does.
// Painting and hit testing follow the same rule.
bool ClipsToBounds(const UIElement& element);

// The element's rectangle in window coordinates, cut by every clipping ancestor; empty when nothing shows.
Rect VisibleWindowRect(const UIElement& element);

}  // namespace Platform::Xaml
