#pragma once

// For the XAML layer's own sources: each markup type registers itself in its own source file through one
// function declared here, and the registry runs them all from its table on first use. A call from that table
// keeps every such object file in a static link, which a registration by static constructor would not.

#include <functional>
#include <string>
#include <typeindex>

#include "platform/xaml/XamlTypeRegistry.h"

namespace Platform::Xaml::Markup {

template <class T, class Base>
XamlTypeInfo& RegisterType(const char* name, const char* contentProperty = "") {
    auto& info = XamlTypeRegistry::Register<T, Base>(name);
    info.contentProperty = contentProperty;
    return info;
}

template <class Owner>
void AddCollection(XamlTypeInfo& info, const char* name,
                   std::function<void(Owner&, const IInspectable&, const std::string&)> add) {
    info.collections[name] = [add = std::move(add)](const IInspectable& owner, const IInspectable& item, const std::string& key) {
        add(*owner.as<Owner>(), item, key);
    };
}

// A type registered earlier in the table, for an entry that adds to it. InvalidOperationException when absent.
XamlTypeInfo& RegisteredType(std::type_index type);

// One per source file, in the order the registry's table runs them: bases before the entries adding to them.
void RegisterUIElementMarkup();
void RegisterFrameworkElementMarkup();
void RegisterPanelMarkup();
void RegisterControlMarkup();
void RegisterPageMarkup();
void RegisterItemsControlMarkup();
void RegisterListViewBaseMarkup();
void RegisterScrollViewerMarkup();
void RegisterTextBlockMarkup();
void RegisterImageMarkup();
void RegisterImageBrushMarkup();
void RegisterButtonBaseMarkup();
void RegisterToggleButtonMarkup();
void RegisterProgressRingMarkup();
void RegisterSplitViewMarkup();
void RegisterAutoSuggestBoxMarkup();
void RegisterPivotMarkup();
void RegisterResourceDictionaryMarkup();
void RegisterTransitionsMarkup();
void RegisterStyleMarkup();
void RegisterVisualStateMarkup();
void RegisterDataTemplateMarkup();

}  // namespace Platform::Xaml::Markup
