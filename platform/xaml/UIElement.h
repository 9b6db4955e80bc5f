#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/xaml/DependencyObject.h"
#include "platform/xaml/Foundation.h"
#include "platform/xaml/InputEventArgs.h"
#include "platform/xaml/RoutedEvent.h"

namespace Platform::Xaml {

// An element of the visual tree: it has visual children, takes part in layout and raises routed events.
// The layout pass gives it a rectangle in its parent's coordinates; a window backend paints from those.
class UIElement : public DependencyObject {
public:
    ~UIElement() override;

    static const DependencyProperty& VisibilityProperty();
    static const DependencyProperty& OpacityProperty();
    static const DependencyProperty& ManipulationModeProperty();
    static const DependencyProperty& IsHitTestVisibleProperty();

    Xaml::Visibility Visibility() const { return GetValueAs<Xaml::Visibility>(VisibilityProperty()); }
    void Visibility(Xaml::Visibility value) { SetValue(VisibilityProperty(), box_value(value)); }
    double Opacity() const { return GetValueAs<double>(OpacityProperty()); }
    void Opacity(double value) { SetValue(OpacityProperty(), box_value(value)); }
    Input::ManipulationModes ManipulationMode() const { return GetValueAs<Input::ManipulationModes>(ManipulationModeProperty()); }
    void ManipulationMode(Input::ManipulationModes value) { SetValue(ManipulationModeProperty(), box_value(value)); }
    bool IsHitTestVisible() const { return GetValueAs<bool>(IsHitTestVisibleProperty()); }
    void IsHitTestVisible(bool value) { SetValue(IsHitTestVisibleProperty(), box_value(value)); }

    // Routed events.
    static const RoutedEvent& TappedEvent();
    static const RoutedEvent& PointerPressedEvent();
    static const RoutedEvent& PointerEnteredEvent();
    static const RoutedEvent& PointerExitedEvent();
    static const RoutedEvent& KeyDownEvent();
    static const RoutedEvent& ManipulationStartedEvent();
    static const RoutedEvent& ManipulationDeltaEvent();
    static const RoutedEvent& ManipulationCompletedEvent();

    event_token Tapped(Input::TappedEventHandler handler);
    void Tapped(event_token token);
    event_token PointerPressed(Input::PointerEventHandler handler);
    void PointerPressed(event_token token);
    event_token PointerEntered(Input::PointerEventHandler handler);
    void PointerEntered(event_token token);
    event_token PointerExited(Input::PointerEventHandler handler);
    void PointerExited(event_token token);
    event_token KeyDown(Input::KeyEventHandler handler);
    void KeyDown(event_token token);
    event_token ManipulationStarted(Input::ManipulationStartedEventHandler handler);
    void ManipulationStarted(event_token token);
    event_token ManipulationDelta(Input::ManipulationDeltaEventHandler handler);
    void ManipulationDelta(event_token token);
    event_token ManipulationCompleted(Input::ManipulationCompletedEventHandler handler);
    void ManipulationCompleted(event_token token);

    // handledEventsToo: also called after an earlier handler on the route set Handled.
    event_token AddHandler(const RoutedEvent& routedEvent, RoutedEventHandler handler, bool handledEventsToo);
    void RemoveHandler(const RoutedEvent& routedEvent, event_token token);
    // Raises the event here and on every ancestor in turn, from this element as original source.
    void RaiseEvent(const RoutedEvent& routedEvent, RoutedEventArgs& args);
    // The same, with the route ending below stopBefore: pointer enter and exit reach only the elements that
    // joined or left the hovered chain.
    void RaiseEvent(const RoutedEvent& routedEvent, RoutedEventArgs& args, const UIElement* stopBefore);

    // Visual tree.
    UIElement* VisualParent() const { return _visualParent; }
    std::size_t VisualChildCount() const { return _visualChildren.size(); }
    const std::shared_ptr<UIElement>& VisualChild(std::size_t index) const;

    // From this element's coordinates to the other's; null: to the window's.
    GeneralTransform TransformToVisual(const UIElement* visual) const;
    GeneralTransform TransformToVisual(const std::shared_ptr<UIElement>& visual) const { return TransformToVisual(visual.get()); }

    // Layout.
    void Measure(Size availableSize);
    void Arrange(Rect finalRect);
    Size DesiredSize() const { return _desiredSize; }
    Size RenderSize() const { return _renderSize; }
    // The rectangle the last arrange gave, in the parent's coordinates.
    Rect LayoutSlot() const { return {_offset.X, _offset.Y, _renderSize.Width, _renderSize.Height}; }
    void InvalidateMeasure();
    void InvalidateArrange();
    // Runs the pending layout of this element's tree now, then its size-change and load events.
    void UpdateLayout();

    // In a tree that a window shows.
    bool IsLive() const { return _isLive; }

protected:
    UIElement() = default;

    void AppendVisualChild(std::shared_ptr<UIElement> child);
    void InsertVisualChild(std::size_t index, std::shared_ptr<UIElement> child);
    void RemoveVisualChildAt(std::size_t index);
    void RemoveVisualChild(const UIElement* child);
    void ClearVisualChildren();

    // Returns the desired size; the default stacks the children on top of each other.
    virtual Size MeasureCore(Size availableSize);
    // Returns the size actually used; positions are set by calling Arrange on the children.
    virtual Size ArrangeCore(Rect finalRect);
    // The offset from this element to its parent's coordinates; a scroll viewer moves its content with it.
    void VisualOffset(Point offset);

    virtual void OnLive() {}
    virtual void OnNotLive() {}
    virtual void OnRenderSizeChanged(Size previousSize, Size newSize);
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;

    template <class Args, class Handler>
    event_token AddTypedHandler(const RoutedEvent& routedEvent, Handler handler) {
        if (!handler) throw ArgumentNullException("handler");
        return AddHandler(
            routedEvent,
            [handler = std::move(handler)](const IInspectable& sender, RoutedEventArgs& e) {
                handler(sender, static_cast<Args&>(e));
            },
            false);
    }

private:
    friend class Window;
    friend class LayoutManager;
    void SetLive(bool live);
    void AttachChild(UIElement& child);
    Point WindowOffset() const;

    struct HandlerEntry {
        const RoutedEvent* routedEvent;
        event_token token;
        std::shared_ptr<RoutedEventHandler> handler;
        bool handledEventsToo;
    };

    UIElement* _visualParent = nullptr;
    std::vector<std::shared_ptr<UIElement>> _visualChildren;
    std::vector<HandlerEntry> _handlers;
    std::int64_t _lastToken = 0;

    Size _desiredSize;
    Size _renderSize;
    Point _offset;
    Size _lastAvailable{-1, -1};
    Rect _lastFinalRect{0, 0, -1, -1};
    bool _measureDirty = true;
    bool _arrangeDirty = true;
    bool _isLive = false;
};

}  // namespace Platform::Xaml
