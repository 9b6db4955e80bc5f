/*
 * Shows a list of items, with containers only for the rows in and near the viewport once the
 * scroll viewer has a finite one. Scrolling or an item change invalidates the panel's measure,
 * which works out the index range, recycles the containers outside it and has the list realise the
 * missing ones, from the pool first. The list and its panel share _realised, which maps item
 * indexes to containers. The presenter places the panel below the header, and that offset enters
 * the scroll arithmetic.
 */
#include "platform/xaml/ListViewBase.h"

#include <algorithm>
#include <cmath>

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Controls {

namespace {
// Where containers in the recycle queue wait, out of every viewport.
constexpr double Parked = -1.0e7;
}  // namespace

// VirtualizingItemsPanel

const DependencyProperty& VirtualizingItemsPanel::CacheLengthProperty() {
    // The default of 4 gives two viewports of cache on each side: with a viewport 600 high, 1200
    // above and 1200 below.
    static const auto& p = DependencyProperty::Register(
        "CacheLength", xaml_typename<double>(), xaml_typename<VirtualizingItemsPanel>(), PropertyMetadata(box_value(4.0)));
    return p;
}

double VirtualizingItemsPanel::ItemOffset(std::int32_t index) const {
    // With 3 columns and items 100 high, index 7 is in row 2, at offset 200. Both figures come
    // from the last measure.
    const std::int32_t row = index / std::max(1, _columns);
    return row * _itemSize.Height;
}

// Moves the container at this index, if there is one, to the back of the pool. Handlers hear of it
// while it still has its content and before it can be reused; it stays a child of the panel.
void VirtualizingItemsPanel::Recycle(std::int32_t index) {
    auto container = _owner->_realised.Take(index);
    if (!container) return;
    if (_owner->_containerContentChanging.HandlerCount() != 0) {
        _owner->RaiseContainerContentChanging(container, container->Content(), index, true);
    }
    _pool.push_back(std::move(container));
}

void VirtualizingItemsPanel::RecycleAll() {
    while (!_owner->_realised.Empty()) Recycle(_owner->_realised.First());
}

Size VirtualizingItemsPanel::MeasureOverride(Size availableSize) {
    if (!_owner) return {};
    const auto count = static_cast<std::int32_t>(_owner->ItemCount());
    if (count == 0) {
        RecycleAll();
        return {};
    }
    const Size itemAvailable = _wraps ? Size{Infinity, Infinity} : Size{availableSize.Width, Infinity};
    // One sample sets the slot size for all items, and it is not measured again once the height is
    // positive. A container realised here for the sample may be recycled below if its index is out
    // of range.
    if (_itemSize.Height <= 0) {
        auto sample = _owner->_realised.Empty() ? _owner->Realise(0) : _owner->_realised.At(_owner->_realised.First());
        sample->Measure(itemAvailable);
        _itemSize = sample->DesiredSize();
        if (_itemSize.Height <= 0) _itemSize.Height = 1;  // an empty item still takes a slot
        if (_itemSize.Width <= 0) _itemSize.Width = 1;
    }
    _columns = 1;
    if (_wraps) {
        // A width of 1000 with items 300 wide gives 3 columns; a width of 200 still gives 1.
        // Unbounded width puts every item in one row.
        _columns = std::isfinite(availableSize.Width)
                       ? std::max<std::int32_t>(1, static_cast<std::int32_t>(availableSize.Width / _itemSize.Width))
                       : count;
    }
    // Rounds up, so a part-filled last row counts: 10 items in 3 columns take 4 rows.
    const std::int32_t rows = (count + _columns - 1) / _columns;

    std::int32_t first = 0, last = count - 1;
    const auto& scrollViewer = _owner->ScrollHost();
    if (scrollViewer && std::isfinite(scrollViewer->ViewportHeight())) {
        const double viewport = scrollViewer->ViewportHeight();
        // The offset as the scroll viewer will clamp it to the extent measured here: after items were removed
        // while scrolled, the old one may be past the end, and the view would open on the last item alone.
        const double header = LayoutSlot().Y;
        const double reachable = std::max(0.0, header + rows * _itemSize.Height - viewport);
        const double top = std::min(scrollViewer->VerticalOffset(), reachable) - header;
        // With one column of 100 items, each 100 high, no header, a viewport of 600, an offset of
        // 3000 and a cache length of 4, the cache is 1200 and the span 1800 to 4800, which gives
        // rows 18 to 47.
        const double cache = CacheLength() / 2 * viewport;
        const double from = std::max(0.0, top - cache);
        const double to = top + viewport + cache;
        const auto firstRow = static_cast<std::int32_t>(std::floor(from / _itemSize.Height));
        const auto lastRow = std::min(rows - 1, static_cast<std::int32_t>(std::ceil(to / _itemSize.Height)) - 1);
        first = std::min(count - 1, firstRow * _columns);
        // When the span ends above the first row, as it can under a very tall header, last becomes
        // first - 1, an empty range: the loops below then recycle every container and realise
        // none.
        last = std::max(first - 1, std::min(count - 1, (lastRow + 1) * _columns - 1));
    }

    // The containers outside [first, last] leave by ascending index: those before the range, then those after it.
    auto& realised = _owner->_realised;
    // Recycling comes before realising so that the containers leaving the range can serve the
    // items entering it. Both loops fix their end beforehand, since Recycle changes _realised.
    for (std::int32_t index = realised.First(), end = std::min(first, realised.End()); index < end; ++index) Recycle(index);
    for (std::int32_t index = std::max(last + 1, realised.First()), end = realised.End(); index < end; ++index) Recycle(index);
    for (std::int32_t index = first; index <= last; ++index) {
        auto container = realised.At(index);
        if (!container) container = _owner->Realise(index);
        container->Measure(itemAvailable);
    }
    const double width =
        _wraps ? _columns * _itemSize.Width : (std::isfinite(availableSize.Width) ? availableSize.Width : _itemSize.Width);
    return {width, rows * _itemSize.Height};
}

Size VirtualizingItemsPanel::ArrangeOverride(Size finalSize) {
    if (!_owner) return finalSize;
    _owner->_realised.ForEach([&](std::int32_t index, const std::shared_ptr<ContentControl>& container) {
        const std::int32_t row = index / _columns, column = index % _columns;
        if (_wraps) {
            container->Arrange({column * _itemSize.Width, row * _itemSize.Height, _itemSize.Width, _itemSize.Height});
        } else {
            container->Arrange({0, row * _itemSize.Height, finalSize.Width, _itemSize.Height});
        }
    });
    // Pooled containers are still children of the panel, so they are moved away rather than left
    // over live items.
    for (const auto& container : _pool) container->Arrange({Parked, Parked, _itemSize.Width, _itemSize.Height});
    return finalSize;
}

// ItemsPresenter

void ItemsPresenter::SetHeader(const IInspectable& header) {
    if (_header) RemoveVisualChild(_header.get());
    _header = nullptr;
    InvalidateMeasure();  // the items move to make room for the new header, or take the old one's
    if (!header.Is<UIElement>()) return;
    _header = std::make_shared<ContentControl>();
    _header->Content(header);
    InsertVisualChild(0, _header);
}

void ItemsPresenter::SetPanel(std::shared_ptr<Panel> panel) {
    _panel = std::move(panel);
    AppendVisualChild(_panel);
}

Size ItemsPresenter::MeasureOverride(Size availableSize) {
    Size desired;
    double headerHeight = 0;
    if (_header) {
        _header->Measure({availableSize.Width, Infinity});
        headerHeight = _header->DesiredSize().Height;
        desired.Width = _header->DesiredSize().Width;
    }
    if (_panel) {
        const double rest = std::isfinite(availableSize.Height) ? std::max(0.0, availableSize.Height - headerHeight) : Infinity;
        _panel->Measure({availableSize.Width, rest});
        desired.Width = std::max(desired.Width, _panel->DesiredSize().Width);
        desired.Height = headerHeight + _panel->DesiredSize().Height;
    }
    return desired;
}

Size ItemsPresenter::ArrangeOverride(Size finalSize) {
    double headerHeight = 0;
    if (_header) {
        headerHeight = _header->DesiredSize().Height;
        _header->Arrange({0, 0, finalSize.Width, headerHeight});
    }
    // The top given here is what the panel's measure and ScrollIntoView read back as
    // LayoutSlot().Y.
    if (_panel) _panel->Arrange({0, headerHeight, finalSize.Width, std::max(0.0, finalSize.Height - headerHeight)});
    return finalSize;
}

// ListViewBase

ListViewBase::ListViewBase(std::shared_ptr<VirtualizingItemsPanel> panel) : _panel(panel) {
    _panel->_owner = this;
    // Has to come before the subscription, because WrapItemsPanel creates the scroll viewer it
    // uses.
    InstallItemsPanel(std::move(panel));
    // The scroll viewer belongs to this list, so the raw pointer in its handler stays valid.
    _scrollViewer->ViewChanged(
        [this](const IInspectable&, const ScrollViewerViewChangedEventArgs&) { _panel->InvalidateMeasure(); });
}

const DependencyProperty& ListViewBase::IsItemClickEnabledProperty() {
    static const auto& p = DependencyProperty::Register("IsItemClickEnabled", xaml_typename<bool>(),
                                                        xaml_typename<ListViewBase>(), PropertyMetadata(box_value(false)));
    return p;
}
// The property is registered once, on the first call, so OnPropertyChanged can recognise it by
// address.
const DependencyProperty& ListViewBase::HeaderProperty() {
    static const auto& p = DependencyProperty::Register("Header", xaml_typename<IInspectable>(), xaml_typename<ListViewBase>(),
                                                        PropertyMetadata(nullptr));
    return p;
}

std::shared_ptr<UIElement> ListViewBase::WrapItemsPanel(std::shared_ptr<Panel> panel) {
    _scrollViewer = std::make_shared<ScrollViewer>();
    _presenter = std::make_shared<ItemsPresenter>();
    _presenter->SetPanel(std::move(panel));
    _scrollViewer->Content(IInspectable(_presenter));
    return _scrollViewer;
}

// Gives the item at this index a container, taking the one that has waited longest in the pool or
// making a new one. The callers make sure that the index has no container yet.
std::shared_ptr<ContentControl> ListViewBase::Realise(std::int32_t index) {
    std::shared_ptr<ContentControl> container;
    if (!_panel->_pool.empty()) {
        container = std::move(_panel->_pool.front());
        _panel->_pool.pop_front();
    } else {
        container = GetContainerForItemOverride();
        // A strong pointer here would let the container own itself through its own handler. The
        // handler is added once per container and holds no index, as reuse gives the container
        // other items.
        std::weak_ptr<ContentControl> weak = container;
        container->Tapped([this, weak](const IInspectable&, Input::TappedRoutedEventArgs&) {
            if (const auto tapped = weak.lock()) OnContainerTapped(*tapped);
        });
        _panel->Children().Append(container);
    }
    const IInspectable item = ItemAt(static_cast<std::size_t>(index));
    PrepareContainerForItemOverride(*container, item);
    _realised.Set(index, container);
    RaiseContainerContentChanging(container, item, index, false);
    return container;
}

void ListViewBase::RaiseContainerContentChanging(const std::shared_ptr<ContentControl>& container, const IInspectable& item,
                                                 std::int32_t index, bool inRecycleQueue) {
    if (_containerContentChanging.HandlerCount() == 0) return;
    // The cast is unchecked: GetContainerForItemOverride has to return a SelectorItem, as it does
    // in ListView and GridView.
    ContainerContentChangingEventArgs args(std::static_pointer_cast<Primitives::SelectorItem>(container), item, index,
                                           inRecycleQueue);
    _containerContentChanging(AsInspectable(), args);
}

void ListViewBase::OnContainerTapped(const ContentControl& container) {
    if (!IsItemClickEnabled()) return;
    const auto index = _realised.IndexOf(&container);
    if (index < 0) return;
    ItemClickEventArgs args(ItemAt(static_cast<std::size_t>(index)));
    args.OriginalSource(container.AsInspectable());
    _itemClick(AsInspectable(), args);
}

void ListViewBase::OnItemsChanged(ItemsChange change, std::ptrdiff_t index) {
    if (change == ItemsChange::Reset) {
        _panel->RecycleAll();
    } else {
        // The containers keep their items; only the indexes after the change move.
        const auto at = static_cast<std::int32_t>(index);
        if (change == ItemsChange::Removed) {
            // Recycled while the index still names the removed item's container. With 5 to 9
            // realised, removing 6 pools that container, and 7 to 9 become 6 to 8.
            _panel->Recycle(at);
            _realised.ItemRemoved(at);
        } else {
            // Inserting at 6 instead leaves index 6 without a container, and the next measure
            // realises one if the index is in range.
            _realised.ItemInserted(at);
        }
    }
    _panel->InvalidateMeasure();
}

void ListViewBase::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    ItemsControl::OnPropertyChanged(e);
    if (&e.Property() == &HeaderProperty()) _presenter->SetHeader(e.NewValue());
}

