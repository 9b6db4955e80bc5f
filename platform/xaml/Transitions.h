#pragma once

#include <memory>
#include <vector>

#include "platform/xaml/DependencyObject.h"

namespace Platform::Xaml::Media::Animation {

// Theme transitions a list plays for its containers; headless they are kept for the painter, not played.
class Transition : public DependencyObject {};
class EntranceThemeTransition : public Transition {};
class AddDeleteThemeTransition : public Transition {};
class RepositionThemeTransition : public Transition {};

using TransitionCollection = std::vector<std::shared_ptr<Transition>>;

}  // namespace Platform::Xaml::Media::Animation
