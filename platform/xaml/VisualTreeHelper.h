#pragma once

#include <cstdint>
#include <memory>

#include "platform/xaml/DependencyObject.h"

namespace Platform::Xaml::Media {

class VisualTreeHelper {
public:
    // 0 for an object that is not an element. ArgumentNullException ("reference") for null.
    static std::int32_t GetChildrenCount(const std::shared_ptr<DependencyObject>& reference);
    // ArgumentOutOfRangeException ("childIndex") for an index outside the children.
    static std::shared_ptr<DependencyObject> GetChild(const std::shared_ptr<DependencyObject>& reference,
                                                      std::int32_t childIndex);
    static std::shared_ptr<DependencyObject> GetParent(const std::shared_ptr<DependencyObject>& reference);
};

}  // namespace Platform::Xaml::Media
