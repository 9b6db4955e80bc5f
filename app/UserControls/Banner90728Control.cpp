/*
 * The base class must load the markup before the lookups run; without a LayoutRoot grid the group
 * and both states stay null.
 */
#include "app/UserControls/Banner90728Control.h"

namespace Quillora::UserControls {

Banner90728Control::Banner90728Control() : BannerControl("ms-appx:///UserControls/Banner90728Control.xaml") {}

void Banner90728Control::InitializeComponent() {
    BannerControl::InitializeComponent();
    AdControlStates = FindGroup("AdControlStates");
    SmallSate = FindState("SmallSate");
    WideSate = FindState("WideSate");
}

}  // namespace Quillora::UserControls
