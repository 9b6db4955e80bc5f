#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/xaml/Boxing.h"
#include "platform/xaml/DependencyProperty.h"

namespace Platform::Async {
class Dispatcher;
}

namespace Platform::Xaml {

using DependencyPropertyChangedCallback = std::function<void(DependencyObject& sender, const DependencyProperty& dp)>;

// An object with property values. Its effective value of a property is the value a visual state sets, else
// the local value, else the value its style sets, else the property's default. Objects are owned by shared_ptr (make_shared), so
// that handlers can be given the object itself as sender.
class DependencyObject : public std::enable_shared_from_this<DependencyObject> {
public:
    DependencyObject() = default;
    DependencyObject(const DependencyObject&) = delete;
    DependencyObject& operator=(const DependencyObject&) = delete;
    virtual ~DependencyObject() = default;

    IInspectable GetValue(const DependencyProperty& dp) const;
    // Calls the change callback and the registered callbacks when the effective value changes.
    void SetValue(const DependencyProperty& dp, IInspectable value);
    void ClearValue(const DependencyProperty& dp);
    // UnsetValue when the object holds no local value of the property.
    IInspectable ReadLocalValue(const DependencyProperty& dp) const;
    // Whether the object's local value of the property equals this one; copies nothing.
    bool HasLocalValue(const DependencyProperty& dp, const IInspectable& value) const;

    std::int64_t RegisterPropertyChangedCallback(const DependencyProperty& dp, DependencyPropertyChangedCallback callback);
    void UnregisterPropertyChangedCallback(const DependencyProperty& dp, std::int64_t token);

    Async::Dispatcher& Dispatcher() const;

    // This object as "an object"; null when it is not owned by a shared_ptr.
    IInspectable AsInspectable() const;

protected:
    // The style layer, below local values.
    void SetStyleValue(const DependencyProperty& dp, IInspectable value);
    void ClearStyleValue(const DependencyProperty& dp);

    // For the platform's own classes: runs after the metadata callback, before the registered callbacks.
    virtual void OnPropertyChanged(const DependencyPropertyChangedEventArgs&) {}

    template <class T>
    T GetValueAs(const DependencyProperty& dp) const {
        return unbox_value<T>(GetValue(dp));
    }

private:
    friend class VisualStateGroup;
    // The visual-state layer, above local values: leaving the state shows the local value again.
    void SetStateValue(const DependencyProperty& dp, IInspectable value);
    void ClearStateValue(const DependencyProperty& dp);

    struct Slot {
        IInspectable state;
        IInspectable local;
        IInspectable style;
        bool hasState = false;
        bool hasLocal = false;
        bool hasStyle = false;
    };
    struct Registration {
        const DependencyProperty* property;
        std::int64_t token;
        std::shared_ptr<DependencyPropertyChangedCallback> callback;
    };

    IInspectable Effective(const DependencyProperty& dp, const Slot* slot) const;
    template <class Change>
    void Update(const DependencyProperty& dp, Change&& change);

    std::unordered_map<const DependencyProperty*, Slot> _values;
    std::vector<Registration> _callbacks;
    std::int64_t _lastToken = 0;
};

}  // namespace Platform::Xaml
