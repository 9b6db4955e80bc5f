#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/xaml/Control.h"
#include "platform/xaml/ItemsSourceView.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/RealisedContainers.h"

namespace Platform::Xaml::Controls {

class ItemsControl;

// The items of a list: its own, or, once ItemsSource is set, the source's, read-only.
class ItemCollection {
public:
    explicit ItemCollection(ItemsControl& owner) : _owner(owner) {}
    std::uint32_t Size() const;
    IInspectable GetAt(std::uint32_t index) const;
    bool IndexOf(const IInspectable& item, std::uint32_t& index) const;
    // InvalidOperationException while ItemsSource is set.
    void Append(IInspectable item);
    void InsertAt(std::uint32_t index, IInspectable item);
    void RemoveAt(std::uint32_t index);
    void Clear();

private:
    ItemsControl& _owner;
};

class ItemsControl : public Control {
public:
    ItemsControl();
    ~ItemsControl() override;

    static const DependencyProperty& ItemsSourceProperty();
    static const DependencyProperty& ItemTemplateProperty();
    static const DependencyProperty& ItemTemplateSelectorProperty();

    IInspectable ItemsSource() const { return GetValue(ItemsSourceProperty()); }
    // A list object of a registered element type, or null.
    void ItemsSource(IInspectable value) { SetValue(ItemsSourceProperty(), std::move(value)); }
    template <class T>
    void ItemsSource(std::shared_ptr<Mvvm::ObservableCollection<T>> list) {
        ItemsSourceView::RegisterListType<T>();
        SetValue(ItemsSourceProperty(), IInspectable(std::move(list)));
    }
    std::shared_ptr<DataTemplate> ItemTemplate() const {
        return unbox_value<std::shared_ptr<DataTemplate>>(GetValue(ItemTemplateProperty()));
    }
    void ItemTemplate(std::shared_ptr<DataTemplate> value) { SetValue(ItemTemplateProperty(), IInspectable(std::move(value))); }
    std::shared_ptr<DataTemplateSelector> ItemTemplateSelector() const {
        return unbox_value<std::shared_ptr<DataTemplateSelector>>(GetValue(ItemTemplateSelectorProperty()));
    }
    void ItemTemplateSelector(std::shared_ptr<DataTemplateSelector> value) {
        SetValue(ItemTemplateSelectorProperty(), IInspectable(std::move(value)));
    }

    ItemCollection& Items() { return _items; }
    // The panel that holds the item containers.
    std::shared_ptr<Panel> ItemsPanelRoot() const { return _itemsPanel; }

    std::shared_ptr<DependencyObject> ContainerFromIndex(std::int32_t index) const;
    std::shared_ptr<DependencyObject> ContainerFromItem(const IInspectable& item) const;
    // -1 for an object that is not a realised container of this list.
    std::int32_t IndexFromContainer(const std::shared_ptr<DependencyObject>& container) const;

    std::size_t ItemCount() const;
    IInspectable ItemAt(std::size_t index) const;
    std::int32_t IndexOfItem(const IInspectable& item) const;

protected:
    friend class VirtualizingItemsPanel;
    friend class ItemCollection;

    // The panel that lays the containers out, and the element tree that holds it.
    virtual std::shared_ptr<Panel> CreateItemsPanel();
    virtual std::shared_ptr<UIElement> WrapItemsPanel(std::shared_ptr<Panel> panel) { return panel; }
    virtual std::shared_ptr<ContentControl> GetContainerForItemOverride();
    virtual void PrepareContainerForItemOverride(ContentControl& container, const IInspectable& item);
    virtual void OnItemsChanged(ItemsChange change, std::ptrdiff_t index);

    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;

    // Builds the panel's element tree now (a list's constructor does, so its parts exist before any item).
    void InstallItemsPanel(std::shared_ptr<Panel> panel);
    // Containers by index, for panels that do not virtualise.
    void RebuildAllContainers();

    // Realised containers by item index.
    RealisedContainers _realised;

private:
    void EnsurePanel();

    // The templates as set, for preparing containers without reading them from the store each time.
    IInspectable _itemTemplate;
    IInspectable _itemTemplateSelector;
    ItemCollection _items;
    std::vector<IInspectable> _ownItems;
    std::unique_ptr<ItemsSourceView> _sourceView;
    std::shared_ptr<Panel> _itemsPanel;
};

}  // namespace Platform::Xaml::Controls
