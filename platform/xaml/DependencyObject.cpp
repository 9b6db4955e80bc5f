/*
 * Stores up to three layers of value per property and reports changes of the effective one. Every
 * setter and clearer that changes a layer goes through Update, which compares the effective value
 * before and after the edit, so a write to a covered layer stays silent. Notification is
 * synchronous: the callbacks run before the setter returns. Reading never adds a slot.
 */
#include "platform/xaml/DependencyObject.h"

#include <algorithm>

#include "platform/async/Dispatcher.h"

namespace Platform::Xaml {

// The flags decide, not the values, so a layer explicitly set to null still wins over those below
// it. With local 0.5 and state 1 the result is 1; once the state is cleared it is 0.5 again.
IInspectable DependencyObject::Effective(const DependencyProperty& dp, const Slot* slot) const {
    if (slot) {
        if (slot->hasState) return slot->state;
        if (slot->hasLocal) return slot->local;
        if (slot->hasStyle) return slot->style;
    }
    return dp.GetMetadata().DefaultValue();
}

IInspectable DependencyObject::GetValue(const DependencyProperty& dp) const {
    const auto it = _values.find(&dp);
    return Effective(dp, it == _values.end() ? nullptr : &it->second);
}

IInspectable DependencyObject::ReadLocalValue(const DependencyProperty& dp) const {
    const auto it = _values.find(&dp);
    if (it == _values.end() || !it->second.hasLocal) return DependencyProperty::UnsetValue();
    return it->second.local;
}

bool DependencyObject::HasLocalValue(const DependencyProperty& dp, const IInspectable& value) const {
    const auto it = _values.find(&dp);
    return it != _values.end() && it->second.hasLocal && it->second.local == value;
}

template <class Change>
void DependencyObject::Update(const DependencyProperty& dp, Change&& change) {
    // The first write adds an empty slot here; with no flag set, Effective then yields the default
    // as the old value.
    Slot& slot = _values[&dp];
    IInspectable oldValue = Effective(dp, &slot);
    change(slot);
    IInspectable newValue = Effective(dp, &slot);
    // The erase leaves slot dangling, so newValue has to be taken before it and slot must not be
    // used after it.
    if (!slot.hasState && !slot.hasLocal && !slot.hasStyle) _values.erase(&dp);
    if (oldValue == newValue) return;

    const DependencyPropertyChangedEventArgs args(dp, std::move(oldValue), std::move(newValue));
    // Keeps the object alive when a callback drops the last outside reference to it.
    const auto keepAlive = weak_from_this().lock();
    if (const auto& callback = dp.GetMetadata().PropertyChangedCallback()) callback(*this, args);
    OnPropertyChanged(args);
    if (_callbacks.empty()) return;
    // Copied out before calling, because a callback may register or unregister and so change
    // _callbacks. The shared_ptr keeps each one valid for this round, so one unregistered
    // meanwhile is still called.
    std::vector<std::shared_ptr<DependencyPropertyChangedCallback>> toCall;
    for (const auto& registration : _callbacks) {
        if (registration.property == &dp) toCall.push_back(registration.callback);
    }
    for (const auto& callback : toCall) (*callback)(*this, dp);
}

void DependencyObject::SetValue(const DependencyProperty& dp, IInspectable value) {
    // Writing the sentinel means clearing, so it is not stored as a local value.
    if (value == DependencyProperty::UnsetValue()) {
        ClearValue(dp);
        return;
    }
    // The same local value again changes nothing; checked before Update copies the old and new values.
    if (HasLocalValue(dp, value)) return;
    Update(dp, [&](Slot& slot) {
        slot.local = std::move(value);
        slot.hasLocal = true;
    });
}

void DependencyObject::ClearValue(const DependencyProperty& dp) {
    // Without a slot there is nothing to clear, and Update would only add one and erase it again.
    if (!_values.contains(&dp)) return;
    Update(dp, [](Slot& slot) {
        slot.local = nullptr;
        slot.hasLocal = false;
    });
}

void DependencyObject::SetStyleValue(const DependencyProperty& dp, IInspectable value) {
    Update(dp, [&](Slot& slot) {
        slot.style = std::move(value);
        slot.hasStyle = true;
    });
}

void DependencyObject::ClearStyleValue(const DependencyProperty& dp) {
    if (!_values.contains(&dp)) return;
    Update(dp, [](Slot& slot) {
        slot.style = nullptr;
        slot.hasStyle = false;
    });
}

void DependencyObject::SetStateValue(const DependencyProperty& dp, IInspectable value) {
    Update(dp, [&](Slot& slot) {
        slot.state = std::move(value);
        slot.hasState = true;
    });
}

void DependencyObject::ClearStateValue(const DependencyProperty& dp) {
    if (!_values.contains(&dp)) return;
    Update(dp, [](Slot& slot) {
        slot.state = nullptr;
        slot.hasState = false;
    });
}

std::int64_t DependencyObject::RegisterPropertyChangedCallback(const DependencyProperty& dp,
                                                               DependencyPropertyChangedCallback callback) {
    if (!callback) throw ArgumentNullException("callback");
    // Tokens count up from 1 per object and are not reused, so an old token cannot remove a later
    // registration.
    const auto token = ++_lastToken;
    _callbacks.push_back({&dp, token, std::make_shared<DependencyPropertyChangedCallback>(std::move(callback))});
    return token;
}

void DependencyObject::UnregisterPropertyChangedCallback(const DependencyProperty& dp, std::int64_t token) {
    std::erase_if(_callbacks, [&](const Registration& r) { return r.property == &dp && r.token == token; });
}

Async::Dispatcher& DependencyObject::Dispatcher() const { return Async::Dispatcher::UI(); }

IInspectable DependencyObject::AsInspectable() const {
    // lock() gives null where shared_from_this() would throw. The const is cast away because the
    // boxed object is handed out as a mutable one.
    return IInspectable(std::const_pointer_cast<DependencyObject>(weak_from_this().lock()));
}

}  // namespace Platform::Xaml
