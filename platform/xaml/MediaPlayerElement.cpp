/*
 * Enters MediaPlayerElement in the XAML type registry under that name, with FrameworkElement as
 * its base type.
 */
#include "platform/xaml/MediaPlayerElement.h"

#include "platform/xaml/ServiceElements.h"
#include "platform/xaml/XamlTypeRegistry.h"

namespace Platform::Xaml::Markup::Detail {

void RegisterMediaPlayerElement() {
    XamlTypeRegistry::Register<Controls::MediaPlayerElement, FrameworkElement>("MediaPlayerElement");
}

}  // namespace Platform::Xaml::Markup::Detail
