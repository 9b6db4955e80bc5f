/*
 * Wraps the basic element layout in margins, size limits and alignment, and ties elements to
 * styles, names, data contexts and load events. MeasureCore takes the margin off the offered size,
 * asks MeasureOverride and adds the margin back; ArrangeCore later takes that desired size, picks
 * the final size within its slot and sets the offset. Property changes lead either to a new
 * measure or to a style swap. Load, unload and size changes are queued with the LayoutManager, and
 * the Raise methods tell the handlers. Markup registration at the end makes the type, its
 * properties and its events known by name.
 */
#include "platform/xaml/FrameworkElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/xaml/LayoutManager.h"
#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml {

namespace {

// Stands for a size that was not given. It has to be tested with std::isnan, since NaN compares
// unequal to itself.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

template <class T>
const DependencyProperty& RegisterFrameworkProperty(const char* name, IInspectable defaultValue) {
    return DependencyProperty::Register(name, xaml_typename<T>(), xaml_typename<FrameworkElement>(),
                                        PropertyMetadata(std::move(defaultValue)));
}

// The lower limit is applied last and wins when the two conflict: Clamp(50, 80, 60) gives 80.
double Clamp(double value, double low, double high) { return std::max(low, std::min(value, high)); }

}  // namespace

// The function-local static registers the property on the first call and hands out the same object
// afterwards. OnPropertyChanged relies on that when it compares properties by address. The name is
// both pasted into the accessor and turned into the registered string, so Width yields
// WidthProperty() and "Width".
#define QUILLORA_FE_PROPERTY(Name, Type, Default)                               \
    const DependencyProperty& FrameworkElement::Name##Property() {              \
        static const auto& p = RegisterFrameworkProperty<Type>(#Name, Default); \
        return p;                                                               \
    }
// With the defaults of 0 and Infinity for the limits, Clamp leaves any size from zero up as it is.
QUILLORA_FE_PROPERTY(Width, double, box_value(NaN))
QUILLORA_FE_PROPERTY(Height, double, box_value(NaN))
QUILLORA_FE_PROPERTY(MinWidth, double, box_value(0.0))
QUILLORA_FE_PROPERTY(MinHeight, double, box_value(0.0))
QUILLORA_FE_PROPERTY(MaxWidth, double, box_value(Infinity))
QUILLORA_FE_PROPERTY(MaxHeight, double, box_value(Infinity))
QUILLORA_FE_PROPERTY(Margin, Thickness, box_value(Thickness{}))
QUILLORA_FE_PROPERTY(HorizontalAlignment, Xaml::HorizontalAlignment, box_value(Xaml::HorizontalAlignment::Stretch))
QUILLORA_FE_PROPERTY(VerticalAlignment, Xaml::VerticalAlignment, box_value(Xaml::VerticalAlignment::Stretch))
QUILLORA_FE_PROPERTY(Name, std::string, box_value(std::string()))
QUILLORA_FE_PROPERTY(Tag, IInspectable, nullptr)
QUILLORA_FE_PROPERTY(DataContext, IInspectable, nullptr)
QUILLORA_FE_PROPERTY(Style, Xaml::Style, nullptr)
#undef QUILLORA_FE_PROPERTY

IInspectable FrameworkElement::DataContext() const {
    // Walks the visual tree upwards, starting with this element, on each call. Nothing is cached,
    // so a change on an ancestor shows at the next read.
    for (const UIElement* element = this; element; element = element->VisualParent()) {
        // Asks for the local value, because GetValue would give the null default and hide that
        // nothing was set here. Only UnsetValue lets the walk go on to the parent.
        const auto local = element->ReadLocalValue(DataContextProperty());
        if (!(local == DependencyProperty::UnsetValue())) return local;
    }
    return nullptr;
}

// Also null when the visual parent exists but is a plain UIElement.
FrameworkElement* FrameworkElement::Parent() const { return dynamic_cast<FrameworkElement*>(VisualParent()); }

