/*
 * A common base type for brushes that adds nothing to DependencyObject.
 */
#pragma once

#include "platform/xaml/DependencyObject.h"

namespace Platform::Xaml::Media {

class Brush : public DependencyObject {};

}  // namespace Platform::Xaml::Media
