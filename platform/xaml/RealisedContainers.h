#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace Platform::Xaml::Controls {

class ContentControl;

// A list's realised containers by item index. They sit in one window of indexes from First(), with empty
// slots where an item inside it has no container yet, so that an item inserted or removed outside the
// window moves its start and one inside it moves only the slots on its shorter side: no container is
// renumbered one by one, and an append past the window touches nothing.
class RealisedContainers {
public:
    bool Empty() const { return _count == 0; }
    std::size_t Count() const { return _count; }
    // The window: indexes from First() up to, not including, End().
    std::int32_t First() const { return _first; }
    std::int32_t End() const { return _first + static_cast<std::int32_t>(_slots.size()); }

    // Null when the item at the index has no container.
    const std::shared_ptr<ContentControl>& At(std::int32_t index) const;
    // -1 when the object is not one of these containers.
    std::int32_t IndexOf(const ContentControl* container) const;

    // Gives the item at the index this container, in place of any it had.
    void Set(std::int32_t index, std::shared_ptr<ContentControl> container);
    // The item's container, no longer held; null when it had none.
    std::shared_ptr<ContentControl> Take(std::int32_t index);
    void Clear();

    // An item was inserted at the index: the containers of the items from there on move one index on.
    void ItemInserted(std::int32_t index);
    // The item at the index was removed: its container, returned (null when it had none), leaves, and the
    // containers of the later items move one index back.
    std::shared_ptr<ContentControl> ItemRemoved(std::int32_t index);

    // Calls f(index, container) for each container, by ascending index. f must not change this set.
    template <class F>
    void ForEach(F&& f) const {
        for (std::size_t i = 0; i < _slots.size(); ++i) {
            if (_slots[i]) f(_first + static_cast<std::int32_t>(i), _slots[i]);
        }
    }

private:
    void Trim();

    std::int32_t _first = 0;
    std::deque<std::shared_ptr<ContentControl>> _slots;
    std::size_t _count = 0;
};

}  // namespace Platform::Xaml::Controls
