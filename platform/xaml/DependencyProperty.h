#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "platform/xaml/Boxing.h"

namespace Platform::Xaml {

class DependencyObject;
class DependencyProperty;

// A type as the property system names it: for markup's text conversion and the registry's lookups.
struct TypeName {
    std::type_index Type;
};

template <class T>
TypeName xaml_typename() {
    return TypeName{std::type_index(typeid(T))};
}

class DependencyPropertyChangedEventArgs {
public:
    DependencyPropertyChangedEventArgs(const DependencyProperty& property, IInspectable oldValue, IInspectable newValue)
        : _property(&property), _oldValue(std::move(oldValue)), _newValue(std::move(newValue)) {}
    const DependencyProperty& Property() const { return *_property; }
    const IInspectable& OldValue() const { return _oldValue; }
    const IInspectable& NewValue() const { return _newValue; }

private:
    const DependencyProperty* _property;
    IInspectable _oldValue;
    IInspectable _newValue;
};

using PropertyChangedCallback = std::function<void(DependencyObject& d, const DependencyPropertyChangedEventArgs& e)>;

class PropertyMetadata {
public:
    explicit PropertyMetadata(IInspectable defaultValue, Xaml::PropertyChangedCallback propertyChangedCallback = {})
        : _defaultValue(std::move(defaultValue)), _propertyChangedCallback(std::move(propertyChangedCallback)) {}
    const IInspectable& DefaultValue() const { return _defaultValue; }
    const Xaml::PropertyChangedCallback& PropertyChangedCallback() const { return _propertyChangedCallback; }

private:
    IInspectable _defaultValue;
    Xaml::PropertyChangedCallback _propertyChangedCallback;
};

// The identifier of a dependency or attached property. Registered once and kept for the whole process, so
// references to it stay valid.
class DependencyProperty {
public:
    DependencyProperty(const DependencyProperty&) = delete;
    DependencyProperty& operator=(const DependencyProperty&) = delete;

    // ArgumentException when the owner already has a property of that name.
    static const DependencyProperty& Register(std::string name, TypeName propertyType, TypeName ownerType,
                                              std::optional<PropertyMetadata> typeMetadata = std::nullopt);
    static const DependencyProperty& RegisterAttached(std::string name, TypeName propertyType, TypeName ownerType,
                                                      std::optional<PropertyMetadata> defaultMetadata = std::nullopt);

    // The value GetValue never returns: it stands for "no value here" (ReadLocalValue, a binding's fallback).
    static const IInspectable& UnsetValue();

    // The property of that name registered by exactly that owner, or null.
    static const DependencyProperty* Find(std::type_index ownerType, std::string_view name);

    const std::string& Name() const { return _name; }
    const TypeName& PropertyType() const { return _propertyType; }
    const TypeName& OwnerType() const { return _ownerType; }
    bool IsAttached() const { return _attached; }
    // A property registered without metadata has a null default and no callback.
    const PropertyMetadata& GetMetadata() const { return _metadata; }

private:
    DependencyProperty(std::string name, TypeName propertyType, TypeName ownerType, PropertyMetadata metadata, bool attached);
    static const DependencyProperty& Add(std::string name, TypeName propertyType, TypeName ownerType,
                                         std::optional<PropertyMetadata> metadata, bool attached);

    std::string _name;
    TypeName _propertyType;
    TypeName _ownerType;
    PropertyMetadata _metadata;
    bool _attached;
};

// A property of type T on Owner with a default value and no change callback, as most controls register theirs.
template <class T, class Owner>
const DependencyProperty& RegisterProperty(const char* name, IInspectable defaultValue) {
    return DependencyProperty::Register(name, xaml_typename<T>(), xaml_typename<Owner>(),
                                        PropertyMetadata(std::move(defaultValue)));
}

}  // namespace Platform::Xaml
