#pragma once

#include <memory>

#include "platform/xaml/Panel.h"

namespace TestSupport {

// An empty grid of a fixed size: content to scroll or lay out.
inline std::shared_ptr<Platform::Xaml::Controls::Grid> Box(double width, double height) {
    auto box = std::make_shared<Platform::Xaml::Controls::Grid>();
    box->Width(width);
    box->Height(height);
    return box;
}

}  // namespace TestSupport
