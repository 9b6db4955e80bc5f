#include "app/converters/MarkupTypes.h"

#include <memory>

#include "app/converters/BooleanToVisibilityConverter.h"
#include "platform/xaml/XamlTypeRegistry.h"

namespace Quillora::Converters {

void RegisterMarkupTypes() {
    static const bool done = [] {
        // Held as the converter interface, which is what bindings look the resource up as.
        Platform::Xaml::Markup::XamlTypeRegistry::Register(
            "Quillora.Converters.BooleanToVisibilityConverter", typeid(BooleanToVisibilityConverter), std::nullopt, [] {
                return Platform::Xaml::IInspectable(
                    std::shared_ptr<Platform::Xaml::Data::IValueConverter>(std::make_shared<BooleanToVisibilityConverter>()));
            });
        return true;
    }();
    (void)done;
}

}  // namespace Quillora::Converters
