/*
 * Finds the accessors registered for an object's class and runs them by property name. Reading,
 * writing and subscribing go through Find, which picks the entry by the object's type, and a miss
 * is reported as false or an empty function.
 */
#include "platform/xaml/Bindable.h"

namespace Platform::Xaml::Data {

BindableRegistry::TypeInfo& BindableRegistry::Entry(std::type_index type) {
    static std::map<std::type_index, TypeInfo> entries;
    // Creates an empty entry for a type not seen before. References to map entries stay valid as
    // others are added.
    return entries[type];
}

const BindableRegistry::TypeInfo* BindableRegistry::Find(const IInspectable& object) {
    if (object.IsNull()) return nullptr;
    std::type_index type = object.Type();
    if (const auto element = object.try_as<DependencyObject>()) {
        const DependencyObject& dynamic = *element;  // typeid of the object, not of a call's result
        // The box of an element names only the base class, so the real class is taken from the
        // object. The match is exact: a subclass does not find its base's entry.
        type = typeid(dynamic);
    }
    auto& entry = Entry(type);
    if (entry.getters.empty() && !entry.subscribe) return nullptr;
    return &entry;
}

bool BindableRegistry::TryGetValue(const IInspectable& object, std::string_view name, IInspectable& value) {
    const auto* info = Find(object);
    if (!info) return false;
    const auto it = info->getters.find(name);
    if (it == info->getters.end()) return false;
    value = it->second(object);
    return true;
}

bool BindableRegistry::TrySetValue(const IInspectable& object, std::string_view name, const IInspectable& value) {
    const auto* info = Find(object);
    if (!info) return false;
    const auto it = info->setters.find(name);
    if (it == info->setters.end()) return false;
    it->second(object, value);
    return true;
}

BindableRegistry::Unsubscribe BindableRegistry::Subscribe(const IInspectable& object,
                                                          std::function<void(const std::string&)> changed) {
    const auto* info = Find(object);
    if (!info || !info->subscribe) return {};
    return info->subscribe(object, std::move(changed));
}

}  // namespace Platform::Xaml::Data