const std::shared_ptr<ResourceDictionary>& FrameworkElement::Resources() {
    // Created on first use, so elements without resources carry just a null pointer. A null put in
    // through the setter is replaced here in the same way.
    if (!_resources) _resources = std::make_shared<ResourceDictionary>();
    return _resources;
}

IInspectable FrameworkElement::FindName(std::string_view name) {
    // Unnamed elements have an empty Name, so an empty search text would match the first of them.
    if (name.empty()) return nullptr;
    UIElement* scope = this;
    // Climbs to the nearest name scope, this element included, or to the root of the tree when
    // there is none on the way.
    while (scope->VisualParent()) {
        const auto* fe = dynamic_cast<const FrameworkElement*>(scope);
        if (fe && fe->_isNameScope) break;
        scope = scope->VisualParent();
    }
    // Depth first; a nested scope's root is found by its name, its content is not searched.
    std::vector<UIElement*> pending{scope};
    // An explicit stack takes the place of recursion. With duplicate names, the first match in
    // document order is returned.
    while (!pending.empty()) {
        UIElement* element = pending.back();
        pending.pop_back();
        const auto* fe = dynamic_cast<const FrameworkElement*>(element);
        if (fe && fe->Name() == name) return element->AsInspectable();
        // Comes after the name test so that the root of a nested scope can itself be found. The
        // scope being searched is exempt, or nothing below it would be visited.
        if (fe && fe->_isNameScope && element != scope) continue;
        // Pushed last to first because the stack reverses them: children A, B, C go on as C, B, A,
        // and A is popped first.
        for (std::size_t i = element->VisualChildCount(); i > 0; --i) pending.push_back(element->VisualChild(i - 1).get());
    }
    return nullptr;
}

// The qualified call matters: a virtual call to MeasureCore would land in the FrameworkElement
// version, which calls MeasureOverride again without end.
Size FrameworkElement::MeasureOverride(Size availableSize) { return UIElement::MeasureCore(availableSize); }

Size FrameworkElement::ArrangeOverride(Size finalSize) {
    // The content is arranged from {0, 0} because it uses this element's own coordinates;
    // ArrangeCore sets where the element itself lies. The call is qualified for the same reason as
    // in MeasureOverride.
    UIElement::ArrangeCore({0, 0, finalSize.Width, finalSize.Height});
    return finalSize;
}

// Example: 200 offered with margins of 10 left and right leaves 180 for MeasureOverride. If the
// content wants 50, the result is 70. With Width set to 100, the content is offered 100 and the
// result is 120 whatever it wants.
Size FrameworkElement::MeasureCore(Size availableSize) {
    const Thickness margin = Margin();
    const double marginW = margin.Left + margin.Right;
    const double marginH = margin.Top + margin.Bottom;
    const double minW = MinWidth(), maxW = MaxWidth(), minH = MinHeight(), maxH = MaxHeight();
    const double width = Width(), height = Height();
    // A margin larger than the offered size leaves zero, not a negative size.
    Size inner{std::max(0.0, availableSize.Width - marginW), std::max(0.0, availableSize.Height - marginH)};
    inner.Width = std::isnan(width) ? Clamp(inner.Width, minW, maxW) : Clamp(width, minW, maxW);
    inner.Height = std::isnan(height) ? Clamp(inner.Height, minH, maxH) : Clamp(height, minH, maxH);
    Size desired = MeasureOverride(inner);
    // The limits are applied again to the answer, since MeasureOverride may return more or less
    // than it was offered. An explicit size replaces the answer altogether.
    desired.Width = std::isnan(width) ? Clamp(desired.Width, minW, maxW) : Clamp(width, minW, maxW);
    desired.Height = std::isnan(height) ? Clamp(desired.Height, minH, maxH) : Clamp(height, minH, maxH);
    return {desired.Width + marginW, desired.Height + marginH};
}

