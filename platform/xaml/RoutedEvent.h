#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/mvvm/Event.h"
#include "platform/xaml/Boxing.h"

namespace Platform::Xaml {

using event_token = Mvvm::EventToken;

// The identifier of an event that travels from the element it happened on up through its ancestors.
class RoutedEvent {
public:
    explicit RoutedEvent(std::string name) : _name(std::move(name)) {}
    RoutedEvent(const RoutedEvent&) = delete;
    RoutedEvent& operator=(const RoutedEvent&) = delete;
    const std::string& Name() const { return _name; }

private:
    std::string _name;
};

class RoutedEventArgs {
public:
    RoutedEventArgs() = default;
    virtual ~RoutedEventArgs() = default;
    const IInspectable& OriginalSource() const { return _originalSource; }
    void OriginalSource(IInspectable value) { _originalSource = std::move(value); }
    // Once set, the later handlers on the route run only when they asked for handled events too.
    bool Handled() const { return _handled; }
    void Handled(bool value) { _handled = value; }

private:
    IInspectable _originalSource;
    bool _handled = false;
};

using RoutedEventHandler = std::function<void(const IInspectable& sender, RoutedEventArgs& e)>;

}  // namespace Platform::Xaml
