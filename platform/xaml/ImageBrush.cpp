/*
 * Registers the brush's ImageSource property, null by default, and the brush type for markup. The
 * property accessor is called during registration so that the property exists before markup names
 * it.
 */
#include "platform/xaml/ImageBrush.h"

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Media {

const DependencyProperty& ImageBrush::ImageSourceProperty() {
    static const auto& p = DependencyProperty::Register("ImageSource", xaml_typename<Media::ImageSource>(),
                                                        xaml_typename<ImageBrush>(), PropertyMetadata(nullptr));
    return p;
}

}  // namespace Platform::Xaml::Media

namespace Platform::Xaml::Markup {

void RegisterImageBrushMarkup() {
    (void)Media::ImageBrush::ImageSourceProperty();
    RegisterType<Media::ImageBrush, DependencyObject>("ImageBrush");
}

}  // namespace Platform::Xaml::Markup
