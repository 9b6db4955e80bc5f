/*
 * Implements the element of the visual tree: child links, routed events and two-step layout. A
 * parent owns its children through shared pointers, while a child points back with a raw pointer
 * that attaching sets and removal clears. Changes mark the element and its ancestors dirty;
 * Measure then settles the desired size and Arrange the offset and render size, both skipping work
 * when clean and given the same input. The live flag spreads from parent to children and decides
 * whether a change schedules a layout pass or a repaint.
 */
#include "platform/xaml/UIElement.h"
#include "platform/xaml/MarkupRegistration.h"
#include "platform/xaml/RenderInvalidation.h"

#include <algorithm>
#include <cmath>

#include "platform/xaml/LayoutManager.h"

namespace Platform::Xaml {

namespace {

// Callers keep the result in a function-local static, so each property registers once, at first
// use, and its address can serve as its identity.
const DependencyProperty& RegisterUIElementProperty(const char* name, IInspectable defaultValue, TypeName type) {
    return DependencyProperty::Register(name, type, xaml_typename<UIElement>(), PropertyMetadata(std::move(defaultValue)));
}

}  // namespace

UIElement::~UIElement() {
    // A child may outlive this element through another shared pointer, so its raw parent pointer
    // must not be left behind.
    for (auto& child : _visualChildren) child->_visualParent = nullptr;
}

const DependencyProperty& UIElement::VisibilityProperty() {
    static const auto& p =
        RegisterUIElementProperty("Visibility", box_value(Xaml::Visibility::Visible), xaml_typename<Xaml::Visibility>());
    return p;
}
const DependencyProperty& UIElement::OpacityProperty() {
    static const auto& p = RegisterUIElementProperty("Opacity", box_value(1.0), xaml_typename<double>());
    return p;
}
const DependencyProperty& UIElement::ManipulationModeProperty() {
    static const auto& p = RegisterUIElementProperty("ManipulationMode", box_value(Input::ManipulationModes::System),
                                                     xaml_typename<Input::ManipulationModes>());
    return p;
}
const DependencyProperty& UIElement::IsHitTestVisibleProperty() {
    static const auto& p = RegisterUIElementProperty("IsHitTestVisible", box_value(true), xaml_typename<bool>());
    return p;
}

// Each event is one static object, and handlers are matched by its address, not its name; a copy
// of a RoutedEvent would match no handler.
#define QUILLORA_ROUTED_EVENT(Name)                  \
    const RoutedEvent& UIElement::Name##Event() {    \
        static const RoutedEvent routedEvent(#Name); \
        return routedEvent;                          \
    }
QUILLORA_ROUTED_EVENT(Tapped)
QUILLORA_ROUTED_EVENT(PointerPressed)
QUILLORA_ROUTED_EVENT(PointerEntered)
QUILLORA_ROUTED_EVENT(PointerExited)
QUILLORA_ROUTED_EVENT(KeyDown)
QUILLORA_ROUTED_EVENT(ManipulationStarted)
QUILLORA_ROUTED_EVENT(ManipulationDelta)
QUILLORA_ROUTED_EVENT(ManipulationCompleted)
#undef QUILLORA_ROUTED_EVENT

#define QUILLORA_TYPED_EVENT(Name, Args, Handler)                               \
    event_token UIElement::Name(Input::Handler handler) {                       \
        return AddTypedHandler<Input::Args>(Name##Event(), std::move(handler)); \
    }                                                                           \
    void UIElement::Name(event_token token) { RemoveHandler(Name##Event(), token); }
QUILLORA_TYPED_EVENT(Tapped, TappedRoutedEventArgs, TappedEventHandler)
QUILLORA_TYPED_EVENT(PointerPressed, PointerRoutedEventArgs, PointerEventHandler)
QUILLORA_TYPED_EVENT(PointerEntered, PointerRoutedEventArgs, PointerEventHandler)
QUILLORA_TYPED_EVENT(PointerExited, PointerRoutedEventArgs, PointerEventHandler)
QUILLORA_TYPED_EVENT(KeyDown, KeyRoutedEventArgs, KeyEventHandler)
QUILLORA_TYPED_EVENT(ManipulationStarted, ManipulationStartedRoutedEventArgs, ManipulationStartedEventHandler)
QUILLORA_TYPED_EVENT(ManipulationDelta, ManipulationDeltaRoutedEventArgs, ManipulationDeltaEventHandler)
QUILLORA_TYPED_EVENT(ManipulationCompleted, ManipulationCompletedRoutedEventArgs, ManipulationCompletedEventHandler)
#undef QUILLORA_TYPED_EVENT

event_token UIElement::AddHandler(const RoutedEvent& routedEvent, RoutedEventHandler handler, bool handledEventsToo) {
    if (!handler) throw ArgumentNullException("handler");
    // Tokens count up from 1 per element and are not reused, so a token means something only on
    // the element that issued it.
    const event_token token{++_lastToken};
    // The handler sits behind a shared pointer so that RaiseEvent can copy entries cheaply and
    // keep a handler alive while it runs, even if it removes itself.
    _handlers.push_back({&routedEvent, token, std::make_shared<RoutedEventHandler>(std::move(handler)), handledEventsToo});
    return token;
}

void UIElement::RemoveHandler(const RoutedEvent& routedEvent, event_token token) {
    // Both event and token must match; an unknown pair removes nothing.
    std::erase_if(_handlers, [&](const HandlerEntry& e) { return e.routedEvent == &routedEvent && e.token == token; });
}

void UIElement::RaiseEvent(const RoutedEvent& routedEvent, RoutedEventArgs& args) { RaiseEvent(routedEvent, args, nullptr); }

void UIElement::RaiseEvent(const RoutedEvent& routedEvent, RoutedEventArgs& args, const UIElement* stopBefore) {
    // The route is fixed before the first handler runs; handlers that move elements change the next event.
    std::vector<std::shared_ptr<UIElement>> route;
    // With A inside B inside C, raising on A with stopBefore C gives the route A, B. A null
    // stopBefore, or one that is not an ancestor, lets the route run to the root.
    for (UIElement* element = this; element && element != stopBefore; element = element->_visualParent) {
        // Shared ownership keeps every element of the route alive even if a handler takes it out
        // of the tree.
        auto shared = std::static_pointer_cast<UIElement>(element->shared_from_this());
        route.push_back(std::move(shared));
    }
    // A source set by the caller is kept; otherwise it is the element the event was raised on,
    // while sender changes along the route.
    if (args.OriginalSource().IsNull()) args.OriginalSource(AsInspectable());
    for (const auto& element : route) {
        // Handlers are copied when the route reaches the element, so adding or removing them
        // meanwhile cannot disturb the loop. One removed by an earlier handler of the same element
        // still runs this time.
        std::vector<HandlerEntry> handlers;
        for (const auto& entry : element->_handlers) {
            if (entry.routedEvent == &routedEvent) handlers.push_back(entry);
        }
        if (handlers.empty()) continue;
        const IInspectable sender = element->AsInspectable();
        // Handled stops the route between elements: every handler of one element runs once it has begun.
        const bool handledBefore = args.Handled();
        for (const auto& entry : handlers) {
            // If a handler on A sets Handled, the rest of A's handlers still run, but on its
            // parent only those added with handledEventsToo do. The walk itself goes on to the
            // root for their sake.
            if (handledBefore && !entry.handledEventsToo) continue;
            (*entry.handler)(sender, args);
        }
    }
}

const std::shared_ptr<UIElement>& UIElement::VisualChild(std::size_t index) const {
    if (index >= _visualChildren.size()) throw ArgumentOutOfRangeException("index");
    return _visualChildren[index];
}

void UIElement::AttachChild(UIElement& child) {
    // An element has one parent at a time: moving it means removing it from the old parent first.
    if (child._visualParent) throw InvalidOperationException("Element is already the child of another element.");
    child._visualParent = this;
    // A child joining a live tree becomes live here, before InsertVisualChild puts it in the list,
    // so its OnLive can see the parent but the parent does not list it yet.
    if (_isLive) child.SetLive(true);
    InvalidateMeasure();
}

void UIElement::AppendVisualChild(std::shared_ptr<UIElement> child) {
    InsertVisualChild(_visualChildren.size(), std::move(child));
}

void UIElement::InsertVisualChild(std::size_t index, std::shared_ptr<UIElement> child) {
    // The checks here and in AttachChild come before the list changes, so a refused child leaves
    // this element as it was. An index equal to the count is valid and appends.
    if (!child) throw ArgumentNullException("child");
    if (index > _visualChildren.size()) throw ArgumentOutOfRangeException("index");
    AttachChild(*child);
    _visualChildren.insert(_visualChildren.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    if (_isLive) RenderInvalidation::Invalidate();
}

void UIElement::RemoveVisualChildAt(std::size_t index) {
    if (index >= _visualChildren.size()) throw ArgumentOutOfRangeException("index");
    // The local pointer keeps the child alive through the erase and the calls below, even when
    // this list held the last reference.
    auto child = std::move(_visualChildren[index]);
    _visualChildren.erase(_visualChildren.begin() + static_cast<std::ptrdiff_t>(index));
    // The link is cleared before SetLive, so OnNotLive runs on an element that is already
    // detached.
    child->_visualParent = nullptr;
    if (child->_isLive) child->SetLive(false);
    InvalidateMeasure();
    if (_isLive) RenderInvalidation::Invalidate();
}

// A pointer that is not among the children is ignored, unlike a bad index in RemoveVisualChildAt,
// which throws.
void UIElement::RemoveVisualChild(const UIElement* child) {
    const auto it =
        std::find_if(_visualChildren.begin(), _visualChildren.end(), [child](const auto& c) { return c.get() == child; });
    if (it != _visualChildren.end()) RemoveVisualChildAt(static_cast<std::size_t>(it - _visualChildren.begin()));
}

// Removing from the end spares shifting the rest, and going through RemoveVisualChildAt gives each
// child its detach steps.
void UIElement::ClearVisualChildren() {
    while (!_visualChildren.empty()) RemoveVisualChildAt(_visualChildren.size() - 1);
}

void UIElement::SetLive(bool live) {
    if (_isLive == live) return;
    _isLive = live;
    if (live) {
        // Sizes settled outside a live tree are not relied on: both flags are set so that the
        // coming pass lays the element out again.
        _measureDirty = _arrangeDirty = true;
        OnLive();
    } else {
        OnNotLive();
    }
    // The element's own hook runs before its children change, both on entering and on leaving.
    for (const auto& child : _visualChildren) child->SetLive(live);
    if (live) LayoutManager::Current().SchedulePass();
}

// Sums the offsets up to the root: an element at 5,5 in a parent at 10,20 under a root at 0,0
// gives 15,25.
Point UIElement::WindowOffset() const {
    Point offset;
    for (const UIElement* element = this; element; element = element->_visualParent) {
        offset.X += element->_offset.X;
        offset.Y += element->_offset.Y;
    }
    return offset;
}

GeneralTransform UIElement::TransformToVisual(const UIElement* visual) const {
    const Point from = WindowOffset();
    // Both offsets are taken from the root, so the difference converts between them: from 30,50 to
    // an element at 10,20 gives 20,30. This assumes both elements share a tree.
    const Point to = visual ? visual->WindowOffset() : Point{};
    return GeneralTransform({from.X - to.X, from.Y - to.Y});
}

void UIElement::InvalidateMeasure() {
    for (UIElement* element = this; element; element = element->_visualParent) {
        // An ancestor already marked ends the walk, since the call that marked it went on upwards.
        // This element is no reason to stop: it may be dirty from the start and newly attached
        // under a clean parent.
        if (element->_measureDirty && element != this) break;
        element->_measureDirty = true;
        element->_arrangeDirty = true;
    }
    if (_isLive) LayoutManager::Current().SchedulePass();
}

void UIElement::InvalidateArrange() {
    for (UIElement* element = this; element; element = element->_visualParent) {
        if (element->_arrangeDirty && element != this) break;
        // Only the arrange flag is set, so the desired sizes stay and Measure can still return
        // early.
        element->_arrangeDirty = true;
    }
    if (_isLive) LayoutManager::Current().SchedulePass();
}

void UIElement::Measure(Size availableSize) {
    if (!_measureDirty && availableSize == _lastAvailable) return;
    _lastAvailable = availableSize;
    // Cleared before MeasureCore, so that an invalidation raised during measuring is not lost.
    _measureDirty = false;
    // A new measure may change how children are placed, so the next Arrange must run even for the
    // same rectangle.
    _arrangeDirty = true;
    if (Visibility() == Xaml::Visibility::Collapsed) {
        // A collapsed element takes no room, and its children are not measured.
        _desiredSize = {};
        return;
    }
    const Size desired = MeasureCore(availableSize);
    // Infinite, NaN and negative results become 0, so a parent can add up sizes without checks: a
    // width of -5 and an infinite height give 0 by 0.
    _desiredSize = {std::isfinite(desired.Width) ? std::max(0.0, desired.Width) : 0.0,
                    std::isfinite(desired.Height) ? std::max(0.0, desired.Height) : 0.0};
}

void UIElement::Arrange(Rect finalRect) {
    // Arranging needs a current measure. The initial width of -1 marks an element never measured,
    // which then measures with the size of its slot: a slot of 100 by 40 gives Measure with 100 by
    // 40.
    if (_measureDirty) Measure(_lastAvailable.Width < 0 ? Size{finalRect.Width, finalRect.Height} : _lastAvailable);
    if (!_arrangeDirty && finalRect == _lastFinalRect) return;
    _lastFinalRect = finalRect;
    _arrangeDirty = false;
    const Size previous = _renderSize;
    // This replaces an offset set through VisualOffset, so an owner that shifts a child has to do
    // so again after arranging it.
    _offset = {finalRect.X, finalRect.Y};
    if (Visibility() == Xaml::Visibility::Collapsed) {
        _renderSize = {};
    } else {
        _renderSize = ArrangeCore(finalRect);
    }
    if (!(previous == _renderSize)) OnRenderSizeChanged(previous, _renderSize);
    if (_isLive) RenderInvalidation::Invalidate();
}

void UIElement::VisualOffset(Point offset) {
    if (offset == _offset) return;
    // Moves the element without a layout pass; only a repaint is needed, as sizes do not change.
    _offset = offset;
    if (_isLive) RenderInvalidation::Invalidate();
}

// The largest width and height count separately: children of 100 by 20 and 40 by 60 give 100 by
// 60, and no children give 0 by 0.
Size UIElement::MeasureCore(Size availableSize) {
    Size desired;
    for (const auto& child : _visualChildren) {
        child->Measure(availableSize);
        desired.Width = std::max(desired.Width, child->DesiredSize().Width);
        desired.Height = std::max(desired.Height, child->DesiredSize().Height);
    }
    return desired;
}

Size UIElement::ArrangeCore(Rect finalRect) {
    // The slot starts at 0,0 because a child's rectangle is in this element's coordinates, not its
    // parent's.
    for (const auto& child : _visualChildren) child->Arrange({0, 0, finalRect.Width, finalRect.Height});
    return {finalRect.Width, finalRect.Height};
}

void UIElement::OnRenderSizeChanged(Size previousSize, Size newSize) {
    // The change is queued rather than raised here, in the middle of an arrange. Overrides that
    // still want the event must call this one.
    LayoutManager::Current().QueueSizeChanged(std::static_pointer_cast<UIElement>(weak_from_this().lock()), previousSize,
                                              newSize);
}

void UIElement::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    // Visibility decides whether the element takes room, so it needs a new measure; for the other
    // properties a repaint is enough here.
    if (&e.Property() == &VisibilityProperty()) InvalidateMeasure();
    if (_isLive) RenderInvalidation::Invalidate();
}

void UIElement::UpdateLayout() {
    UIElement* root = this;
    while (root->_visualParent) root = root->_visualParent;
    // Layout starts at the root, since an ancestor's size can decide this element's. Queued events
    // follow once the whole tree is settled.
    LayoutManager::Current().LayoutTree(*root);
    LayoutManager::Current().RaiseQueuedEvents(false);
}

}  // namespace Platform::Xaml

namespace Platform::Xaml::Markup {

void RegisterUIElementMarkup() {
    XamlTypeRegistry::RegisterEnum<Visibility>({{"Visible", Visibility::Visible}, {"Collapsed", Visibility::Collapsed}});
    XamlTypeRegistry::RegisterEnum<Input::ManipulationModes>({{"None", Input::ManipulationModes::None},
                                                              {"TranslateX", Input::ManipulationModes::TranslateX},
                                                              {"TranslateY", Input::ManipulationModes::TranslateY},
                                                              {"All", Input::ManipulationModes::All},
                                                              {"System", Input::ManipulationModes::System}});
    XamlTypeRegistry::RegisterEnum<System::VirtualKey>({{"None", System::VirtualKey::None},
                                                        {"Enter", System::VirtualKey::Enter},
                                                        {"Escape", System::VirtualKey::Escape},
                                                        {"Space", System::VirtualKey::Space},
                                                        {"Back", System::VirtualKey::Back},
                                                        {"Tab", System::VirtualKey::Tab}});
    // Properties register at their first use; markup finds them by name, so each is used here first.
    (void)UIElement::VisibilityProperty();
    (void)UIElement::OpacityProperty();
    (void)UIElement::ManipulationModeProperty();
    (void)UIElement::IsHitTestVisibleProperty();
    auto& uiElement = RegisterType<UIElement, DependencyObject>("UIElement");
    // These names repeat those of the routed events defined above; a new event has to be added in
    // both places.
    for (const char* e : {"Tapped", "PointerPressed", "PointerEntered", "PointerExited", "KeyDown", "ManipulationStarted",
                          "ManipulationDelta", "ManipulationCompleted"}) {
        uiElement.events[e] = true;
    }
}

}  // namespace Platform::Xaml::Markup
