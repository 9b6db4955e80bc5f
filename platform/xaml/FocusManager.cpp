/*
 * Holds the one focused element of the process and moves it in reading order or by direction.
 * TryMoveFocus collects candidates from a visual tree, picks one, scrolls it into view if it is a
 * list's item, and passes it to TryFocus, which checks it again before storing it. The reference
 * is weak, so focus does not keep an element alive. Changes made through TryFocus and ClearFocus
 * ask for a repaint.
 */
#include "platform/xaml/FocusManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/ButtonBase.h"
#include "platform/xaml/Clipping.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Pivot.h"
#include "platform/xaml/RenderInvalidation.h"
#include "platform/xaml/SplitView.h"

namespace Platform::Xaml::Input {

namespace {

std::weak_ptr<UIElement>& Focused() {
    static std::weak_ptr<UIElement> focused;
    return focused;
}

// A closed list of kinds, derived classes included: a new sort of focusable control has to be
// added here, or TryFocus refuses it.
bool IsFocusableKind(const UIElement& element) {
    return dynamic_cast<const Controls::Primitives::ButtonBase*>(&element) ||
           dynamic_cast<const Controls::Primitives::SelectorItem*>(&element) ||
           dynamic_cast<const Controls::AutoSuggestBox*>(&element) || dynamic_cast<const Controls::Pivot*>(&element);
}

void Collect(const std::shared_ptr<UIElement>& element, std::vector<std::shared_ptr<UIElement>>& out) {
    if (!element || element->Visibility() == Visibility::Collapsed) return;
    // While the pane is open only the pane is searched, so this split view's other content offers
    // no candidates.
    if (const auto* split = dynamic_cast<const Controls::SplitView*>(element.get()); split && split->IsPaneOpen()) {
        Collect(split->Pane(), out);
        return;
    }
    // No return after the push: a focusable element's children are searched too and may be
    // candidates beside it.
    if (FocusManager::IsFocusable(*element)) out.push_back(element);
    for (std::size_t i = 0; i < element->VisualChildCount(); ++i) Collect(element->VisualChild(i), out);
}

Point CentreOf(const UIElement& element) { return InputInjector::Centre(element); }

// Null for anything but a SelectorItem, so a plain button within a list's row is not tied to that
// list. With nested lists the nearest one wins.
Controls::ListViewBase* OwningList(const UIElement& element) {
    if (!dynamic_cast<const Controls::Primitives::SelectorItem*>(&element)) return nullptr;
    for (UIElement* a = element.VisualParent(); a; a = a->VisualParent()) {
        if (auto* list = dynamic_cast<Controls::ListViewBase*>(a)) return list;
    }
    return nullptr;
}

bool InsideSplitPane(const UIElement& element) {
    // child stays one step below the parent being tested, so at a split view it is the branch that
    // holds the element and can be compared with the pane.
    for (const UIElement* child = &element; child->VisualParent(); child = child->VisualParent()) {
        if (const auto* split = dynamic_cast<const Controls::SplitView*>(child->VisualParent())) {
            return split->IsPaneOpen() ? split->Pane().get() == child : true;
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<UIElement> FocusManager::GetFocusedElement() {
    auto focused = Focused().lock();
    // An element can leave the live tree while others still hold it; lock() alone would go on
    // returning it.
    if (focused && !focused->IsLive()) {
        Focused().reset();
        return nullptr;
    }
    return focused;
}

namespace {
// Focusable but for the clips: a list's items just outside its viewport, which the arrows scroll into view.
bool CouldTakeFocus(const UIElement& element) {
    if (!element.IsLive() || !IsFocusableKind(element)) return false;
    if (const auto* control = dynamic_cast<const Controls::Control*>(&element); control && !control->IsEnabled()) return false;
    // Starts at the element and climbs, because a collapsed ancestor hides it whatever its own
    // Visibility says.
    for (const UIElement* e = &element; e; e = e->VisualParent()) {
        if (e->Visibility() == Visibility::Collapsed) return false;
    }
    return InsideSplitPane(element);
}

void CollectItems(const std::shared_ptr<UIElement>& element, std::vector<std::shared_ptr<UIElement>>& out) {
    if (!element || element->Visibility() == Visibility::Collapsed) return;
    // An item ends the descent, so lists nested inside an item add nothing.
    if (dynamic_cast<const Controls::Primitives::SelectorItem*>(element.get())) {
        if (CouldTakeFocus(*element)) out.push_back(element);
        return;
    }
    for (std::size_t i = 0; i < element->VisualChildCount(); ++i) CollectItems(element->VisualChild(i), out);
}

void BringIntoView(const std::shared_ptr<UIElement>& element) {
    auto* list = OwningList(*element);
    if (!list) return;
    const auto index = list->IndexFromContainer(std::static_pointer_cast<DependencyObject>(element));
    // A negative index means there is no item to scroll to.
    if (index >= 0) list->ScrollIntoView(list->ItemAt(static_cast<std::size_t>(index)));
}
}  // namespace

bool FocusManager::IsFocusable(const UIElement& element) {
    if (!CouldTakeFocus(element)) return false;
    const Rect visible = VisibleWindowRect(element);
    return visible.Width > 0 && visible.Height > 0;
}

bool FocusManager::TryFocus(const std::shared_ptr<UIElement>& element) {
    if (!element || !IsFocusable(*element)) return false;
    // Focusing the same element again succeeds without a repaint.
    if (Focused().lock() != element) {
        Focused() = element;
        RenderInvalidation::Invalidate();
    }
    return true;
}

void FocusManager::ClearFocus() {
    // True both when nothing was ever focused and when the element is gone; neither needs a
    // repaint.
    if (Focused().expired()) return;
    Focused().reset();
    RenderInvalidation::Invalidate();
}

bool FocusManager::TryMoveFocus(FocusNavigationDirection direction, const std::shared_ptr<UIElement>& root) {
    std::vector<std::shared_ptr<UIElement>> candidates;
    Collect(root, candidates);
    if (candidates.empty()) return false;
    const auto focused = GetFocusedElement();

    if (direction == FocusNavigationDirection::Next || direction == FocusNavigationDirection::Previous) {
        // Reading order: rows from the top, then left to right within a row.
        std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
            // Positions are taken relative to the window, so that elements with different parents
            // can be compared.
            const Point pa = a->TransformToVisual(nullptr).TransformPoint({0, 0});
            const Point pb = b->TransformToVisual(nullptr).TransformPoint({0, 0});
            if (std::abs(pa.Y - pb.Y) > 0.5) return pa.Y < pb.Y;
            return pa.X < pb.X;
        });
        const auto it = std::find(candidates.begin(), candidates.end(), focused);
        const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(candidates.size());
        std::ptrdiff_t index = 0;
        // With no focus, or focus outside the candidates, Next starts at the first and Previous at
        // the last.
        if (it == candidates.end()) {
            index = direction == FocusNavigationDirection::Next ? 0 : count - 1;
        } else {
            const std::ptrdiff_t step = direction == FocusNavigationDirection::Next ? 1 : -1;
            // Adding count keeps the dividend from going negative, as % would then give a negative
            // index. With 3 candidates, Previous from 0 gives (0 - 1 + 3) % 3 = 2, and Next from 2
            // gives (2 + 1 + 3) % 3 = 0.
            index = ((it - candidates.begin()) + step + count) % count;
        }
        const auto& next = candidates[static_cast<std::size_t>(index)];
        BringIntoView(next);
        return TryFocus(next);
    }

    // The direction plays no part here: the first candidate in tree order takes the focus.
    if (!focused) return TryFocus(candidates.front());
    auto* list = OwningList(*focused);
    // From a list's item the arrows stay within that list, and its items scrolled out of view
    // count as well. Next and Previous have returned above and are not bound this way.
    if (list) {
        candidates.clear();
        CollectItems(std::static_pointer_cast<UIElement>(list->shared_from_this()), candidates);
    }
    const Point from = CentreOf(*focused);
    std::shared_ptr<UIElement> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const auto& candidate : candidates) {
        if (candidate == focused) continue;
        if (list && OwningList(*candidate) != list) continue;
        const Point to = CentreOf(*candidate);
        const double dx = to.X - from.X;
        const double dy = to.Y - from.Y;
        double along = 0;
        double across = 0;
        // along is the distance in the chosen direction, positive when ahead, and across the
        // sideways offset. Y grows downwards, so Up negates dy: from (100, 100) to (130, 40),
        // along is 60 and across 30.
        switch (direction) {
        case FocusNavigationDirection::Left:
            along = -dx;
            across = dy;
            break;
        case FocusNavigationDirection::Right:
            along = dx;
            across = dy;
            break;
        case FocusNavigationDirection::Up:
            along = -dy;
            across = dx;
            break;
        default:
            along = dy;
            across = dx;
            break;
        }
        // Drops what lies behind or level with the focused element.
        if (along <= 0.5) continue;
        // Staying in line counts more than being near.
        const double score = along + 2 * std::abs(across);
        // The strict comparison leaves a tie with the candidate found first.
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    // Nothing lies that way, as at a list's edge, and the focus stays where it is.
    if (!best) return false;
    // Has to come before TryFocus, which refuses an element that is clipped away entirely.
    BringIntoView(best);
    return TryFocus(best);
}

bool FocusManager::ActivateFocused() {
    const auto focused = GetFocusedElement();
    if (!focused) return false;
    // Activation is a mouse tap at the element's centre; true says only that the tap was sent, not
    // what came of it.
    InputInjector::TapAt(*focused, InputInjector::Centre(*focused), PointerDeviceType::Mouse);
    return true;
}

}  // namespace Platform::Xaml::Input
