#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/mvvm/Event.h"

namespace Platform::Mvvm {

enum class NotifyCollectionChangedAction { Add, Remove, Reset };

// What changed in a list: the items added at NewStartingIndex, the items removed from OldStartingIndex,
// or, for Reset, that the whole content changed (both indexes -1, no items).
template <class T>
class NotifyCollectionChangedEventArgs {
public:
    static NotifyCollectionChangedEventArgs Added(T item, std::ptrdiff_t index) {
        return NotifyCollectionChangedEventArgs(NotifyCollectionChangedAction::Add, {std::move(item)}, index, {}, -1);
    }
    static NotifyCollectionChangedEventArgs Removed(T item, std::ptrdiff_t index) {
        return NotifyCollectionChangedEventArgs(NotifyCollectionChangedAction::Remove, {}, -1, {std::move(item)}, index);
    }
    static NotifyCollectionChangedEventArgs Reset() {
        return NotifyCollectionChangedEventArgs(NotifyCollectionChangedAction::Reset, {}, -1, {}, -1);
    }

    NotifyCollectionChangedAction Action() const { return _action; }
    const std::vector<T>& NewItems() const { return _newItems; }
    std::ptrdiff_t NewStartingIndex() const { return _newStartingIndex; }
    const std::vector<T>& OldItems() const { return _oldItems; }
    std::ptrdiff_t OldStartingIndex() const { return _oldStartingIndex; }

private:
    NotifyCollectionChangedEventArgs(NotifyCollectionChangedAction action, std::vector<T> newItems, std::ptrdiff_t newIndex,
                                     std::vector<T> oldItems, std::ptrdiff_t oldIndex)
        : _action(action),
          _newItems(std::move(newItems)),
          _newStartingIndex(newIndex),
          _oldItems(std::move(oldItems)),
          _oldStartingIndex(oldIndex) {}

    NotifyCollectionChangedAction _action;
    std::vector<T> _newItems;
    std::ptrdiff_t _newStartingIndex;
    std::vector<T> _oldItems;
    std::ptrdiff_t _oldStartingIndex;
};

template <class T>
class ObservableCollection;

template <class T>
using NotifyCollectionChangedEventHandler =
    std::function<void(ObservableCollection<T>& sender, const NotifyCollectionChangedEventArgs<T>& e)>;

// An ordered list that tells its listeners of every insertion, removal and clearing, synchronously and
// after the change is made. Used on the UI thread only.
template <class T>
class ObservableCollection {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    ObservableCollection() = default;
    // Starts with these items; nobody is listening yet, so nothing is raised.
    explicit ObservableCollection(std::vector<T> items) : _items(std::move(items)) {}
    ObservableCollection(const ObservableCollection&) = delete;
    ObservableCollection& operator=(const ObservableCollection&) = delete;

    EventToken CollectionChanged(NotifyCollectionChangedEventHandler<T> handler) {
        return _collectionChanged.Add(std::move(handler));
    }
    void CollectionChanged(EventToken token) { _collectionChanged.Remove(token); }

    std::size_t Count() const { return _items.size(); }
    bool Empty() const { return _items.empty(); }
    const T& operator[](std::size_t index) const {
        CheckIndex(index, _items.size());
        return _items[index];
    }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }
    const std::vector<T>& Items() const { return _items; }

    // -1 when absent.
    std::ptrdiff_t IndexOf(const T& item) const {
        const auto it = std::find(_items.begin(), _items.end(), item);
        return it == _items.end() ? -1 : it - _items.begin();
    }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    void Add(T item) { Insert(_items.size(), std::move(item)); }

    // index may equal Count (an append); beyond it is ArgumentOutOfRangeException.
    void Insert(std::size_t index, T item) {
        CheckReentrancy();
        CheckIndex(index, _items.size() + 1);
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), item);
        Raise(NotifyCollectionChangedEventArgs<T>::Added(std::move(item), static_cast<std::ptrdiff_t>(index)));
    }

    void RemoveAt(std::size_t index) {
        CheckReentrancy();
        CheckIndex(index, _items.size());
        T removed = std::move(_items[index]);
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
        Raise(NotifyCollectionChangedEventArgs<T>::Removed(std::move(removed), static_cast<std::ptrdiff_t>(index)));
    }

    // Removes the first equal item; false when there is none.
    bool Remove(const T& item) {
        const auto index = IndexOf(item);
        if (index < 0) return false;
        RemoveAt(static_cast<std::size_t>(index));
        return true;
    }

    // Raises Reset even when the list was empty already, as the bindings expect of a clear.
    void Clear() {
        CheckReentrancy();
        _items.clear();
        Raise(NotifyCollectionChangedEventArgs<T>::Reset());
    }

private:
    static void CheckIndex(std::size_t index, std::size_t limit) {
        if (index >= limit) throw ArgumentOutOfRangeException("index");
    }

    // With two or more listeners, a change made from inside a notification would reach the later listeners
    // before the change they are being told about, with positions that no longer hold.
    void CheckReentrancy() const {
        if (_raising && _collectionChanged.HandlerCount() > 1) {
            throw InvalidOperationException("Cannot change ObservableCollection during a CollectionChanged event.");
        }
    }

    void Raise(const NotifyCollectionChangedEventArgs<T>& args) {
        if (_collectionChanged.HandlerCount() == 0) return;
        const bool outer = !_raising;
        _raising = true;
        try {
            _collectionChanged(*this, args);
        } catch (...) {
            if (outer) _raising = false;
            throw;
        }
        if (outer) _raising = false;
    }

    std::vector<T> _items;
    Event<ObservableCollection&, const NotifyCollectionChangedEventArgs<T>&> _collectionChanged;
    bool _raising = false;
};

}  // namespace Platform::Mvvm
