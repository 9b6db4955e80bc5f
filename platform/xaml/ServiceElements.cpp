/*
 * Registers the four service elements once, through a static whose initialiser runs on the first
 * call only.
 */
#include "platform/xaml/ServiceElements.h"

namespace Platform::Xaml::Markup {

void RegisterServiceElements() {
    static const bool done = [] {
        Detail::RegisterMediaPlayerElement();
        Detail::RegisterAdControl();
        Detail::RegisterImageEx();
        Detail::RegisterBitmapImage();
        return true;
    }();
    (void)done;
}

}  // namespace Platform::Xaml::Markup
