/*
 * Works out whether a banner shows; the ad source is asked only when both identifiers are set.
 */
#include "platform/services/BannerAd.h"

#include "platform/services/AdSource.h"

namespace Platform::Advertising::WinRT::UI {

void BannerAd::Refresh() {
    _isShowingAd = !_adUnitId.empty() && !_applicationId.empty() &&
                   AdSource::Current()->ServesBanner({AdType::Display, _applicationId, _adUnitId});
}

}  // namespace Platform::Advertising::WinRT::UI
