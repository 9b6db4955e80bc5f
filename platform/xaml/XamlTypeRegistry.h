#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/xaml/DependencyObject.h"

namespace Platform::Xaml::Markup {

// What markup may create and set, by name. Platform types are known by their short names ("Grid"); other
// types by their full names ("Quillora.Converters.BooleanToVisibilityConverter").
struct XamlMember {
    TypeName type{std::type_index(typeid(void))};
    std::function<void(const IInspectable& target, const IInspectable& value)> set;
};

struct XamlTypeInfo {
    std::string name;
    std::type_index type;
    std::optional<std::type_index> base;
    std::function<IInspectable()> create;                    // null: cannot be created from markup
    std::string contentProperty;                             // a property or a collection; empty: no content
    std::map<std::string, XamlMember, std::less<>> members;  // plain properties, set by name
    std::map<std::string, std::function<void(const IInspectable& owner, const IInspectable& item, const std::string& key)>,
             std::less<>>
        collections;                                  // properties markup adds to, child by child
    std::map<std::string, bool, std::less<>> events;  // names markup connects to handlers
};

class XamlTypeRegistry {
public:
    // Adds or replaces a type. Base: the registered type it derives from, for inherited properties.
    static XamlTypeInfo& Register(std::string name, std::type_index type, std::optional<std::type_index> base,
                                  std::function<IInspectable()> create);
    template <class T, class Base = void>
    static XamlTypeInfo& Register(std::string name) {
        std::function<IInspectable()> create;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            create = [] { return IInspectable(std::make_shared<T>()); };
        std::optional<std::type_index> base;
        if constexpr (!std::is_void_v<Base>) base = std::type_index(typeid(Base));
        auto& info = Register(std::move(name), std::type_index(typeid(T)), base, std::move(create));
        // Objects that are not elements are held as shared_ptr<T>: found by that type too.
        if constexpr (!std::is_base_of_v<DependencyObject, T>) AddBoxedType(info, std::type_index(typeid(std::shared_ptr<T>)));
        return info;
    }
    static void AddBoxedType(XamlTypeInfo& info, std::type_index boxedType);

    static const XamlTypeInfo* Find(std::string_view name);
    static const XamlTypeInfo* Find(std::type_index type);
    // The type's info or its nearest registered base's, for an object of that dynamic type.
    static const XamlTypeInfo* FindFor(const IInspectable& object);

    // A dependency property of the type or of a base, by name; null when there is none.
    static const DependencyProperty* FindProperty(std::type_index type, std::string_view name);
    static const XamlMember* FindMember(std::type_index type, std::string_view name);
    static const std::function<void(const IInspectable&, const IInspectable&, const std::string&)>* FindCollection(
        std::type_index type, std::string_view name);
    static bool HasEvent(std::type_index type, std::string_view name);
    static std::string ContentProperty(std::type_index type);

    // Text to a value of the type, as attributes are written. FormatException for text the type does not take.
    static void RegisterTextConverter(std::type_index type, std::function<IInspectable(std::string_view)> converter);
    template <class E>
    static void RegisterEnum(std::map<std::string, E, std::less<>> names) {
        RegisterTextConverter(std::type_index(typeid(E)), [names = std::move(names)](std::string_view text) {
            const auto it = names.find(text);
            if (it == names.end()) throw FormatException("Unknown value: " + std::string(text));
            return box_value(it->second);
        });
    }
    static IInspectable FromText(std::type_index type, std::string_view text);
    // A bound value made fit for the target's type: texts are converted as attributes are, numbers become
    // decimal texts for text targets. Other values pass unchanged.
    static IInspectable ConvertForTarget(const IInspectable& value, std::type_index targetType);

private:
    static void EnsurePlatformTypes();
};

}  // namespace Platform::Xaml::Markup
