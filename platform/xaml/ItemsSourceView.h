#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    // Changing the list through the view: removal of the first element equal to the item (false when there
    // is none, or the item is not of the list's element type) and insertion at an index (index up to Count;
    // InvalidCastException for an item of another type).
    virtual bool Remove(const IInspectable& item) = 0;
    virtual void Insert(std::size_t index, const IInspectable& item) = 0;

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
        _token =
            _list->CollectionChanged([changed = std::move(changed)](auto&, const Mvvm::NotifyCollectionChangedEventArgs<T>& e) {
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
    bool Remove(const IInspectable& item) override {
        const auto value = Unboxed(item);
        return value && _list->Remove(*value);
    }
    void Insert(std::size_t index, const IInspectable& item) override {
        auto value = Unboxed(item);
        if (!value) throw InvalidCastException("The item is not of the list's element type.");
        _list->Insert(index, std::move(*value));
    }

private:
    static std::optional<T> Unboxed(const IInspectable& item) {
        if constexpr (std::is_same_v<T, IInspectable>) {
            return item;
        } else if constexpr (Detail::SharedPtrTraits<T>::value) {
            auto reference = item.try_as<typename Detail::SharedPtrTraits<T>::Element>();
            if (!reference && !item.IsNull()) return std::nullopt;
            return T(std::move(reference));
        } else {
            const T* value = item.TryUnbox<T>();
            return value ? std::optional<T>(*value) : std::nullopt;
        }
    }

    std::shared_ptr<Mvvm::ObservableCollection<T>> _list;
    Mvvm::EventToken _token;
};

}  // namespace Platform::Xaml
