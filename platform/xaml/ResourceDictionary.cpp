/*
 * Answers each lookup through Find, which tries the dictionary's own entries before the merged
 * ones. Remove and Size, by contrast, deal with own entries only.
 */
#include "platform/xaml/ResourceDictionary.h"

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml {

// The result points into the map that holds the entry, so it must not be kept past that entry's
// removal.
const IInspectable* ResourceDictionary::Find(std::string_view key) const {
    if (const auto it = _entries.find(key); it != _entries.end()) return &it->second;
    for (auto it = _merged.rbegin(); it != _merged.rend(); ++it) {
        if (const auto* found = (*it)->Find(key)) return found;
    }
    return nullptr;
}

bool ResourceDictionary::HasKey(std::string_view key) const { return Find(key) != nullptr; }

// A key stored with a null value looks like a missing one here; HasKey tells them apart.
IInspectable ResourceDictionary::TryLookup(std::string_view key) const {
    const auto* found = Find(key);
    return found ? *found : IInspectable();
}

IInspectable ResourceDictionary::Lookup(std::string_view key) const {
    const auto* found = Find(key);
    if (!found) throw InvalidOperationException("Cannot find a resource with the given key: " + std::string(key));
    return *found;
}

bool ResourceDictionary::Remove(std::string_view key) {
    const auto it = _entries.find(key);
    if (it == _entries.end()) return false;
    _entries.erase(it);
    return true;
}

}  // namespace Platform::Xaml

namespace Platform::Xaml::Markup {

void RegisterResourceDictionaryMarkup() { RegisterType<ResourceDictionary, DependencyObject>("ResourceDictionary"); }

}  // namespace Platform::Xaml::Markup
