/*
 * Keeps a deque of container slots and the item index of its first slot, so an item index becomes
 * a slot by subtracting _first. Between calls both ends of the deque hold containers, or it is
 * empty and _first is 0. Set widens the window to reach an index, while Take and ItemRemoved
 * shrink it through Trim. _count follows the filled slots only, not the gaps between them.
 */
#include "platform/xaml/RealisedContainers.h"

#include <utility>

#include "platform/xaml/Control.h"

namespace Platform::Xaml::Controls {

namespace {
// At returns a reference, so a miss needs a null pointer that outlives the call.
const std::shared_ptr<ContentControl> None;
}  // namespace

const std::shared_ptr<ContentControl>& RealisedContainers::At(std::int32_t index) const {
    if (index < _first || index >= End()) return None;
    return _slots[static_cast<std::size_t>(index - _first)];
}

std::int32_t RealisedContainers::IndexOf(const ContentControl* container) const {
    if (!container) return -1;
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i].get() == container) return _first + static_cast<std::int32_t>(i);
    }
    return -1;
}

void RealisedContainers::Set(std::int32_t index, std::shared_ptr<ContentControl> container) {
    if (!container) {
        Take(index);
        return;
    }
    if (_slots.empty()) {
        _first = index;
        _slots.push_back(std::move(container));
        _count = 1;
        return;
    }
    // With the window starting at 5, Set(3) adds two empty slots in front and _first becomes 3.
    while (index < _first) {
        _slots.emplace_front();
        --_first;
    }
    while (index >= End()) _slots.emplace_back();
    auto& slot = _slots[static_cast<std::size_t>(index - _first)];
    if (!slot) ++_count;
    slot = std::move(container);
}

std::shared_ptr<ContentControl> RealisedContainers::Take(std::int32_t index) {
    if (index < _first || index >= End()) return nullptr;
    auto taken = std::move(_slots[static_cast<std::size_t>(index - _first)]);
    if (taken) --_count;
    Trim();
    return taken;
}

void RealisedContainers::Clear() {
    _slots.clear();
    _first = 0;
    _count = 0;
}

void RealisedContainers::ItemInserted(std::int32_t index) {
    if (_slots.empty() || index >= End()) return;
    // An insertion at _first pushes that container on too, so the whole window moves: start 5,
    // insert at 5, start 6.
    if (index <= _first) {
        ++_first;
        return;
    }
    // An empty slot for the new item; the deque moves whichever side of it is shorter.
    _slots.emplace(_slots.begin() + (index - _first));
}

std::shared_ptr<ContentControl> RealisedContainers::ItemRemoved(std::int32_t index) {
    if (_slots.empty() || index >= End()) return nullptr;
    if (index < _first) {
        --_first;
        return nullptr;
    }
    const auto at = _slots.begin() + (index - _first);
    auto removed = std::move(*at);
    if (removed) --_count;
    _slots.erase(at);
    Trim();
    return removed;
}

// Restores filled ends after a slot was emptied. With containers at 5 and 8, Take(5) leaves three
// empty slots in front; they go and _first becomes 8.
void RealisedContainers::Trim() {
    while (!_slots.empty() && !_slots.front()) {
        _slots.pop_front();
        ++_first;
    }
    while (!_slots.empty() && !_slots.back()) _slots.pop_back();
    if (_slots.empty()) _first = 0;
}

}  // namespace Platform::Xaml::Controls
