#pragma once

#include "app/UserControls/BannerControl.h"

namespace Quillora::UserControls {

// A banner advertisement made of its markup "ms-appx:///UserControls/Banner90728Control.xaml".
class Banner90728Control final : public BannerControl {
public:
    Banner90728Control();
    void InitializeComponent() override;

    std::shared_ptr<Platform::Xaml::VisualStateGroup> AdControlStates;
    std::shared_ptr<Platform::Xaml::VisualState> SmallSate;
    std::shared_ptr<Platform::Xaml::VisualState> WideSate;
};

}  // namespace Quillora::UserControls
