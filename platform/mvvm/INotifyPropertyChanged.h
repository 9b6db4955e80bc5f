#pragma once

#include <functional>
#include <string>

#include "platform/mvvm/Event.h"

namespace Platform::Mvvm {

class PropertyChangedEventArgs {
public:
    explicit PropertyChangedEventArgs(std::string propertyName) : _propertyName(std::move(propertyName)) {}
    // Empty when every property of the source may have changed.
    const std::string& PropertyName() const { return _propertyName; }

private:
    std::string _propertyName;
};

class INotifyPropertyChanged;
using PropertyChangedEventHandler = std::function<void(INotifyPropertyChanged& sender, const PropertyChangedEventArgs& e)>;

// A source whose property changes bindings can follow.
class INotifyPropertyChanged {
public:
    virtual ~INotifyPropertyChanged() = default;
    virtual EventToken PropertyChanged(PropertyChangedEventHandler handler) = 0;
    virtual void PropertyChanged(EventToken token) = 0;
};

}  // namespace Platform::Mvvm
