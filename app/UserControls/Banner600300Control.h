#pragma once

#include "app/UserControls/BannerControl.h"

namespace Quillora::UserControls {

// A banner advertisement made of its markup "ms-appx:///UserControls/Banner600300Control.xaml".
class Banner600300Control final : public BannerControl {
public:
    Banner600300Control();
    void InitializeComponent() override;

    std::shared_ptr<Platform::Xaml::VisualStateGroup> AdControlStates;
    std::shared_ptr<Platform::Xaml::VisualState> SmallSate;
    std::shared_ptr<Platform::Xaml::VisualState> WideSate;
};

}  // namespace Quillora::UserControls
