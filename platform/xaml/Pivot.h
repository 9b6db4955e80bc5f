#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mvvm/Event.h"
#include "platform/xaml/ItemsControl.h"

namespace Platform::Xaml::Controls {

class PivotItem : public ContentControl {
public:
    static const DependencyProperty& HeaderProperty();
    IInspectable Header() const { return GetValue(HeaderProperty()); }
    void Header(IInspectable value) { SetValue(HeaderProperty(), std::move(value)); }
};

using SelectionChangedHandler = std::function<void(const IInspectable& sender, RoutedEventArgs& e)>;

// Tabs: one item shown at a time, chosen by SelectedIndex (-1 without items). The headers stand in a strip
// along the top, left to right; a tap on one selects it, and Left/Right move the selection.
class Pivot : public ItemsControl {
public:
    Pivot();
    static constexpr double HeaderFontSize = 16;
    static constexpr double HeaderPadding = 12;
    static constexpr double HeaderStripHeight = 40;

    static const DependencyProperty& SelectedIndexProperty();
    std::int32_t SelectedIndex() const { return GetValueAs<std::int32_t>(SelectedIndexProperty()); }
    void SelectedIndex(std::int32_t value) { SetValue(SelectedIndexProperty(), box_value(value)); }
    event_token SelectionChanged(SelectionChangedHandler handler) { return _selectionChanged.Add(std::move(handler)); }
    void SelectionChanged(event_token token) { _selectionChanged.Remove(token); }

    // The header text of each item, and where each header stands in the pivot's own coordinates.
    std::string HeaderText(std::size_t index) const;
    std::vector<Rect> HeaderRects() const;
    // The header under a point in the pivot's coordinates, or -1.
    std::int32_t HeaderIndexAt(Point position) const;

protected:
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;
    Size MeasureOverride(Size availableSize) override;

private:
    Mvvm::Event<const IInspectable&, RoutedEventArgs&> _selectionChanged;
};

}  // namespace Platform::Xaml::Controls
