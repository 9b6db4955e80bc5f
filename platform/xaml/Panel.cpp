/*
 * Lays out children in three ways: in a line, in a table of tracks, and at positions stored on the
 * children. Each panel works in two passes: measure collects the children's desired sizes, and
 * arrange hands out the final rectangles based on them. Grid also carries its measured tracks from
 * one pass to the other. The child collection stores no elements itself but passes its calls on to
 * the owner's visual children, and the registration at the end makes the panels and their members
 * known to markup.
 */
#include "platform/xaml/Panel.h"

#include <algorithm>
#include <cmath>

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Controls {

std::uint32_t UIElementCollection::Size() const { return static_cast<std::uint32_t>(_owner.VisualChildCount()); }

std::shared_ptr<UIElement> UIElementCollection::GetAt(std::uint32_t index) const { return _owner.VisualChild(index); }

void UIElementCollection::Append(std::shared_ptr<UIElement> element) { _owner.AppendVisualChild(std::move(element)); }

void UIElementCollection::InsertAt(std::uint32_t index, std::shared_ptr<UIElement> element) {
    _owner.InsertVisualChild(index, std::move(element));
}

void UIElementCollection::RemoveAt(std::uint32_t index) { _owner.RemoveVisualChildAt(index); }

// Compares pointers, not contents, and stops at the first match. index is written only on success,
// so the caller's value survives a miss.
bool UIElementCollection::IndexOf(const std::shared_ptr<UIElement>& element, std::uint32_t& index) const {
    for (std::size_t i = 0; i < _owner.VisualChildCount(); ++i) {
        if (_owner.VisualChild(i) == element) {
            index = static_cast<std::uint32_t>(i);
            return true;
        }
    }
    return false;
}

void UIElementCollection::Clear() { _owner.ClearVisualChildren(); }

// StackPanel

const DependencyProperty& StackPanel::OrientationProperty() {
    // The static registers the property on the first call, and later calls return the same object,
    // which is what lets OnPropertyChanged compare addresses.
    static const auto& p =
        DependencyProperty::Register("Orientation", xaml_typename<Controls::Orientation>(), xaml_typename<StackPanel>(),
                                     PropertyMetadata(box_value(Controls::Orientation::Vertical)));
    return p;
}

void StackPanel::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    Panel::OnPropertyChanged(e);
    // Orientation decides which axis is summed, so the earlier desired size no longer holds.
    if (&e.Property() == &OrientationProperty()) InvalidateMeasure();
}

Size StackPanel::MeasureOverride(Size availableSize) {
    const bool vertical = Orientation() == Controls::Orientation::Vertical;
    // Children get unlimited room along the stacking axis, so their answer there is not bound by
    // the panel, while the other axis keeps the panel's limit.
    const Size childAvailable = vertical ? Size{availableSize.Width, Infinity} : Size{Infinity, availableSize.Height};
    Size desired;
    for (std::size_t i = 0; i < VisualChildCount(); ++i) {
        const auto& child = VisualChild(i);
        child->Measure(childAvailable);
        const Size d = child->DesiredSize();
        // Lengths add up along the stack and the largest counts across it: children of 50x20 and
        // 80x30 give 80x50 when vertical and 130x30 when horizontal.
        if (vertical) {
            desired.Width = std::max(desired.Width, d.Width);
            desired.Height += d.Height;
        } else {
            desired.Width += d.Width;
            desired.Height = std::max(desired.Height, d.Height);
        }
    }
    return desired;
}

Size StackPanel::ArrangeOverride(Size finalSize) {
    const bool vertical = Orientation() == Controls::Orientation::Vertical;
    double position = 0;
    for (std::size_t i = 0; i < VisualChildCount(); ++i) {
        const auto& child = VisualChild(i);
        const Size d = child->DesiredSize();
        // A child gets its desired length along the stack and the panel's full extent across it.
        // In a vertical stack, heights of 20 and 30 put the second child at 20. No child is shrunk
        // to fit, so position may run past finalSize.
        if (vertical) {
            child->Arrange({0, position, finalSize.Width, d.Height});
            position += d.Height;
        } else {
            child->Arrange({position, 0, d.Width, finalSize.Height});
            position += d.Width;
        }
    }
    return finalSize;
}

// Grid

namespace {
// T fixes both the declared type and the type of the boxed default, so the two cannot differ. The
// getters in the header must unbox that same type.
template <class T>
const DependencyProperty& RegisterAttachedOf(const char* name, TypeName owner, T defaultValue) {
    return DependencyProperty::RegisterAttached(name, xaml_typename<T>(), owner, PropertyMetadata(box_value(defaultValue)));
}
}  // namespace

