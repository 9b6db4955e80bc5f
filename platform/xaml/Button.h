/*
 * A concrete button that takes all its behaviour from ButtonBase.
 */
#pragma once

#include "platform/xaml/ButtonBase.h"

namespace Platform::Xaml::Controls {

class Button : public Primitives::ButtonBase {};

}  // namespace Platform::Xaml::Controls
