/*
 * Passes the base control the markup this banner is built from.
 */
#include "app/UserControls/Banner250300Control.h"

namespace Quillora::UserControls {

Banner250300Control::Banner250300Control() : BannerControl("ms-appx:///UserControls/Banner250300Control.xaml") {}

}  // namespace Quillora::UserControls
