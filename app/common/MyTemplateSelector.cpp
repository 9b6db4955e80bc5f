#include "app/common/MyTemplateSelector.h"

#include "app/viewmodels/VeylItem.h"

namespace Quillora::Common {

std::shared_ptr<Platform::Xaml::DataTemplate> MyTemplateSelector::SelectTemplateCore(const Platform::Xaml::IInspectable& item) {
    if (const auto room = item.try_as<ViewModels::VeylItem>()) return room->is_ads ? _adTemplate : _normalTemplate;
    return DataTemplateSelector::SelectTemplateCore(item);
}

}  // namespace Quillora::Common
