#pragma once

#include "app/UserControls/BannerControl.h"

namespace Quillora::UserControls {

// A banner advertisement made of its markup "ms-appx:///UserControls/Banner250300Control.xaml".
class Banner250300Control final : public BannerControl {
public:
    Banner250300Control();
};

}  // namespace Quillora::UserControls
