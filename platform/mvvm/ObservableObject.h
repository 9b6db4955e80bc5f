#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/mvvm/INotifyPropertyChanged.h"

namespace Platform::Mvvm {

// The base of view models: property-change notification raised synchronously, on the thread that made the
// change, before the setter returns.
class ObservableObject : public INotifyPropertyChanged {
public:
    ObservableObject() = default;
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;

    EventToken PropertyChanged(PropertyChangedEventHandler handler) override { return _propertyChanged.Add(std::move(handler)); }
    void PropertyChanged(EventToken token) override { _propertyChanged.Remove(token); }

protected:
    // An empty name tells the listeners that every property may have changed.
    void RaisePropertyChanged(std::string_view propertyName) {
        if (_propertyChanged.HandlerCount() == 0) return;
        const PropertyChangedEventArgs args{std::string(propertyName)};
        _propertyChanged(*this, args);
    }

    // Stores the value and notifies, only when it differs from the stored one (by ==: content for texts,
    // identity for shared objects). True when it stored.
    template <class T, class U>
    bool SetProperty(T& field, U&& value, std::string_view propertyName) {
        if (field == value) return false;
        field = std::forward<U>(value);
        RaisePropertyChanged(propertyName);
        return true;
    }

private:
    Event<INotifyPropertyChanged&, const PropertyChangedEventArgs&> _propertyChanged;
};

}  // namespace Platform::Mvvm
