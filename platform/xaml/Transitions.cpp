/*
 * Makes three list transitions known to markup by name, each with DependencyObject as registered
 * base, since their common C++ base is not registered here.
 */
#include "platform/xaml/Transitions.h"

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Markup {

using namespace Media::Animation;

void RegisterTransitionsMarkup() {
    RegisterType<EntranceThemeTransition, DependencyObject>("EntranceThemeTransition");
    RegisterType<AddDeleteThemeTransition, DependencyObject>("AddDeleteThemeTransition");
    RegisterType<RepositionThemeTransition, DependencyObject>("RepositionThemeTransition");
}

}  // namespace Platform::Xaml::Markup
