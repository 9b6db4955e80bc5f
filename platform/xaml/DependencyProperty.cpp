/*
 * Keeps the process-wide table of properties, keyed by owner type and name. Both registration
 * functions end in Add, differing only in the attached flag, and Find reads the same table.
 * Nothing removes an entry, and the table takes no lock of its own.
 */
#include "platform/xaml/DependencyProperty.h"

#include <map>
#include <memory>
#include <utility>

namespace Platform::Xaml {

namespace {

struct Sentinel {
    friend bool operator==(const Sentinel&, const Sentinel&) = default;
};

using Key = std::pair<std::type_index, std::string>;

// Built at first use, so registrations made while static objects are being initialised find it
// ready. The unique_ptr fixes each property's address, which DependencyObject uses as its map key.
std::map<Key, std::unique_ptr<DependencyProperty>, std::less<>>& Registry() {
    static std::map<Key, std::unique_ptr<DependencyProperty>, std::less<>> registry;
    return registry;
}

}  // namespace

DependencyProperty::DependencyProperty(std::string name, TypeName propertyType, TypeName ownerType, PropertyMetadata metadata,
                                       bool attached)
    : _name(std::move(name)),
      _propertyType(propertyType),
      _ownerType(ownerType),
      _metadata(std::move(metadata)),
      _attached(attached) {}

const DependencyProperty& DependencyProperty::Register(std::string name, TypeName propertyType, TypeName ownerType,
                                                       std::optional<PropertyMetadata> typeMetadata) {
    return Add(std::move(name), propertyType, ownerType, std::move(typeMetadata), false);
}

const DependencyProperty& DependencyProperty::RegisterAttached(std::string name, TypeName propertyType, TypeName ownerType,
                                                               std::optional<PropertyMetadata> defaultMetadata) {
    return Add(std::move(name), propertyType, ownerType, std::move(defaultMetadata), true);
}

const DependencyProperty& DependencyProperty::Add(std::string name, TypeName propertyType, TypeName ownerType,
                                                  std::optional<PropertyMetadata> metadata, bool attached) {
    if (name.empty()) throw ArgumentNullException("name");
    auto& registry = Registry();
    // The key copies the name, since the original is moved into the property below while the key
    // is still needed for the emplace.
    Key key{ownerType.Type, name};
    if (registry.contains(key)) throw ArgumentException("A property of this name is already registered for the owner.", "name");
    // Plain new, because make_unique cannot reach the private constructor.
    auto property = std::unique_ptr<DependencyProperty>(new DependencyProperty(
        std::move(name), propertyType, ownerType, metadata ? std::move(*metadata) : PropertyMetadata(nullptr), attached));
    // Taken before the pointer is moved into the table; the property itself stays where it is.
    auto& stored = *property;
    registry.emplace(std::move(key), std::move(property));
    return stored;
}

const IInspectable& DependencyProperty::UnsetValue() {
    static const IInspectable unset = IInspectable::Box(Sentinel{});
    return unset;
}

const DependencyProperty* DependencyProperty::Find(std::type_index ownerType, std::string_view name) {
    auto& registry = Registry();
    // The key owns its string, so the view is copied for the lookup.
    const auto it = registry.find(Key{ownerType, std::string(name)});
    return it == registry.end() ? nullptr : it->second.get();
}

}  // namespace Platform::Xaml
