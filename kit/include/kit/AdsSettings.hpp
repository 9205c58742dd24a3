#pragma once

namespace morvask {

// The ads service's copy of the cooldown and placement options of the settings asset.
class AdsSettings {
  public:
    AdsSettings(float firstSessionInterstitialPlayCooldown, float interstitialPlayCooldown,
                bool isDropIntTimerAfterRewarded, bool isAppOpenAdsActive, float appOpenAdsCooldown,
                bool isAddVersionToPlacement, bool isShowBannerOnStartAutomatically)
        : firstSessionInterstitialPlayCooldown(firstSessionInterstitialPlayCooldown),
          interstitialPlayCooldown(interstitialPlayCooldown),
          isDropIntTimerAfterRewarded(isDropIntTimerAfterRewarded),
          isAppOpenAdsActive(isAppOpenAdsActive),
          appOpenAdsCooldown(appOpenAdsCooldown),
          isAddVersionToPlacement(isAddVersionToPlacement),
          isShowBannerOnStartAutomatically(isShowBannerOnStartAutomatically) {}

    float FirstInterstitialPlayCooldown() const { return firstSessionInterstitialPlayCooldown; }
    float InterstitialPlayCooldown() const { return interstitialPlayCooldown; }
    bool IsDropIntTimerAfterRewarded() const { return isDropIntTimerAfterRewarded; }
    bool IsAppOpenAdsActive() const { return isAppOpenAdsActive; }
    float AppOpenAdsCooldown() const { return appOpenAdsCooldown; }
    bool IsAddVersionToPlacement() const { return isAddVersionToPlacement; }
    bool IsShowBannerOnStartAutomatically() const { return isShowBannerOnStartAutomatically; }

  private:
    float firstSessionInterstitialPlayCooldown = 60;
    float interstitialPlayCooldown = 60;
    bool isDropIntTimerAfterRewarded = false;
    bool isAppOpenAdsActive = false;
    float appOpenAdsCooldown = 60;
    bool isAddVersionToPlacement = false;
    bool isShowBannerOnStartAutomatically = false;
};

}  // namespace morvask
