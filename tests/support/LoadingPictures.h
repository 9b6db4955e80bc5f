/*
 * Counts the pictures still loading at an element and, by recursion, below it, so a test can tell
 * when a tree has finished loading. Each element adds its own image's picture and the one behind
 * its avatar brush, then its children's totals. It counts places rather than distinct pictures:
 * one shown by two images counts twice.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/imaging/RemotePicture.h"
#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/ImageBrush.h"
#include "platform/xaml/ImageEx.h"
#include "platform/xaml/VisualTreeHelper.h"

namespace TestSupport {

// Pictures anywhere in the tree still on their way: each that arrives paints.
inline std::size_t LoadingPictures(const std::shared_ptr<Platform::Xaml::DependencyObject>& element) {
    using Platform::Xaml::Media::VisualTreeHelper;
    // A missing picture counts as 0, and the true or false of the comparison becomes 1 or 0.
    const auto loading = [](const std::shared_ptr<Platform::Imaging::RemotePicture>& picture) -> std::size_t {
        return picture && picture->State() == Platform::Imaging::PictureState::Loading;
    };
    if (!element) return 0;
    std::size_t count = 0;
    if (const auto image = std::dynamic_pointer_cast<Platform::Toolkit::Uwp::UI::Controls::ImageEx>(element)) {
        count += loading(image->Picture());
    }
    // A tile keeps its avatar as a brush among its resources, out of the tree.
    if (const auto framework = std::dynamic_pointer_cast<Platform::Xaml::FrameworkElement>(element);
        framework && framework->Resources()) {
        if (const auto brush = framework->Resources()->TryLookup("Avatar").try_as<Platform::Xaml::Media::ImageBrush>()) {
            if (const auto bitmap =
                    std::dynamic_pointer_cast<Platform::Xaml::Media::Imaging::BitmapImage>(brush->ImageSource())) {
                count += loading(bitmap->Picture());
            }
        }
    }
    // Walking the children alone would miss the brush above, since a resource is not a visual
    // child.
    for (std::int32_t i = 0; i < VisualTreeHelper::GetChildrenCount(element); ++i) {
        count += LoadingPictures(VisualTreeHelper::GetChild(element, i));
    }
    return count;
}

}  // namespace TestSupport
