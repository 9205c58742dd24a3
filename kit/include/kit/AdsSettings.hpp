#pragma once

namespace morvask {

// The options of the settings asset that the ads service reads, with the defaults a new asset
// gets; MorvaskSettings holds them among its fields.
struct AdsServiceOptions {
    // The time away is counted in whole seconds, and a starting app reports itself unpaused right
    // after the service is set up: a shorter app-open cooldown would count that as a return.
    static constexpr int kMinAppOpenAdsCooldown = 1;

    // Seconds; 0 means no cooldown.
    float firstSessionInterstitialPlayCooldown = 120;
    float interstitialPlayCooldown = 60;
    bool isDropIntTimerAfterRewarded = false;
    bool isAppOpenAdsActive = false;
    // Seconds, at least kMinAppOpenAdsCooldown.
    float appOpenAdsCooldown = 60;
    bool isAddVersionToPlacement = false;
    bool isShowBannerOnStartAutomatically = false;
};

// The ads service's copy of those options.
class AdsSettings {
  public:
    AdsSettings(float firstSessionInterstitialPlayCooldown, float interstitialPlayCooldown,
                bool isDropIntTimerAfterRewarded, bool isAppOpenAdsActive, float appOpenAdsCooldown,
                bool isAddVersionToPlacement, bool isShowBannerOnStartAutomatically)
        : options{firstSessionInterstitialPlayCooldown,
                  interstitialPlayCooldown,
                  isDropIntTimerAfterRewarded,
                  isAppOpenAdsActive,
                  appOpenAdsCooldown,
                  isAddVersionToPlacement,
                  isShowBannerOnStartAutomatically} {}

    float FirstInterstitialPlayCooldown() const {
        return options.firstSessionInterstitialPlayCooldown;
    }
    float InterstitialPlayCooldown() const { return options.interstitialPlayCooldown; }
    bool IsDropIntTimerAfterRewarded() const { return options.isDropIntTimerAfterRewarded; }
    bool IsAppOpenAdsActive() const { return options.isAppOpenAdsActive; }
    float AppOpenAdsCooldown() const { return options.appOpenAdsCooldown; }
    bool IsAddVersionToPlacement() const { return options.isAddVersionToPlacement; }
    bool IsShowBannerOnStartAutomatically() const {
        return options.isShowBannerOnStartAutomatically;
    }

  private:
    AdsServiceOptions options;
};

}  // namespace morvask
