#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "kit/AdType.hpp"
#include "kit/ads/AdsProviderType.hpp"
#include "kit/ads/IAdsProvider.hpp"
#include "kit/analytics/AdRevenueData.hpp"

namespace morvask {

// Base of the ad providers: revenue events, the pending-banner flag and the user's privacy
// choices. The owning service is held weakly: it may be destroyed first.
class AdsProvider : public engine::Component, public IAdsProvider {
  public:
    using RevenueEvent = engine::Event<const AdRevenueData&>;

    // Revenue of a rewarded ad whose reward was granted.
    RevenueEvent onAdRevenueReceivedRewarded;
    RevenueEvent onAdRevenuePaidInterstitial;
    RevenueEvent onAdRevenuePaidBanner;
    RevenueEvent onAdRevenuePaidMrec;

    bool IsEnabled() const { return isEnabled; }
    bool IsInitialized() const { return isInitialized; }
    bool IsBannerCall() const { return isBannerCall; }

    virtual AdsProviderType ProviderType() const = 0;

    void Initialize(IAdsService& adsService) override;
    bool IsAdsReady(AdType adType) override = 0;
    void ShowInterstitial(std::function<void()> callback,
                          const std::string& placement) override = 0;
    void ShowRewarded(std::function<void(bool)> callback,
                      const std::string& placement) override = 0;
    void ShowAppOpen(std::function<void()> callback, const std::string& placement) override = 0;
    bool TryShowBanner(const std::string& placement) override = 0;
    bool TryShowAd(AdType adType, std::function<void(bool)> callback,
                   const std::string& placement) override = 0;
    bool TryHideAd(AdType adType, std::function<void(bool)> callback) override = 0;
    virtual void LoadAd(AdType adType) = 0;
    // `onComplete` runs once the kind is ready; providers that do not load never run it.
    virtual void LoadAd(AdType adType, std::function<void()> onComplete) = 0;
    void SetAgeRestriction(bool isAgeRestriction) override {
        this->isAgeRestriction = isAgeRestriction;
    }
    // Only a user who said yes has consented; an age-restricted user never counts as consenting.
    virtual void SetHasUserConsent(bool consent) { hasUserConsent = consent; }

    void SetShowBannerProcessStatus(bool status) override { isBannerCall = status; }

  protected:
    // Null before Initialize and once the service is destroyed.
    IAdsService* AdsService() const;

    void SendRevenuePaidInterstitial(const AdRevenueData& data);
    void SendRevenueReceivedRewarded(const AdRevenueData& data);
    void SendRevenuePaidBanner(const AdRevenueData& data);
    void SendRevenuePaidMrec(const AdRevenueData& data);

    bool isBannerCall = false;
    bool isAgeRestriction = false;
    bool hasUserConsent = false;
    bool isEnabled = false;
    bool isInitialized = false;

  private:
    IAdsService* adsService = nullptr;
    engine::Handle<const engine::Object> adsServiceLife;
    bool adsServiceIsObject = false;
};

}  // namespace morvask
