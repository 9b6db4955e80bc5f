/*
 * Loads the markup through the base class first, because the state group and both states are
 * looked up under the grid that this load binds.
 */
#include "app/UserControls/Banner600300Control.h"

namespace Quillora::UserControls {

Banner600300Control::Banner600300Control() : BannerControl("ms-appx:///UserControls/Banner600300Control.xaml") {}

void Banner600300Control::InitializeComponent() {
    BannerControl::InitializeComponent();
    AdControlStates = FindGroup("AdControlStates");
    SmallSate = FindState("SmallSate");
    WideSate = FindState("WideSate");
}

}  // namespace Quillora::UserControls
