#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

#include "platform/mvvm/ObservableCollection.h"
#include "platform/xaml/Boxing.h"

namespace Platform::Xaml {

enum class ItemsChange { Added, Removed, Reset };
using ItemsChangedHandler = std::function<void(ItemsChange change, std::ptrdiff_t index)>;

// A list of any element type seen as a list of objects, following its changes while it is held.
class ItemsSourceView {
public:
    virtual ~ItemsSourceView() = default;
    virtual std::size_t Count() const = 0;
    virtual IInspectable GetAt(std::size_t index) const = 0;

    // A view of the object when it is a list of a registered type, else null.
    static std::unique_ptr<ItemsSourceView> Create(const IInspectable& source, ItemsChangedHandler changed);

    // Makes lists of T usable as a source; the typed ItemsSource setters call it.
    template <class T>
    static void RegisterListType() {
        Factories()[std::type_index(typeid(std::shared_ptr<Mvvm::ObservableCollection<T>>))] =
            [](const IInspectable& source, ItemsChangedHandler changed) -> std::unique_ptr<ItemsSourceView> {
            return std::make_unique<ObservableView<T>>(*source.TryUnbox<std::shared_ptr<Mvvm::ObservableCollection<T>>>(),
                                                       std::move(changed));
        };
    }

private:
    using Factory = std::function<std::unique_ptr<ItemsSourceView>(const IInspectable&, ItemsChangedHandler)>;
    static std::map<std::type_index, Factory>& Factories();

    template <class T>
    class ObservableView;
};

template <class T>
class ItemsSourceView::ObservableView : public ItemsSourceView {
public:
    ObservableView(std::shared_ptr<Mvvm::ObservableCollection<T>> list, ItemsChangedHandler changed) : _list(std::move(list)) {
        _token = _list->CollectionChanged([changed = std::move(changed)](auto&, const Mvvm::NotifyCollectionChangedEventArgs<T>& e) {
            switch (e.Action()) {
            case Mvvm::NotifyCollectionChangedAction::Add: changed(ItemsChange::Added, e.NewStartingIndex()); break;
            case Mvvm::NotifyCollectionChangedAction::Remove: changed(ItemsChange::Removed, e.OldStartingIndex()); break;
            case Mvvm::NotifyCollectionChangedAction::Reset: changed(ItemsChange::Reset, -1); break;
            }
        });
    }
    ~ObservableView() override { _list->CollectionChanged(_token); }
    std::size_t Count() const override { return _list->Count(); }
    IInspectable GetAt(std::size_t index) const override { return box_value((*_list)[index]); }

private:
    std::shared_ptr<Mvvm::ObservableCollection<T>> _list;
    Mvvm::EventToken _token;
};

}  // namespace Platform::Xaml
