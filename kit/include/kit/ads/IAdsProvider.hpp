#pragma once

#include <functional>
#include <string>

#include "kit/AdType.hpp"

namespace morvask {

class IAdsService;

// One source of ads behind the ads service. A show operation that is handed a callback runs it
// exactly once: after the ad, or at once when it cannot show.
class IAdsProvider {
  public:
    virtual ~IAdsProvider() = default;

    virtual void Initialize(IAdsService& adsService) = 0;
    virtual bool IsAdsReady(AdType adType) = 0;
    virtual void ShowInterstitial(std::function<void()> callback, const std::string& placement) = 0;
    virtual void ShowRewarded(std::function<void(bool)> callback, const std::string& placement) = 0;
    virtual void ShowAppOpen(std::function<void()> callback, const std::string& placement) = 0;
    virtual bool TryShowBanner(const std::string& placement) = 0;
    virtual void SetShowBannerProcessStatus(bool status) = 0;
    virtual bool TryShowAd(AdType adType, std::function<void(bool)> callback,
                           const std::string& placement) = 0;
    virtual bool TryHideAd(AdType adType, std::function<void(bool)> callback) = 0;
    virtual void SetAgeRestriction(bool isAgeRestriction) = 0;
};

}  // namespace morvask
