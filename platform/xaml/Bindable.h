/*
 * Lets a class declare bindable properties as typed getters and setters, and stores them as
 * functions over boxed objects. Register picks the entry by the type the object will be looked up
 * under, adds a subscriber if the class notifies, and returns a builder whose chained calls add
 * the properties. Small templates decide at compile time how a value is boxed and whether it is a
 * list.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "platform/mvvm/INotifyPropertyChanged.h"
#include "platform/xaml/DependencyObject.h"
#include "platform/xaml/ItemsSourceView.h"

namespace Platform::Xaml::Data {

// Tells Box whether a getter's value can be absent.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Type stays void unless the value is a shared pointer to an ObservableCollection, which lets
// Property test for a list at compile time.
template <class T>
struct ObservableListElement {
    using Type = void;
};
template <class T>
struct ObservableListElement<std::shared_ptr<Mvvm::ObservableCollection<T>>> {
    using Type = T;
};

// Properties that markup bindings read and write by name, declared once per class beside the class (what a
// markup compiler would generate). Classes that notify are followed through their notifications.
class BindableRegistry {
    // Declared ahead because Builder names it before its definition further down.
    struct TypeInfo;

public:
    using Getter = std::function<IInspectable(const IInspectable& object)>;
    using Setter = std::function<void(const IInspectable& object, const IInspectable& value)>;
    using Unsubscribe = std::function<void()>;
    using Subscriber = std::function<Unsubscribe(const IInspectable& object, std::function<void(const std::string&)> changed)>;

    template <class T>
    class Builder {
    public:
        template <class Get>
        Builder& Property(const std::string& name, Get get) {
            // A list property can feed an items control: its element type becomes known to item sources.
            using Element = typename ObservableListElement<std::invoke_result_t<Get, T&>>::Type;
            if constexpr (!std::is_void_v<Element>) ItemsSourceView::RegisterListType<Element>();
            // The getter is copied into the stored function, since the builder itself is usually a
            // temporary. Registering a name again replaces its earlier getter.
            Entry().getters[name] = [get](const IInspectable& object) { return Box(get(Object(object))); };
            return *this;
        }
        template <class Get, class Set>
        Builder& Property(const std::string& name, Get get, Set set) {
            // Adds the read side first, so a property with a setter can also be read and its list
            // type is registered too.
            Property(name, get);
            Entry().setters[name] = [set](const IInspectable& object, const IInspectable& value) { set(Object(object), value); };
            return *this;
        }

    private:
        template <class V>
        static IInspectable Box(V value) {
            if constexpr (std::is_same_v<V, IInspectable>) {
                return value;
            } else if constexpr (IsOptional<V>::value) {
                // An empty optional becomes a null object, and a full one is boxed as its content:
                // an optional int holding 5 boxes as the int 5.
                return value ? box_value(*value) : IInspectable();
            } else {
                return box_value(std::move(value));
            }
        }
        // The object must be a T and not null; lookups through Find ensure both before a stored
        // function runs. The reference is good for as long as the box holds its pointer.
        static T& Object(const IInspectable& object) {
            if constexpr (std::is_base_of_v<DependencyObject, T>) {
                return *object.as<T>();
            } else {
                return **object.TryUnbox<std::shared_ptr<T>>();
            }
        }
        static TypeInfo& Entry() { return BindableRegistry::Entry(Key()); }
        // Must agree with Find. An element is keyed by its own class, and any other class by the
        // shared_ptr type that its box stores.
        static std::type_index Key() {
            if constexpr (std::is_base_of_v<DependencyObject, T>) return typeid(T);
            return typeid(std::shared_ptr<T>);
        }
        // Register needs the private Key.
        friend class BindableRegistry;
    };

    template <class T>
    static Builder<T> Register() {
        // The entry is kept by type, so registering a class again adds to the properties it
        // already has.
        auto& entry = Entry(Builder<T>::Key());
        if constexpr (std::is_base_of_v<Mvvm::INotifyPropertyChanged, T>) {
            entry.subscribe = [](const IInspectable& object, std::function<void(const std::string&)> changed) -> Unsubscribe {
                std::shared_ptr<T> source;
                if constexpr (std::is_base_of_v<DependencyObject, T>) {
                    source = object.as<T>();
                } else {
                    source = *object.TryUnbox<std::shared_ptr<T>>();
                }
                const auto token = source->PropertyChanged(
                    [changed = std::move(changed)](Mvvm::INotifyPropertyChanged&, const Mvvm::PropertyChangedEventArgs& e) {
                        changed(e.PropertyName());
                    });
                // The unsubscribe function holds the source weakly, so it does not prolong the
                // source's life and does nothing once the source is gone.
                std::weak_ptr<T> weak = source;
                return [weak, token] {
                    if (const auto alive = weak.lock()) alive->PropertyChanged(token);
                };
            };
        }
        return {};
    }

    // False when the object's class declares no such property.
    static bool TryGetValue(const IInspectable& object, std::string_view name, IInspectable& value);
    static bool TrySetValue(const IInspectable& object, std::string_view name, const IInspectable& value);
    // Null when the object does not notify.
    static Unsubscribe Subscribe(const IInspectable& object, std::function<void(const std::string&)> changed);

private:
    struct TypeInfo {
        // The transparent comparison std::less<> lets a string_view be looked up without building
        // a string.
        std::map<std::string, Getter, std::less<>> getters;
        std::map<std::string, Setter, std::less<>> setters;
        // Stays empty for a class that does not notify, which Subscribe answers with an empty
        // function.
        Subscriber subscribe;
    };
    static TypeInfo& Entry(std::type_index type);
    static const TypeInfo* Find(const IInspectable& object);
};

}  // namespace Platform::Xaml::Data
