/*
 * A brush whose content is an image source, kept in the dependency property store. The accessors
 * box and unbox a shared pointer, so the brush shares the source object with whoever set it.
 */
#pragma once

#include <memory>

#include "platform/xaml/Brush.h"
#include "platform/xaml/DependencyProperty.h"
#include "platform/xaml/ImageSource.h"

namespace Platform::Xaml::Media {

class ImageBrush : public Brush {
public:
    static const DependencyProperty& ImageSourceProperty();
    std::shared_ptr<Media::ImageSource> ImageSource() const {
        return unbox_value<std::shared_ptr<Media::ImageSource>>(GetValue(ImageSourceProperty()));
    }
    void ImageSource(std::shared_ptr<Media::ImageSource> value) {
        SetValue(ImageSourceProperty(), IInspectable(std::move(value)));
    }
};

}  // namespace Platform::Xaml::Media
