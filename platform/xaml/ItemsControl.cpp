/*
 * Shows a list of items as containers in a panel, one per item. The items come from the control's
 * own vector or, while a source view is held, from that view, which also blocks edits through the
 * item collection. Edits, source changes and new templates all arrive at OnItemsChanged, which
 * adds or removes a single container where it can and otherwise rebuilds them all. The data must
 * already have changed by then, because the counts and items are read back from it. The panel's
 * children and the realised containers have to stay in step.
 */
#include "platform/xaml/ItemsControl.h"

#include <algorithm>

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Controls {

std::uint32_t ItemCollection::Size() const { return static_cast<std::uint32_t>(_owner.ItemCount()); }

IInspectable ItemCollection::GetAt(std::uint32_t index) const {
    // Checked here because the vector access behind ItemAt would throw std::out_of_range instead.
    if (index >= Size()) throw ArgumentOutOfRangeException("index");
    return _owner.ItemAt(index);
}

// The index is left untouched when the item is not found.
bool ItemCollection::IndexOf(const IInspectable& item, std::uint32_t& index) const {
    const auto found = _owner.IndexOfItem(item);
    if (found < 0) return false;
    index = static_cast<std::uint32_t>(found);
    return true;
}

void ItemCollection::Append(IInspectable item) { InsertAt(Size(), std::move(item)); }

void ItemCollection::InsertAt(std::uint32_t index, IInspectable item) {
    if (_owner._sourceView) throw InvalidOperationException("Operation not supported on read-only collection.");
    // An index equal to the size is allowed and appends.
    if (index > _owner._ownItems.size()) throw ArgumentOutOfRangeException("index");
    _owner._ownItems.insert(_owner._ownItems.begin() + index, std::move(item));
    _owner.OnItemsChanged(ItemsChange::Added, index);
}

void ItemCollection::RemoveAt(std::uint32_t index) {
    if (_owner._sourceView) throw InvalidOperationException("Operation not supported on read-only collection.");
    if (index >= _owner._ownItems.size()) throw ArgumentOutOfRangeException("index");
    _owner._ownItems.erase(_owner._ownItems.begin() + index);
    // The index is where the item was; the count is already one lower when this runs.
    _owner.OnItemsChanged(ItemsChange::Removed, index);
}

void ItemCollection::Clear() {
    if (_owner._sourceView) throw InvalidOperationException("Operation not supported on read-only collection.");
    _owner._ownItems.clear();
    _owner.OnItemsChanged(ItemsChange::Reset, -1);
}

// The collection only stores the reference here, as the members it reads through it are
// constructed later.
ItemsControl::ItemsControl() : _items(*this) {}

ItemsControl::~ItemsControl() = default;

const DependencyProperty& ItemsControl::ItemsSourceProperty() {
    // The static registers the property once, on the first call. Later calls return the same
    // object, which lets OnPropertyChanged compare addresses.
    static const auto& p = DependencyProperty::Register("ItemsSource", xaml_typename<IInspectable>(),
                                                        xaml_typename<ItemsControl>(), PropertyMetadata(nullptr));
    return p;
}
const DependencyProperty& ItemsControl::ItemTemplateProperty() {
    static const auto& p = DependencyProperty::Register("ItemTemplate", xaml_typename<DataTemplate>(),
                                                        xaml_typename<ItemsControl>(), PropertyMetadata(nullptr));
    return p;
}
const DependencyProperty& ItemsControl::ItemTemplateSelectorProperty() {
    static const auto& p = DependencyProperty::Register("ItemTemplateSelector", xaml_typename<DataTemplateSelector>(),
                                                        xaml_typename<ItemsControl>(), PropertyMetadata(nullptr));
    return p;
}

std::size_t ItemsControl::ItemCount() const { return _sourceView ? _sourceView->Count() : _ownItems.size(); }

IInspectable ItemsControl::ItemAt(std::size_t index) const {
    return _sourceView ? _sourceView->GetAt(index) : _ownItems.at(index);
}

std::int32_t ItemsControl::IndexOfItem(const IInspectable& item) const {
    const std::size_t count = ItemCount();
    for (std::size_t i = 0; i < count; ++i) {
        // Among equal items the first one wins.
        if (ItemAt(i) == item) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::shared_ptr<DependencyObject> ItemsControl::ContainerFromIndex(std::int32_t index) const { return _realised.At(index); }

std::shared_ptr<DependencyObject> ItemsControl::ContainerFromItem(const IInspectable& item) const {
    // Searches just the realised range, where a slot may be empty, so an item without a container
    // gives null even when it is in the list.
    for (std::int32_t index = _realised.First(); index < _realised.End(); ++index) {
        const auto& container = _realised.At(index);
        if (container && ItemAt(static_cast<std::size_t>(index)) == item) return container;
    }
    return nullptr;
}

std::int32_t ItemsControl::IndexFromContainer(const std::shared_ptr<DependencyObject>& container) const {
    return _realised.IndexOf(dynamic_cast<const ContentControl*>(container.get()));
}

std::shared_ptr<Panel> ItemsControl::CreateItemsPanel() { return std::make_shared<StackPanel>(); }

std::shared_ptr<ContentControl> ItemsControl::GetContainerForItemOverride() { return std::make_shared<ContentControl>(); }

void ItemsControl::PrepareContainerForItemOverride(ContentControl& container, const IInspectable& item) {
    // An element is its own content, so it gets neither the templates nor a data context.
    if (item.Is<UIElement>()) {
        container.Content(item);
        return;
    }
    // A recycled container mostly has these already; the check copies nothing.
    if (!container.HasLocalValue(ContentControl::ContentTemplateSelectorProperty(), _itemTemplateSelector)) {
        container.ContentTemplateSelector(unbox_value<std::shared_ptr<DataTemplateSelector>>(_itemTemplateSelector));
    }
    if (!container.HasLocalValue(ContentControl::ContentTemplateProperty(), _itemTemplate)) {
        container.ContentTemplate(unbox_value<std::shared_ptr<DataTemplate>>(_itemTemplate));
    }
    // Set after the templates, so the content arrives when those for this item are already in
    // place.
    container.Content(item);
    container.DataContext(item);
}

void ItemsControl::EnsurePanel() {
    if (!_itemsPanel) InstallItemsPanel(CreateItemsPanel());
}

// Whatever WrapItemsPanel returns becomes the visual child, while _itemsPanel keeps pointing at
// the panel inside it. Nothing is removed here, so a second call would leave two trees;
// EnsurePanel calls it only while there is no panel.
void ItemsControl::InstallItemsPanel(std::shared_ptr<Panel> panel) {
    _itemsPanel = std::move(panel);
    AppendVisualChild(WrapItemsPanel(_itemsPanel));
}

void ItemsControl::RebuildAllContainers() {
    EnsurePanel();
    // The panel and the index are emptied together, and no old container is reused.
    _itemsPanel->Children().Clear();
    _realised.Clear();
    const std::size_t count = ItemCount();
    for (std::size_t i = 0; i < count; ++i) {
        auto container = GetContainerForItemOverride();
        _itemsPanel->Children().Append(container);
        PrepareContainerForItemOverride(*container, ItemAt(i));
        // Moved last, since the lines above still need the container.
        _realised.Set(static_cast<std::int32_t>(i), std::move(container));
    }
}

void ItemsControl::OnItemsChanged(ItemsChange change, std::ptrdiff_t index) {
    EnsurePanel();
    // The panel holds one container per item in item order, so one item added or removed moves only the
    // containers after it; anything else, or a panel that no longer matches, is built again.
    auto& children = _itemsPanel->Children();
    const std::size_t count = ItemCount();
    // With three containers and an insertion, a count of 4 allows the single step. A count of 5
    // means the list has changed further than this notification says, and leads to a rebuild.
    const bool matches = children.Size() == _realised.Count();
    if (change == ItemsChange::Added && matches && children.Size() + 1 == count && index >= 0 &&
        static_cast<std::size_t>(index) < count) {
        const auto at = static_cast<std::int32_t>(index);
        auto container = GetContainerForItemOverride();
        children.InsertAt(static_cast<std::uint32_t>(at), container);
        PrepareContainerForItemOverride(*container, ItemAt(static_cast<std::size_t>(at)));
        // Makes room before the new container is recorded: with an insertion at 1, the containers
        // at 1 and 2 become 2 and 3. Without this step Set would replace the neighbour's entry.
        _realised.ItemInserted(at);
        _realised.Set(at, std::move(container));
    } else if (change == ItemsChange::Removed && matches && children.Size() == count + 1 && index >= 0 &&
               static_cast<std::size_t>(index) <= count) {
        // The count is already reduced, so removing the last of four items arrives with index 3
        // and count 3, which is why the test above accepts equality.
        children.RemoveAt(static_cast<std::uint32_t>(index));
        _realised.ItemRemoved(static_cast<std::int32_t>(index));
    } else {
        RebuildAllContainers();
    }
}

void ItemsControl::OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) {
    Control::OnPropertyChanged(e);
    const auto* p = &e.Property();
    if (p == &ItemsSourceProperty()) {
        const IInspectable source = e.NewValue();
        // The view lives no longer than this control, so the raw pointer in the handler stays valid.
        auto view =
            ItemsSourceView::Create(source, [this](ItemsChange change, std::ptrdiff_t index) { OnItemsChanged(change, index); });
        // Create gives null both for a null source and for an unregistered type; only the second
        // is an error. The current view has not been replaced yet at this point.
        if (!source.IsNull() && !view) {
            // Keeps the list it had: the old value goes back before the error is reported.
            SetValue(ItemsSourceProperty(), e.OldValue());
            throw ArgumentException("The items source is not a list of a known type.", "ItemsSource");
        }
        // Destroying the previous view ends its subscription, so the old list no longer reaches
        // this control. A null source leaves no view, and the control's own items show again.
        _sourceView = std::move(view);
        EnsurePanel();
        OnItemsChanged(ItemsChange::Reset, -1);
    } else if (p == &ItemTemplateProperty() || p == &ItemTemplateSelectorProperty()) {
        (p == &ItemTemplateProperty() ? _itemTemplate : _itemTemplateSelector) = e.NewValue();
        // Needed besides the call in OnItemsChanged, because an override of that method need not
        // create the panel.
        EnsurePanel();
        OnItemsChanged(ItemsChange::Reset, -1);
    }
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

// Calling the property functions registers the properties, which otherwise happens on first use.
void RegisterItemsControlMarkup() {
    (void)ItemsControl::ItemsSourceProperty();
    (void)ItemsControl::ItemTemplateProperty();
    (void)ItemsControl::ItemTemplateSelectorProperty();
    auto& itemsControl = RegisterType<ItemsControl, Control>("ItemsControl", "Items");
    // Children written in markup go through Append, so they raise InvalidOperationException once a
    // source is set.
    AddCollection<ItemsControl>(itemsControl, "Items", [](ItemsControl& owner, const IInspectable& item, const std::string&) {
        owner.Items().Append(item);
    });
}

}  // namespace Platform::Xaml::Markup
