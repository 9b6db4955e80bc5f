#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xaml/DependencyObject.h"

namespace Platform::Xaml {

// Keyed resources; a key not found here is looked up in the merged dictionaries, the last merged first.
class ResourceDictionary : public DependencyObject {
public:
    ResourceDictionary() = default;

    void Insert(const std::string& key, IInspectable value) { _entries[key] = std::move(value); }
    bool HasKey(std::string_view key) const;
    // null when the key is not there.
    IInspectable TryLookup(std::string_view key) const;
    // InvalidOperationException naming the key when it is not there.
    IInspectable Lookup(std::string_view key) const;
    bool Remove(std::string_view key);
    std::size_t Size() const { return _entries.size(); }

    std::vector<std::shared_ptr<ResourceDictionary>>& MergedDictionaries() { return _merged; }

private:
    const IInspectable* Find(std::string_view key) const;

    std::map<std::string, IInspectable, std::less<>> _entries;
    std::vector<std::shared_ptr<ResourceDictionary>> _merged;
};

}  // namespace Platform::Xaml
