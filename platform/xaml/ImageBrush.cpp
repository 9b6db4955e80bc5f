#include "platform/xaml/ImageBrush.h"

namespace Platform::Xaml::Media {

const DependencyProperty& ImageBrush::ImageSourceProperty() {
    static const auto& p = DependencyProperty::Register("ImageSource", xaml_typename<Media::ImageSource>(), xaml_typename<ImageBrush>(),
                                                        PropertyMetadata(nullptr));
    return p;
}

}  // namespace Platform::Xaml::Media
