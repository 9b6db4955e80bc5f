/*
 * An element that stores the picture to show as a dependency property; sizing comes from
 * FrameworkElement, since it overrides no layout method and does not measure the picture.
 */
#pragma once

#include <memory>

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/ImageSource.h"

namespace Platform::Xaml::Controls {

class Image : public FrameworkElement {
public:
    static const DependencyProperty& SourceProperty();
    std::shared_ptr<Media::ImageSource> Source() const {
        return unbox_value<std::shared_ptr<Media::ImageSource>>(GetValue(SourceProperty()));
    }
    void Source(std::shared_ptr<Media::ImageSource> value) { SetValue(SourceProperty(), IInspectable(std::move(value))); }
};

}  // namespace Platform::Xaml::Controls
