/*
 * Builds image sources that fetch their picture from an address, and installs the text converter
 * that makes them from markup.
 */
#include "platform/xaml/BitmapImage.h"

#include "platform/xaml/ServiceElements.h"
#include "platform/xaml/XamlTypeRegistry.h"

namespace Platform::Xaml::Media::Imaging {

// The base class is built first and takes the string, so the address is read back through
// UriSource; the parameter has been moved from by then.
BitmapImage::BitmapImage(std::string uriSource)
    : ImageSource(std::move(uriSource)), _picture(::Platform::Imaging::RemotePicture::FromAddress(UriSource())) {}

}  // namespace Platform::Xaml::Media::Imaging

namespace Platform::Xaml::Markup::Detail {

void RegisterBitmapImage() {
    // Replaces the converter that keeps only the address: the platform's converters must be in first.
    (void)XamlTypeRegistry::Find(std::type_index(typeid(Media::ImageSource)));
    XamlTypeRegistry::RegisterTextConverter(std::type_index(typeid(Media::ImageSource)), [](std::string_view text) {
        const auto first = text.find_first_not_of(" \t\r\n");
        // Empty or blank text gives a null object, so no picture is created.
        if (first == std::string_view::npos) return IInspectable();
        const auto last = text.find_last_not_of(" \t\r\n");
        return IInspectable(std::make_shared<Media::Imaging::BitmapImage>(std::string(text.substr(first, last - first + 1))));
    });
}

}  // namespace Platform::Xaml::Markup::Detail