// Sizes the element inside its slot, then places it by alignment. It needs the DesiredSize of an
// earlier measure, and the size that ArrangeOverride returns, not the one it was given, decides
// the placement.
Size FrameworkElement::ArrangeCore(Rect finalRect) {
    const Thickness margin = Margin();
    const double slotW = std::max(0.0, finalRect.Width - margin.Left - margin.Right);
    const double slotH = std::max(0.0, finalRect.Height - margin.Top - margin.Bottom);
    // MeasureCore added the margin to its result, so it is taken off again to compare with the
    // slot.
    const Size desired{std::max(0.0, DesiredSize().Width - margin.Left - margin.Right),
                       std::max(0.0, DesiredSize().Height - margin.Top - margin.Bottom)};
    const double width = Width(), height = Height();
    const auto hAlign = HorizontalAlignment();
    const auto vAlign = VerticalAlignment();
    // Stretch without an explicit size fills the slot; anything else keeps its desired size, cut
    // to the slot.
    Size size{hAlign == Xaml::HorizontalAlignment::Stretch && std::isnan(width) ? slotW : std::min(desired.Width, slotW),
              vAlign == Xaml::VerticalAlignment::Stretch && std::isnan(height) ? slotH : std::min(desired.Height, slotH)};
    // An explicit size is not cut to the slot: Width 200 in a slot of 180 stays 200, within
    // MinWidth and MaxWidth.
    if (!std::isnan(width)) size.Width = Clamp(width, MinWidth(), MaxWidth());
    if (!std::isnan(height)) size.Height = Clamp(height, MinHeight(), MaxHeight());
    // The minimum can also push the size beyond the slot, as it is applied after the cut.
    size.Width = Clamp(size.Width, MinWidth(), MaxWidth());
    size.Height = Clamp(size.Height, MinHeight(), MaxHeight());
    const Size arranged = ArrangeOverride(size);

    double x = finalRect.X + margin.Left;
    double y = finalRect.Y + margin.Top;
    // Left and Stretch stay at the margin edge. For an arranged width of 100 in a slot of 180,
    // Center adds 40 and Right adds 80. When the element is wider than the slot the added amount
    // is negative and it sticks out to the left.
    if (hAlign == Xaml::HorizontalAlignment::Center) x += (slotW - arranged.Width) / 2;
    if (hAlign == Xaml::HorizontalAlignment::Right) x += slotW - arranged.Width;
    if (vAlign == Xaml::VerticalAlignment::Center) y += (slotH - arranged.Height) / 2;
    if (vAlign == Xaml::VerticalAlignment::Bottom) y += slotH - arranged.Height;
    VisualOffset({x, y});
    return arranged;
}

void FrameworkElement::OnRenderSizeChanged(Size previousSize, Size newSize) {
    // Locking the weak pointer gives null where shared_from_this would throw, when no shared_ptr
    // owns the element.
    LayoutManager::Current().QueueSizeChanged(std::static_pointer_cast<UIElement>(weak_from_this().lock()), previousSize,
                                              newSize);
}

void FrameworkElement::RaiseSizeChanged(Size previousSize, Size newSize) {
    SizeChangedEventArgs args(previousSize, newSize);
    args.OriginalSource(AsInspectable());
    _sizeChanged(AsInspectable(), args);
}

// The base class handles the change first. Properties not listed here, such as Name, Tag and
// DataContext, need no layout work from this class.
void FrameworkElement::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    UIElement::OnPropertyChanged(e);
    const auto* p = &e.Property();
    if (p == &StyleProperty()) {
        // The raw pointers are good for this call alone: the temporaries that own them live until
        // ApplyStyle returns.
        ApplyStyle(e.OldValue().try_as<Xaml::Style>().get(), e.NewValue().try_as<Xaml::Style>().get());
    } else if (p == &WidthProperty() || p == &HeightProperty() || p == &MinWidthProperty() || p == &MinHeightProperty() ||
               p == &MaxWidthProperty() || p == &MaxHeightProperty() || p == &MarginProperty() ||
               p == &HorizontalAlignmentProperty() || p == &VerticalAlignmentProperty()) {
        InvalidateMeasure();
    }
}

