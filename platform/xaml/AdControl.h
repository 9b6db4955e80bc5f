#pragma once

#include <string>

#include "platform/services/BannerAd.h"
#include "platform/xaml/FrameworkElement.h"

namespace Platform::Advertising::WinRT::UI {

// The banner advertisement element. Its two identifiers feed its banner, which asks the current ad source
// each time the element is loaded; a painter shows the banner only when Banner().IsShowingAd().
class AdControl : public Xaml::FrameworkElement {
public:
    AdControl();

    static const Xaml::DependencyProperty& AdUnitIdProperty();
    static const Xaml::DependencyProperty& ApplicationIdProperty();

    std::string AdUnitId() const { return _banner.AdUnitId(); }
    void AdUnitId(const std::string& value) { SetValue(AdUnitIdProperty(), Xaml::box_value(value)); }
    std::string ApplicationId() const { return _banner.ApplicationId(); }
    void ApplicationId(const std::string& value) { SetValue(ApplicationIdProperty(), Xaml::box_value(value)); }

    const BannerAd& Banner() const { return _banner; }

protected:
    void OnPropertyChanged(const Xaml::DependencyPropertyChangedEventArgs& e) override;

private:
    BannerAd _banner;
};

}  // namespace Platform::Advertising::WinRT::UI
