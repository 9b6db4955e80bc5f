#pragma once

#include <optional>

#include "platform/mvvm/Event.h"
#include "platform/xaml/Control.h"

namespace Platform::Xaml::Controls {

enum class ScrollMode { Disabled = 0, Enabled = 1, Auto = 2 };

class ScrollViewerViewChangedEventArgs {
public:
    explicit ScrollViewerViewChangedEventArgs(bool isIntermediate) : _isIntermediate(isIntermediate) {}
    bool IsIntermediate() const { return _isIntermediate; }

private:
    bool _isIntermediate;
};

using ScrollViewerViewChangedHandler = std::function<void(const IInspectable& sender, const ScrollViewerViewChangedEventArgs& e)>;

// Shows a window onto its content and moves the content under it. Vertical scrolling is on and horizontal
// off unless the modes say otherwise; offsets stay between 0 and the scrollable extent.
class ScrollViewer : public ContentControl {
public:
    ScrollViewer() = default;

    static const DependencyProperty& HorizontalScrollModeProperty();
    static const DependencyProperty& VerticalScrollModeProperty();
    ScrollMode HorizontalScrollMode() const { return GetValueAs<ScrollMode>(HorizontalScrollModeProperty()); }
    void HorizontalScrollMode(ScrollMode value) { SetValue(HorizontalScrollModeProperty(), box_value(value)); }
    ScrollMode VerticalScrollMode() const { return GetValueAs<ScrollMode>(VerticalScrollModeProperty()); }
    void VerticalScrollMode(ScrollMode value) { SetValue(VerticalScrollModeProperty(), box_value(value)); }

    double HorizontalOffset() const { return _horizontalOffset; }
    double VerticalOffset() const { return _verticalOffset; }
    double ViewportWidth() const { return _viewport.Width; }
    double ViewportHeight() const { return _viewport.Height; }
    double ExtentWidth() const { return _extent.Width; }
    double ExtentHeight() const { return _extent.Height; }
    double ScrollableWidth() const { return std::max(0.0, _extent.Width - _viewport.Width); }
    double ScrollableHeight() const { return std::max(0.0, _extent.Height - _viewport.Height); }
    float ZoomFactor() const { return 1.0f; }

    // Moves to the given offsets (null: keep that axis). Headless, the move lands at once; with animation
    // the view first reports an intermediate step, as the platform's animated move does. True when accepted.
    bool ChangeView(std::optional<double> horizontalOffset, std::optional<double> verticalOffset, std::optional<float> zoomFactor,
                    bool disableAnimation = false);

    event_token ViewChanged(ScrollViewerViewChangedHandler handler) { return _viewChanged.Add(std::move(handler)); }
    void ViewChanged(event_token token) { _viewChanged.Remove(token); }

    // How the last accepted ChangeView moved: for a painter and for tests.
    bool LastChangeAnimated() const { return _lastChangeAnimated; }

protected:
    Size MeasureOverride(Size availableSize) override;
    Size ArrangeOverride(Size finalSize) override;

private:
    bool ScrollsHorizontally() const { return HorizontalScrollMode() != ScrollMode::Disabled; }
    bool ScrollsVertically() const { return VerticalScrollMode() != ScrollMode::Disabled; }
    void Clamp();

    double _horizontalOffset = 0;
    double _verticalOffset = 0;
    Size _viewport;
    Size _extent;
    bool _lastChangeAnimated = false;
    Mvvm::Event<const IInspectable&, const ScrollViewerViewChangedEventArgs&> _viewChanged;
};

}  // namespace Platform::Xaml::Controls
