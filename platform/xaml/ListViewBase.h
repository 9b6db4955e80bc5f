#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/mvvm/Event.h"
#include "platform/xaml/ItemsControl.h"
#include "platform/xaml/ScrollViewer.h"
#include "platform/xaml/Transitions.h"

namespace Platform::Xaml::Controls {

class ListViewBase;

namespace Primitives {
// The container of one item of a list.
class SelectorItem : public ContentControl {};
}  // namespace Primitives

class ListViewItem : public Primitives::SelectorItem {};
class GridViewItem : public Primitives::SelectorItem {};

enum class ScrollIntoViewAlignment { Default = 0, Leading = 1 };

class ItemClickEventArgs : public RoutedEventArgs {
public:
    explicit ItemClickEventArgs(IInspectable clickedItem) : _clickedItem(std::move(clickedItem)) {}
    const IInspectable& ClickedItem() const { return _clickedItem; }

private:
    IInspectable _clickedItem;
};

class ContainerContentChangingEventArgs {
public:
    ContainerContentChangingEventArgs(std::shared_ptr<Primitives::SelectorItem> container, IInspectable item, std::int32_t index,
                                      bool inRecycleQueue)
        : _container(std::move(container)), _item(std::move(item)), _index(index), _inRecycleQueue(inRecycleQueue) {}
    const std::shared_ptr<Primitives::SelectorItem>& ItemContainer() const { return _container; }
    const IInspectable& Item() const { return _item; }
    std::int32_t ItemIndex() const { return _index; }
    bool InRecycleQueue() const { return _inRecycleQueue; }
    std::uint32_t Phase() const { return 0; }
    bool Handled() const { return _handled; }
    void Handled(bool value) { _handled = value; }

private:
    std::shared_ptr<Primitives::SelectorItem> _container;
    IInspectable _item;
    std::int32_t _index;
    bool _inRecycleQueue;
    bool _handled = false;
};

using ItemClickEventHandler = std::function<void(const IInspectable& sender, ItemClickEventArgs& e)>;
using ContainerContentChangingHandler = std::function<void(const IInspectable& sender, ContainerContentChangingEventArgs& e)>;

// Lays out containers only for the items in and near the scroll viewer's viewport (half the cache length,
// in viewports, on each side) and reuses the containers that leave it. Items are taken to share the size
// of the first one measured.
class VirtualizingItemsPanel : public Panel {
public:
    static const DependencyProperty& CacheLengthProperty();
    double CacheLength() const { return GetValueAs<double>(CacheLengthProperty()); }
    void CacheLength(double value) { SetValue(CacheLengthProperty(), box_value(value)); }

    // The offset of an item's slot in the panel, along the scrolling axis.
    double ItemOffset(std::int32_t index) const;
    std::size_t RecycledCount() const { return _pool.size(); }

protected:
    explicit VirtualizingItemsPanel(bool wraps) : _wraps(wraps) {}
    Size MeasureOverride(Size availableSize) override;
    Size ArrangeOverride(Size finalSize) override;

private:
    friend class ListViewBase;
    void Recycle(std::int32_t index);
    void RecycleAll();
    std::int32_t Columns() const { return _columns; }

    ListViewBase* _owner = nullptr;
    bool _wraps;
    Size _itemSize;
    std::int32_t _columns = 1;
    std::deque<std::shared_ptr<ContentControl>> _pool;
};

// The list view's panel: one item per row.
class ItemsStackPanel : public VirtualizingItemsPanel {
public:
    ItemsStackPanel() : VirtualizingItemsPanel(false) {}
};

// The grid view's panel: items fill a row left to right, then the next row.
class ItemsWrapGrid : public VirtualizingItemsPanel {
public:
    ItemsWrapGrid() : VirtualizingItemsPanel(true) {}
};

// The list's header above its items panel, both inside the scroll viewer. The header sits in a content
// control of its own, so that it can be drawn above the items.
class ItemsPresenter : public FrameworkElement {
public:
    void SetHeader(const IInspectable& header);
    void SetPanel(std::shared_ptr<Panel> panel);

protected:
    Size MeasureOverride(Size availableSize) override;
    Size ArrangeOverride(Size finalSize) override;

private:
    std::shared_ptr<ContentControl> _header;
    std::shared_ptr<Panel> _panel;
};

class ListViewBase : public ItemsControl {
public:
    static const DependencyProperty& IsItemClickEnabledProperty();
    static const DependencyProperty& HeaderProperty();

    bool IsItemClickEnabled() const { return GetValueAs<bool>(IsItemClickEnabledProperty()); }
    void IsItemClickEnabled(bool value) { SetValue(IsItemClickEnabledProperty(), box_value(value)); }
    IInspectable Header() const { return GetValue(HeaderProperty()); }
    void Header(IInspectable value) { SetValue(HeaderProperty(), std::move(value)); }
    Media::Animation::TransitionCollection& ItemContainerTransitions() { return _itemContainerTransitions; }
    // No transitions at all.
    void ItemContainerTransitions(std::nullptr_t) { _itemContainerTransitions.clear(); }

    event_token ItemClick(ItemClickEventHandler handler) { return _itemClick.Add(std::move(handler)); }
    void ItemClick(event_token token) { _itemClick.Remove(token); }
    event_token ContainerContentChanging(ContainerContentChangingHandler handler) {
        return _containerContentChanging.Add(std::move(handler));
    }
    void ContainerContentChanging(event_token token) { _containerContentChanging.Remove(token); }

    // Scrolls so that the item's slot is in view (Default: the least move; Leading: at the viewport's start)
    // and lays the list out, so its container exists afterwards.
    void ScrollIntoView(const IInspectable& item, ScrollIntoViewAlignment alignment = ScrollIntoViewAlignment::Default);

    const std::shared_ptr<ScrollViewer>& ScrollHost() const { return _scrollViewer; }
    // Whether the list scrolls along the vertical axis.
    virtual bool ScrollsVertically() const { return true; }

protected:
    explicit ListViewBase(std::shared_ptr<VirtualizingItemsPanel> panel);

    std::shared_ptr<UIElement> WrapItemsPanel(std::shared_ptr<Panel> panel) override;
    void OnItemsChanged(ItemsChange change, std::ptrdiff_t index) override;
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;

private:
    friend class VirtualizingItemsPanel;
    std::shared_ptr<ContentControl> Realise(std::int32_t index);
    void RaiseContainerContentChanging(const std::shared_ptr<ContentControl>& container, const IInspectable& item,
                                       std::int32_t index, bool inRecycleQueue);
    void OnContainerTapped(const ContentControl& container);

    std::shared_ptr<ScrollViewer> _scrollViewer;
    std::shared_ptr<ItemsPresenter> _presenter;
    std::shared_ptr<VirtualizingItemsPanel> _panel;
    Media::Animation::TransitionCollection _itemContainerTransitions;
    Mvvm::Event<const IInspectable&, ItemClickEventArgs&> _itemClick;
    Mvvm::Event<const IInspectable&, ContainerContentChangingEventArgs&> _containerContentChanging;
};

class ListView : public ListViewBase {
public:
    ListView() : ListViewBase(std::make_shared<ItemsStackPanel>()) {}

protected:
    std::shared_ptr<ContentControl> GetContainerForItemOverride() override { return std::make_shared<ListViewItem>(); }
};

class GridView : public ListViewBase {
public:
    GridView() : ListViewBase(std::make_shared<ItemsWrapGrid>()) {}

protected:
    std::shared_ptr<ContentControl> GetContainerForItemOverride() override { return std::make_shared<GridViewItem>(); }
};

}  // namespace Platform::Xaml::Controls
