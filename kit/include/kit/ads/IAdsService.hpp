#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Handle.hpp"
#include "kit/AdType.hpp"

namespace morvask {

class AdsProvider;

// What providers and the game see of the ads service. Every show request calls its callback
// exactly once, on the main thread, whether an ad was shown or not.
class IAdsService {
  public:
    virtual ~IAdsService() = default;

    // Banner shown (true) or hidden (false).
    engine::Event<bool> onBannerState;
    // An interstitial or rewarded ad that a provider started has ended; the bool is always true.
    engine::Event<AdType, bool> onAdShowComplete;
    // A provider failed to display an ad: kind, placement, error text.
    engine::Event<AdType, const std::string&, const std::string&> onShowAdError;

    virtual bool IsTestModeActive() const = 0;
    virtual void SetIsTestModeActive(bool value) = 0;
    virtual bool IsNoAdsActive() const = 0;
    virtual bool IsBannerShown() const = 0;
    virtual bool WasAgeRestrictionSelected() const = 0;
    virtual const std::vector<engine::Handle<AdsProvider>>& AdsProviders() const = 0;

    // A reason already present changes nothing; a new one hides the banner.
    virtual void AddNoAdsReason(const std::string& reason) = 0;
    virtual void RemoveNoAdsReason(const std::string& reason) = 0;
    virtual bool HasNoAdsReason(const std::string& reason) const = 0;

    virtual bool IsAdReady(AdType adType) = 0;
    // `callback` may be empty; an empty placement means none.
    virtual void ShowInterstitial(std::function<void()> callback,
                                  const std::string& placement = {}) = 0;
    virtual void ShowRewarded(std::function<void(bool)> callback,
                              const std::string& placement = {}) = 0;
    virtual void ShowBanner(const std::string& placement = {}) = 0;
    virtual void HideBanner() = 0;
    virtual void LoadAd(AdType adType) = 0;
    virtual void SendAboutAdError(AdType adType, const std::string& placement,
                                  const std::string& errorText) = 0;
    virtual void StopShowBannerProcess(bool bannerIsShown) = 0;
    virtual void SetAgeRestriction(bool isAgeRestriction) = 0;
};

}  // namespace morvask
