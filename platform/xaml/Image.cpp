/*
 * Registers the picture element's Source property and its markup name. Markup gives the source as
 * text, so a converter is registered as well to turn that text into an ImageSource.
 */
#include "platform/xaml/Image.h"

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Controls {

const DependencyProperty& Image::SourceProperty() {
    static const auto& p = RegisterProperty<Media::ImageSource, Image>("Source", nullptr);
    return p;
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using Controls::Image;

void RegisterImageMarkup() {
    XamlTypeRegistry::RegisterTextConverter(typeid(Media::ImageSource), [](std::string_view text) {
        const auto first = text.find_first_not_of(" \t\r\n");
        // Blank text gives an empty value, not an ImageSource without an address.
        if (first == std::string_view::npos) return IInspectable();
        const auto last = text.find_last_not_of(" \t\r\n");
        // For " a.png " first is 1 and last is 5, so five characters are kept.
        return IInspectable(std::make_shared<Media::ImageSource>(std::string(text.substr(first, last - first + 1))));
    });
    (void)Image::SourceProperty();
    RegisterType<Image, FrameworkElement>("Image");
}

}  // namespace Platform::Xaml::Markup