// The old style's values are cleared before the new ones are set; the other way round would erase
// properties that both styles set. If the old style sets Width and Margin and the new one Width,
// Margin is cleared and Width ends with the new value. Either style may be null, and setters
// without a property are skipped.
void FrameworkElement::ApplyStyle(const Xaml::Style* oldStyle, const Xaml::Style* newStyle) {
    if (oldStyle) {
        for (const auto& setter : oldStyle->AllSetters()) {
            if (setter && setter->Property()) ClearStyleValue(*setter->Property());
        }
    }
    if (newStyle) {
        for (const auto& setter : newStyle->AllSetters()) {
            if (setter && setter->Property()) SetStyleValue(*setter->Property(), setter->Value());
        }
    }
}

// Queues the load instead of raising events here, while the tree is still being changed. The
// element must be owned by a shared_ptr, or shared_from_this throws.
void FrameworkElement::OnLive() { LayoutManager::Current().QueueLoad(std::static_pointer_cast<UIElement>(shared_from_this())); }

void FrameworkElement::OnNotLive() {
    // An element taken out before its Loaded event was raised queues no unload.
    if (_isLoaded) LayoutManager::Current().QueueUnload(std::static_pointer_cast<UIElement>(shared_from_this()));
}

void FrameworkElement::RaiseLoading() { _loading(AsInspectable(), nullptr); }

void FrameworkElement::RaiseLoaded() {
    // Set before the handlers run, so that IsLoaded() is already true inside them.
    _isLoaded = true;
    RoutedEventArgs args;
    args.OriginalSource(AsInspectable());
    _loaded(AsInspectable(), args);
}

void FrameworkElement::RaiseUnloaded() {
    // Cleared first, so that handlers of Unloaded see IsLoaded() as false.
    _isLoaded = false;
    RoutedEventArgs args;
    args.OriginalSource(AsInspectable());
    _unloaded(AsInspectable(), args);
}

}  // namespace Platform::Xaml

namespace Platform::Xaml::Markup {

// The enums are registered by the names used in markup. Calling the property accessors for their
// side effect registers each property now, where it would otherwise wait for its first use in
// code.
void RegisterFrameworkElementMarkup() {
    XamlTypeRegistry::RegisterEnum<HorizontalAlignment>({{"Left", HorizontalAlignment::Left},
                                                         {"Center", HorizontalAlignment::Center},
                                                         {"Right", HorizontalAlignment::Right},
                                                         {"Stretch", HorizontalAlignment::Stretch}});
    XamlTypeRegistry::RegisterEnum<VerticalAlignment>({{"Top", VerticalAlignment::Top},
                                                       {"Center", VerticalAlignment::Center},
                                                       {"Bottom", VerticalAlignment::Bottom},
                                                       {"Stretch", VerticalAlignment::Stretch}});
    (void)FrameworkElement::WidthProperty();
    (void)FrameworkElement::HeightProperty();
    (void)FrameworkElement::MinWidthProperty();
    (void)FrameworkElement::MinHeightProperty();
    (void)FrameworkElement::MaxWidthProperty();
    (void)FrameworkElement::MaxHeightProperty();
    (void)FrameworkElement::MarginProperty();
    (void)FrameworkElement::HorizontalAlignmentProperty();
    (void)FrameworkElement::VerticalAlignmentProperty();
    (void)FrameworkElement::NameProperty();
    (void)FrameworkElement::TagProperty();
    (void)FrameworkElement::DataContextProperty();
    (void)FrameworkElement::StyleProperty();
    auto& frameworkElement = RegisterType<FrameworkElement, UIElement>("FrameworkElement");
    // Lists the event names that markup may attach handlers to; a new event needs its name here as
    // well.
    for (const char* e : {"Loading", "Loaded", "Unloaded", "SizeChanged"}) frameworkElement.events[e] = true;
    AddCollection<FrameworkElement>(frameworkElement, "Resources",
                                    [](FrameworkElement& owner, const IInspectable& item, const std::string& key) {
                                        // Dictionary entries are looked up by key, so an item
                                        // without one is refused with an exception when the markup
                                        // is loaded.
                                        if (key.empty()) throw InvalidOperationException("A resource needs an x:Key.");
                                        owner.Resources()->Insert(key, item);
                                    });
}

}  // namespace Platform::Xaml::Markup
