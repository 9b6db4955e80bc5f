#pragma once

#include <string>
#include <utility>

namespace Platform::Advertising::WinRT::UI {

// What an AdControl element holds beside its layout: the two identifiers of its banner and whether the
// current ad source has a banner for them. The element sets the identifiers from its properties and calls
// Refresh when it is loaded; the painter shows the banner only when IsShowingAd.
class BannerAd {
public:
    const std::string& AdUnitId() const { return _adUnitId; }
    void AdUnitId(std::string value) { _adUnitId = std::move(value); }
    const std::string& ApplicationId() const { return _applicationId; }
    void ApplicationId(std::string value) { _applicationId = std::move(value); }

    // Asks the current ad source once more; a banner without both identifiers shows nothing.
    void Refresh();
    bool IsShowingAd() const { return _isShowingAd; }

private:
    std::string _adUnitId;
    std::string _applicationId;
    bool _isShowingAd = false;
};

}  // namespace Platform::Advertising::WinRT::UI
