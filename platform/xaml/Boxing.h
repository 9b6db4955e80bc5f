#pragma once

#include <any>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/core/Exceptions.h"

namespace Platform::Xaml {

class DependencyObject;

namespace Detail {

template <class T>
struct SharedPtrTraits : std::false_type {};
template <class T>
struct SharedPtrTraits<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};

// How two boxes of one stored type compare: values by ==, references by identity.
struct BoxKind {
    bool (*equals)(const std::any&, const std::any&);
    const void* (*identity)(const std::any&);
};

template <class T>
const BoxKind* KindOf() {
    static const BoxKind kind{[](const std::any& a, const std::any& b) {
                                  if constexpr (SharedPtrTraits<T>::value) {
                                      return std::any_cast<const T&>(a).get() == std::any_cast<const T&>(b).get();
                                  } else if constexpr (std::equality_comparable<T>) {
                                      return std::any_cast<const T&>(a) == std::any_cast<const T&>(b);
                                  } else {
                                      return false;
                                  }
                              },
                              [](const std::any& a) -> const void* {
                                  if constexpr (SharedPtrTraits<T>::value) {
                                      return std::any_cast<const T&>(a).get();
                                  } else {
                                      return nullptr;
                                  }
                              }};
    return &kind;
}

}  // namespace Detail

// "An object": null, a boxed value (boolean, number, text, enumeration) or a reference (an element, a
// record held by shared_ptr). Elements box as their DependencyObject base, so type tests follow the class
// hierarchy; records compare by identity, values by content.
class IInspectable {
public:
    IInspectable() = default;
    IInspectable(std::nullptr_t) {}

    template <class T>
    IInspectable(std::shared_ptr<T> reference) {
        if (!reference) return;
        if constexpr (std::is_base_of_v<DependencyObject, T>) {
            Store(std::shared_ptr<DependencyObject>(std::move(reference)));
        } else {
            Store(std::move(reference));
        }
    }

    template <class T>
    static IInspectable Box(T value) {
        static_assert(!Detail::SharedPtrTraits<T>::value, "references box through the constructor");
        IInspectable result;
        result.Store(std::move(value));
        return result;
    }

    // The plain value, for interfaces that carry std::any (a command's parameter).
    const std::any& Any() const { return _value; }
    bool IsNull() const { return !_value.has_value(); }
    explicit operator bool() const { return _value.has_value(); }
    std::type_index Type() const { return std::type_index(_value.type()); }

    // For an element class: the object is that element or derives from it. For any other class: it is a
    // boxed T or a reference to a T.
    template <class T>
    bool Is() const {
        if constexpr (std::is_base_of_v<DependencyObject, T>) {
            return try_as<T>() != nullptr;
        } else {
            return std::any_cast<T>(&_value) != nullptr || std::any_cast<std::shared_ptr<T>>(&_value) != nullptr;
        }
    }

    // The referenced object as a T, or null.
    template <class T>
    std::shared_ptr<T> try_as() const {
        if constexpr (std::is_base_of_v<DependencyObject, T>) {
            const auto* element = std::any_cast<std::shared_ptr<DependencyObject>>(&_value);
            return element ? std::dynamic_pointer_cast<T>(*element) : nullptr;
        } else {
            const auto* reference = std::any_cast<std::shared_ptr<T>>(&_value);
            return reference ? *reference : nullptr;
        }
    }

    // InvalidCastException when the object is not a T (null casts to null).
    template <class T>
    std::shared_ptr<T> as() const {
        if (IsNull()) return nullptr;
        auto result = try_as<T>();
        if (!result) throw InvalidCastException("Specified cast is not valid.");
        return result;
    }

    template <class T>
    const T* TryUnbox() const {
        return std::any_cast<T>(&_value);
    }

    // The same reference, or equal values of one type; null equals only null.
    friend bool operator==(const IInspectable& a, const IInspectable& b) {
        if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
        if (a._value.type() != b._value.type()) return false;
        return a._kind->equals(a._value, b._value);
    }

    // The referenced object's address, null for values and null.
    const void* Identity() const { return _kind ? _kind->identity(_value) : nullptr; }

private:
    template <class T>
    void Store(T value) {
        _value = std::move(value);
        _kind = Detail::KindOf<T>();
    }

    std::any _value;
    const Detail::BoxKind* _kind = nullptr;
};

template <class T>
IInspectable box_value(T value) {
    if constexpr (Detail::SharedPtrTraits<T>::value) {
        return IInspectable(std::move(value));
    } else {
        return IInspectable::Box(std::move(value));
    }
}
inline IInspectable box_value(IInspectable value) { return value; }
inline IInspectable box_value(const char* text) { return IInspectable::Box(std::string(text)); }

// InvalidCastException when the object is not a boxed T.
template <class T>
T unbox_value(const IInspectable& value) {
    if constexpr (Detail::SharedPtrTraits<T>::value) {
        return value.as<typename Detail::SharedPtrTraits<T>::Element>();
    } else {
        const T* stored = value.TryUnbox<T>();
        if (!stored) throw InvalidCastException("Specified cast is not valid.");
        return *stored;
    }
}

template <class T>
T unbox_value_or(const IInspectable& value, T fallback) {
    if constexpr (Detail::SharedPtrTraits<T>::value) {
        auto reference = value.try_as<typename Detail::SharedPtrTraits<T>::Element>();
        return reference ? reference : fallback;
    } else {
        const T* stored = value.TryUnbox<T>();
        return stored ? *stored : fallback;
    }
}

}  // namespace Platform::Xaml
