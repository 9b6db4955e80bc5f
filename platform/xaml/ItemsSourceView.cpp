/*
 * Picks the factory that wraps a boxed list in a view by the exact type stored in the box, and
 * registers two element types during static initialisation.
 */
#include "platform/xaml/ItemsSourceView.h"

#include <string>

namespace Platform::Xaml {

std::map<std::type_index, ItemsSourceView::Factory>& ItemsSourceView::Factories() {
    // Built on first use, so registrations made by static initialisers elsewhere find the map
    // ready whatever their order.
    static std::map<std::type_index, Factory> factories;
    return factories;
}

std::unique_ptr<ItemsSourceView> ItemsSourceView::Create(const IInspectable& source, ItemsChangedHandler changed) {
    if (source.IsNull()) return nullptr;
    auto& factories = Factories();
    const auto it = factories.find(source.Type());
    return it == factories.end() ? nullptr : it->second(source, std::move(changed));
}

// The element types markup and tests use without a typed setter.
namespace {
[[maybe_unused]] const bool registered = [] {
    ItemsSourceView::RegisterListType<IInspectable>();
    ItemsSourceView::RegisterListType<std::string>();
    return true;
}();
}  // namespace

}  // namespace Platform::Xaml
