/*
 * Chooses an entry's template from its runtime type and its is_ads flag, and registers the
 * selector so that markup can name it and set both templates.
 */
#include "app/common/MyTemplateSelector.h"

#include "app/viewmodels/VeylItem.h"
#include "platform/xaml/XamlTypeRegistry.h"

namespace Quillora::Common {

std::shared_ptr<Platform::Xaml::DataTemplate> MyTemplateSelector::SelectTemplateCore(const Platform::Xaml::IInspectable& item) {
    if (const auto room = item.try_as<ViewModels::VeylItem>()) return room->is_ads ? _adTemplate : _normalTemplate;
    return DataTemplateSelector::SelectTemplateCore(item);
}

void RegisterTemplateSelectorMarkup() {
    // The initialiser of a function-local static runs once, even with concurrent callers, so
    // repeated calls register the type a single time. If it throws, the static stays uninitialised
    // and the next call tries again.
    static const bool done = [] {
        using namespace Platform::Xaml;
        auto& info = Markup::XamlTypeRegistry::Register<MyTemplateSelector, Controls::DataTemplateSelector>(
            "Quillora.Common.MyTemplateSelector");
        info.members["NormalTemplate"] =
            Markup::XamlMember{xaml_typename<DataTemplate>(), [](const IInspectable& t, const IInspectable& v) {
                                   t.as<MyTemplateSelector>()->NormalTemplate(v.as<DataTemplate>());
                               }};
        info.members["AdTemplate"] = Markup::XamlMember{
            xaml_typename<DataTemplate>(),
            [](const IInspectable& t, const IInspectable& v) { t.as<MyTemplateSelector>()->AdTemplate(v.as<DataTemplate>()); }};
        return true;
    }();
    (void)done;
}

}  // namespace Quillora::Common
