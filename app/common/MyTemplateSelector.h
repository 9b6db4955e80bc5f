#pragma once

#include <memory>

#include "platform/xaml/DataTemplate.h"

namespace Quillora::Common {

// The room grid's template per entry: AdTemplate for an advertisement slot, NormalTemplate for a room.
class MyTemplateSelector : public Platform::Xaml::Controls::DataTemplateSelector {
public:
    MyTemplateSelector() = default;

    const std::shared_ptr<Platform::Xaml::DataTemplate>& NormalTemplate() const { return _normalTemplate; }
    void NormalTemplate(std::shared_ptr<Platform::Xaml::DataTemplate> value) { _normalTemplate = std::move(value); }
    const std::shared_ptr<Platform::Xaml::DataTemplate>& AdTemplate() const { return _adTemplate; }
    void AdTemplate(std::shared_ptr<Platform::Xaml::DataTemplate> value) { _adTemplate = std::move(value); }

protected:
    // A room gets the template of its kind as set, absent included; anything else the base's choice.
    std::shared_ptr<Platform::Xaml::DataTemplate> SelectTemplateCore(const Platform::Xaml::IInspectable& item) override;
    using DataTemplateSelector::SelectTemplateCore;

private:
    std::shared_ptr<Platform::Xaml::DataTemplate> _normalTemplate;
    std::shared_ptr<Platform::Xaml::DataTemplate> _adTemplate;
};

// Makes the selector known to markup as "Quillora.Common.MyTemplateSelector", with its two templates.
void RegisterTemplateSelectorMarkup();

}  // namespace Quillora::Common