void ListViewBase::ScrollIntoView(const IInspectable& item, ScrollIntoViewAlignment alignment) {
    const auto index = IndexOfItem(item);
    if (index < 0) return;
    // The arithmetic below needs the current viewport, header offset and item size.
    UpdateLayout();
    const double viewport = _scrollViewer->ViewportHeight();
    const double slotTop = _panel->LayoutSlot().Y + _panel->ItemOffset(index);
    const double slotBottom = slotTop + _panel->_itemSize.Height;
    double target = _scrollViewer->VerticalOffset();
    if (alignment == ScrollIntoViewAlignment::Leading) {
        target = slotTop;
    } else if (slotTop < target) {
        target = slotTop;
    } else if (slotBottom > target + viewport) {
        // For a viewport of 600 at offset 1000, a slot from 2000 to 2100 gives 1500, where Leading
        // would give 2000. With Default, a slot already in view leaves the offset alone.
        target = slotBottom - viewport;
    }
    _scrollViewer->ChangeView(std::nullopt, target, std::nullopt, true);
    UpdateLayout();
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

// Calling the property accessors runs their registration, so the properties are known along with
// the types. ListViewBase is entered before the types derived from it.
void RegisterListViewBaseMarkup() {
    (void)VirtualizingItemsPanel::CacheLengthProperty();
    (void)ListViewBase::IsItemClickEnabledProperty();
    (void)ListViewBase::HeaderProperty();
    auto& listViewBase = RegisterType<ListViewBase, ItemsControl>("ListViewBase", "Items");
    listViewBase.events["ItemClick"] = true;
    listViewBase.events["ContainerContentChanging"] = true;
    AddCollection<ListViewBase>(listViewBase, "ItemContainerTransitions",
                                [](ListViewBase& owner, const IInspectable& item, const std::string&) {
                                    owner.ItemContainerTransitions().push_back(item.as<Media::Animation::Transition>());
                                });
    RegisterType<ListView, ListViewBase>("ListView", "Items");
    RegisterType<GridView, ListViewBase>("GridView", "Items");
    RegisterType<ListViewItem, ContentControl>("ListViewItem", "Content");
    RegisterType<GridViewItem, ContentControl>("GridViewItem", "Content");
    RegisterType<VirtualizingItemsPanel, Panel>("VirtualizingItemsPanel");
    RegisterType<ItemsStackPanel, VirtualizingItemsPanel>("ItemsStackPanel");
    RegisterType<ItemsWrapGrid, VirtualizingItemsPanel>("ItemsWrapGrid");
}

}  // namespace Platform::Xaml::Markup