const DependencyProperty& Grid::RowProperty() {
    static const auto& p = RegisterAttachedOf<std::int32_t>("Row", xaml_typename<Grid>(), 0);
    return p;
}
const DependencyProperty& Grid::ColumnProperty() {
    static const auto& p = RegisterAttachedOf<std::int32_t>("Column", xaml_typename<Grid>(), 0);
    return p;
}
const DependencyProperty& Grid::RowSpanProperty() {
    static const auto& p = RegisterAttachedOf<std::int32_t>("RowSpan", xaml_typename<Grid>(), 1);
    return p;
}
const DependencyProperty& Grid::ColumnSpanProperty() {
    static const auto& p = RegisterAttachedOf<std::int32_t>("ColumnSpan", xaml_typename<Grid>(), 1);
    return p;
}

// Copies the lengths into fresh tracks with size and offset at 0. The result is never empty:
// without definitions it is a single star track, and the clamping to size() - 1 in both passes
// depends on that.
std::vector<Grid::Track> Grid::Tracks(bool rows) const {
    std::vector<Track> tracks;
    if (rows) {
        for (const auto& r : _rows) tracks.push_back({r->Height});
    } else {
        for (const auto& c : _columns) tracks.push_back({c->Width});
    }
    if (tracks.empty()) tracks.push_back({GridLength{1, GridUnitType::Star}});
    return tracks;
}

// Turns lengths into sizes and offsets along one axis; Auto tracks must arrive with their measured
// size. With 300 available, Pixel 100, Auto measured at 50 and stars of 1 and 2, the rest is 150,
// the stars get 50 and 100, and the offsets are 0, 100, 150 and 200.
void Grid::Resolve(std::vector<Track>& tracks, double available) {
    double used = 0, stars = 0;
    for (auto& t : tracks) {
        if (t.length.GridUnitType == GridUnitType::Pixel) t.size = t.length.Value;
        // The else belongs to the star test, so pixel and Auto tracks both count as used. A pixel
        // track therefore needs its size set just before.
        if (t.length.GridUnitType == GridUnitType::Star) stars += t.length.Value;
        else used += t.size;
    }
    // Fixed tracks can take more than there is, say 120 of 100; the floor of 0 keeps star sizes
    // from turning negative.
    const double rest = std::isfinite(available) ? std::max(0.0, available - used) : 0;
    double offset = 0;
    for (auto& t : tracks) {
        // Unbounded space has no shares to give out, so there a star track keeps its measured
        // size. The test on stars avoids dividing by zero when the weights are all 0.
        if (t.length.GridUnitType == GridUnitType::Star && std::isfinite(available)) {
            t.size = stars > 0 ? rest * t.length.Value / stars : 0;
        }
        t.offset = offset;
        offset += t.size;
    }
}

Size Grid::MeasureOverride(Size availableSize) {
    auto rows = Tracks(true);
    auto columns = Tracks(false);
    // An index out of range falls to the nearest track: with 3 rows, 7 becomes 2 and -1 becomes 0.
    auto cell = [](const std::vector<Track>& tracks, std::int32_t index) {
        return static_cast<std::size_t>(std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(tracks.size()) - 1));
    };
    // Auto and (when unbounded) star tracks take their content's size.
    for (std::size_t i = 0; i < VisualChildCount(); ++i) {
        const auto& child = VisualChild(i);
        auto& row = rows[cell(rows, GetRow(*child))];
        auto& column = columns[cell(columns, GetColumn(*child))];
        // Only a pixel track narrows what the child is offered; in an Auto or star track it is
        // offered the grid's whole available extent.
        const double w = column.length.GridUnitType == GridUnitType::Pixel ? column.length.Value : availableSize.Width;
        const double h = row.length.GridUnitType == GridUnitType::Pixel ? row.length.Value : availableSize.Height;
        child->Measure({w, h});
        if (row.length.GridUnitType != GridUnitType::Pixel) row.size = std::max(row.size, child->DesiredSize().Height);
        if (column.length.GridUnitType != GridUnitType::Pixel) column.size = std::max(column.size, child->DesiredSize().Width);
    }
    Size desired;
    // Pixel tracks still have size 0 at this point, so their declared length is added instead. A
    // Pixel 40 row and an Auto row with children 20 and 30 tall give 70.
    for (auto& r : rows) desired.Height += r.length.GridUnitType == GridUnitType::Pixel ? r.length.Value : r.size;
    for (auto& c : columns) desired.Width += c.length.GridUnitType == GridUnitType::Pixel ? c.length.Value : c.size;
    // ArrangeOverride needs these sizes, since Resolve cannot work out an Auto track by itself.
    _rowTracks = std::move(rows);
    _columnTracks = std::move(columns);
    return desired;
}

