/*
 * Defines the panels and the values they lay out by. A Panel owns a child collection that refers
 * back to it, and the concrete panels override the measure and arrange steps. A child's place in a
 * Grid or Canvas is stored on the child through attached properties, which the static Get and Set
 * pairs unbox and box as one fixed type. Grid keeps its definitions, which callers may share,
 * apart from the tracks it computes from them.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "platform/xaml/FrameworkElement.h"

namespace Platform::Xaml::Controls {

// Needed ahead of the definition because the collection holds a reference to its panel, while
// Panel in turn holds the collection by value.
class Panel;

// The children of a panel, in the platform's vector shape; changes go straight to the visual tree.
class UIElementCollection {
public:
    // Keeps a plain reference without ownership, so the collection must not be used after its
    // panel is gone.
    explicit UIElementCollection(Panel& owner) : _owner(owner) {}
    std::uint32_t Size() const;
    std::shared_ptr<UIElement> GetAt(std::uint32_t index) const;
    void Append(std::shared_ptr<UIElement> element);
    void InsertAt(std::uint32_t index, std::shared_ptr<UIElement> element);
    void RemoveAt(std::uint32_t index);
    // false when the element is not a child.
    bool IndexOf(const std::shared_ptr<UIElement>& element, std::uint32_t& index) const;
    void Clear();

private:
    Panel& _owner;
};

class Panel : public FrameworkElement {
public:
    UIElementCollection& Children() { return _children; }

protected:
    // Protected, so a Panel exists only as the base of a concrete panel. Passing *this is fine
    // this early because the collection just stores the reference.
    Panel() : _children(*this) {}

private:
    // Gives the collection the panel's own access to the visual child functions it forwards to.
    friend class UIElementCollection;
    UIElementCollection _children;
};

enum class Orientation { Vertical = 0, Horizontal = 1 };

class StackPanel : public Panel {
public:
    static const DependencyProperty& OrientationProperty();
    // The Controls:: qualifier is needed because the member function hides the enum of the same
    // name inside the class.
    Controls::Orientation Orientation() const { return GetValueAs<Controls::Orientation>(OrientationProperty()); }
    void Orientation(Controls::Orientation value) { SetValue(OrientationProperty(), box_value(value)); }

protected:
    Size MeasureOverride(Size availableSize) override;
    Size ArrangeOverride(Size finalSize) override;
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;
};

enum class GridUnitType { Auto = 0, Pixel = 1, Star = 2 };

// Value is a length for Pixel and a weight for Star; Grid's sizing does not read it for Auto.
// Equality compares both fields, so two Auto lengths with different values are unequal. The
// default is one star.
struct GridLength {
    double Value = 1;
    Controls::GridUnitType GridUnitType = Controls::GridUnitType::Star;
    friend bool operator==(const GridLength&, const GridLength&) = default;
};

// Height is a plain field, so setting it does not by itself start a new layout; the grid picks it
// up at its next measure. The same goes for the width of a column.
class RowDefinition : public DependencyObject {
public:
    GridLength Height;
};

class ColumnDefinition : public DependencyObject {
public:
    GridLength Width;
};

// Rows and columns sized in pixels, to their content (Auto) or in shares of what is left (Star); without
// definitions, one cell that every child fills.
class Grid : public Panel {
public:
    static const DependencyProperty& RowProperty();
    static const DependencyProperty& ColumnProperty();
    static const DependencyProperty& RowSpanProperty();
    static const DependencyProperty& ColumnSpanProperty();
    static std::int32_t GetRow(const DependencyObject& element) {
        return unbox_value<std::int32_t>(element.GetValue(RowProperty()));
    }
    static void SetRow(DependencyObject& element, std::int32_t value) { element.SetValue(RowProperty(), box_value(value)); }
    static std::int32_t GetColumn(const DependencyObject& element) {
        return unbox_value<std::int32_t>(element.GetValue(ColumnProperty()));
    }
    static void SetColumn(DependencyObject& element, std::int32_t value) { element.SetValue(ColumnProperty(), box_value(value)); }
    static std::int32_t GetRowSpan(const DependencyObject& element) {
        return unbox_value<std::int32_t>(element.GetValue(RowSpanProperty()));
    }
    static void SetRowSpan(DependencyObject& element, std::int32_t value) {
        element.SetValue(RowSpanProperty(), box_value(value));
    }
    static std::int32_t GetColumnSpan(const DependencyObject& element) {
        return unbox_value<std::int32_t>(element.GetValue(ColumnSpanProperty()));
    }
    static void SetColumnSpan(DependencyObject& element, std::int32_t value) {
        element.SetValue(ColumnSpanProperty(), box_value(value));
    }

    // Hands out the vector itself, so edits bypass the grid and take effect at the next measure.
    // Entries must not be null, because Tracks dereferences each one.
    std::vector<std::shared_ptr<RowDefinition>>& RowDefinitions() { return _rows; }
    std::vector<std::shared_ptr<ColumnDefinition>>& ColumnDefinitions() { return _columns; }

protected:
    Size MeasureOverride(Size availableSize) override;
    Size ArrangeOverride(Size finalSize) override;

private:
    // Working state of one row or column. During measure, size is the largest desired extent among
    // the track's children; Resolve then settles the final size and offset.
    struct Track {
        GridLength length;
        double size = 0;
        double offset = 0;
    };
    std::vector<Track> Tracks(bool rows) const;
    static void Resolve(std::vector<Track>& tracks, double available);

    std::vector<std::shared_ptr<RowDefinition>> _rows;
    std::vector<std::shared_ptr<ColumnDefinition>> _columns;
    // Written by measure and copied by arrange. Both vectors are empty until the first measure.
    std::vector<Track> _rowTracks;
    std::vector<Track> _columnTracks;
};

// Children at the positions they ask for, at their desired sizes.
class Canvas : public Panel {
public:
    static const DependencyProperty& LeftProperty();
    static const DependencyProperty& TopProperty();
    static const DependencyProperty& ZIndexProperty();
    static double GetLeft(const DependencyObject& element) { return unbox_value<double>(element.GetValue(LeftProperty())); }
    static void SetLeft(DependencyObject& element, double value) { element.SetValue(LeftProperty(), box_value(value)); }
    static double GetTop(const DependencyObject& element) { return unbox_value<double>(element.GetValue(TopProperty())); }
    static void SetTop(DependencyObject& element, double value) { element.SetValue(TopProperty(), box_value(value)); }
    static std::int32_t GetZIndex(const DependencyObject& element) {
        return unbox_value<std::int32_t>(element.GetValue(ZIndexProperty()));
    }
    static void SetZIndex(DependencyObject& element, std::int32_t value) { element.SetValue(ZIndexProperty(), box_value(value)); }

protected:
    Size MeasureOverride(Size availableSize) override;
    Size ArrangeOverride(Size finalSize) override;
};

}  // namespace Platform::Xaml::Controls