Size Grid::ArrangeOverride(Size finalSize) {
    // Resolve works on copies, so another arrange starts again from the measured sizes. A grid not
    // yet measured builds new tracks, whose Auto sizes are 0.
    auto rows = _rowTracks.empty() ? Tracks(true) : _rowTracks;
    auto columns = _columnTracks.empty() ? Tracks(false) : _columnTracks;
    Resolve(rows, finalSize.Height);
    Resolve(columns, finalSize.Width);
    for (std::size_t i = 0; i < VisualChildCount(); ++i) {
        const auto& child = VisualChild(i);
        const auto clampIndex = [](std::int32_t v, std::size_t n) {
            return static_cast<std::size_t>(std::clamp<std::int32_t>(v, 0, static_cast<std::int32_t>(n) - 1));
        };
        const std::size_t r = clampIndex(GetRow(*child), rows.size());
        const std::size_t c = clampIndex(GetColumn(*child), columns.size());
        // Last track covered, both ends included. A span below 1 counts as 1, and a long one stops
        // at the edge: row 1 with span 5 in 3 rows gives min(2, 5) = 2.
        const std::size_t r2 = std::min(rows.size() - 1, r + static_cast<std::size_t>(std::max(1, GetRowSpan(*child))) - 1);
        const std::size_t c2 = std::min(columns.size() - 1, c + static_cast<std::size_t>(std::max(1, GetColumnSpan(*child))) - 1);
        // The extent is the end of the last track less the start of the first. For tracks at 100
        // and 150, each 50 wide, that is 150 + 50 - 100 = 100.
        child->Arrange({columns[c].offset, rows[r].offset, columns[c2].offset + columns[c2].size - columns[c].offset,
                        rows[r2].offset + rows[r2].size - rows[r].offset});
    }
    return finalSize;
}

// Canvas

const DependencyProperty& Canvas::LeftProperty() {
    static const auto& p = RegisterAttachedOf<double>("Left", xaml_typename<Canvas>(), 0.0);
    return p;
}
const DependencyProperty& Canvas::TopProperty() {
    static const auto& p = RegisterAttachedOf<double>("Top", xaml_typename<Canvas>(), 0.0);
    return p;
}
const DependencyProperty& Canvas::ZIndexProperty() {
    static const auto& p = RegisterAttachedOf<std::int32_t>("ZIndex", xaml_typename<Canvas>(), 0);
    return p;
}

// Children are offered unlimited space and the canvas asks for none itself, so its desired size
// does not depend on them.
Size Canvas::MeasureOverride(Size) {
    for (std::size_t i = 0; i < VisualChildCount(); ++i) VisualChild(i)->Measure({Infinity, Infinity});
    return {};
}

Size Canvas::ArrangeOverride(Size finalSize) {
    for (std::size_t i = 0; i < VisualChildCount(); ++i) {
        const auto& child = VisualChild(i);
        child->Arrange({GetLeft(*child), GetTop(*child), child->DesiredSize().Width, child->DesiredSize().Height});
    }
    return finalSize;
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

// The property getters are called for their side effect: the first call registers the property,
// even if no other code has used it yet.
void RegisterPanelMarkup() {
    XamlTypeRegistry::RegisterEnum<Orientation>({{"Vertical", Orientation::Vertical}, {"Horizontal", Orientation::Horizontal}});
    (void)StackPanel::OrientationProperty();
    (void)Grid::RowProperty();
    (void)Grid::ColumnProperty();
    (void)Grid::RowSpanProperty();
    (void)Grid::ColumnSpanProperty();
    (void)Canvas::LeftProperty();
    (void)Canvas::TopProperty();
    (void)Canvas::ZIndexProperty();
    // Held by reference, because the collection is added to the registered entry itself and not to
    // a copy.
    auto& panel = RegisterType<Panel, FrameworkElement>("Panel", "Children");
    AddCollection<Panel>(panel, "Children", [](Panel& owner, const IInspectable& item, const std::string&) {
        owner.Children().Append(item.as<UIElement>());
    });
    auto& grid = RegisterType<Grid, Panel>("Grid", "Children");
    AddCollection<Grid>(grid, "RowDefinitions", [](Grid& owner, const IInspectable& item, const std::string&) {
        owner.RowDefinitions().push_back(item.as<RowDefinition>());
    });
    AddCollection<Grid>(grid, "ColumnDefinitions", [](Grid& owner, const IInspectable& item, const std::string&) {
        owner.ColumnDefinitions().push_back(item.as<ColumnDefinition>());
    });
    auto& row = RegisterType<RowDefinition, DependencyObject>("RowDefinition");
    // Height is a plain field, not a dependency property, so markup is given a setter of its own.
    // The value must already be boxed as a GridLength; Width below works the same way.
    row.members["Height"] = XamlMember{xaml_typename<GridLength>(), [](const IInspectable& t, const IInspectable& v) {
                                           t.as<RowDefinition>()->Height = unbox_value<GridLength>(v);
                                       }};
    auto& column = RegisterType<ColumnDefinition, DependencyObject>("ColumnDefinition");
    column.members["Width"] = XamlMember{xaml_typename<GridLength>(), [](const IInspectable& t, const IInspectable& v) {
                                             t.as<ColumnDefinition>()->Width = unbox_value<GridLength>(v);
                                         }};
    RegisterType<StackPanel, Panel>("StackPanel", "Children");
    RegisterType<Canvas, Panel>("Canvas", "Children");
}

}  // namespace Platform::Xaml::Markup
