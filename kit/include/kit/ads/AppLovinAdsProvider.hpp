#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Routine.hpp"
#include "kit/ads/AdsProvider.hpp"

namespace sdk {
class MediationSdk;
struct AdInfo;
struct ErrorInfo;
}  // namespace sdk

namespace morvask {

// Ads from the mediation SDK: loads the kinds in the configured order, retries failed loads with
// growing delays, shows interstitial, rewarded, app-open and banner ads and turns impressions
// into revenue records.
//
// Completions of shown ads run on the frame after the SDK's event, from Update. A rewarded ad
// counts as watched only when the SDK granted its reward before hiding it; one that failed to
// display still counts (the player is not punished for the network's fault).
class AppLovinAdsProvider : public AdsProvider {
  public:
    RR_COMPONENT(AppLovinAdsProvider)

    // Load retries wait 2^min(6, attempts) seconds of game time, for every kind.
    static constexpr int kMaxRetryExponent = 6;
    static double RetryDelay(int attempts);

    engine::Event<> OnInitializeComplete;

    AdsProviderType ProviderType() const override { return AdsProviderType::AppLovin; }
    void Initialize(IAdsService& adsService) override;
    bool IsAdsReady(AdType adType) override;
    void ShowInterstitial(std::function<void()> callback, const std::string& placement) override;
    void ShowRewarded(std::function<void(bool)> callback, const std::string& placement) override;
    void ShowAppOpen(std::function<void()> callback, const std::string& placement) override;
    bool TryShowBanner(const std::string& placement) override;
    bool TryShowAd(AdType adType, std::function<void(bool)> callback,
                   const std::string& placement) override;
    bool TryHideAd(AdType adType, std::function<void(bool)> callback) override;
    void LoadAd(AdType adType) override;
    void LoadAd(AdType adType, std::function<void()> onComplete) override;
    void SetAgeRestriction(bool isAgeRestriction) override;
    void SetHasUserConsent(bool consent) override;

    // The unit of each kind in use now: the age-restricted one while the user is age-restricted.
    const std::string& InterstitialAdsKey() const;
    const std::string& RewardedAdsKey() const;
    const std::string& BannerAdsKey() const;
    const std::string& AppOpenAdsKey() const;

    int InterstitialRetryAttempt() const { return interstitialRetryAttempt; }
    int RewardedRetryAttempt() const { return rewardedRetryAttempt; }
    int BannerRetryAttempt() const { return bannerRetryAttempt; }
    int AppOpenRetryAttempt() const { return appOpenRetryAttempt; }
    bool WasBannerLoaded() const { return wasBannerLoaded; }
    // Entries of the start-up load order not handled yet.
    const std::vector<AdTypeOrder>& LostLoadOrder() const { return lostLoadOrder; }
    bool WasLoadStarted(AdType adType) const;

    // Run state for the driver's `get`; nothing of it is read from data.
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // The ids of one ad unit, as the settings hold them; only the Android ones are used.
    struct AdUnit {
        std::string android;
        std::string androidAgeRestriction;
        std::string ios;
        std::string iosAgeRestriction;
    };
    enum UnitKind : std::size_t { kInterstitialUnit, kRewardedUnit, kBannerUnit, kAppOpenUnit };

    const std::string& UnitInUse(UnitKind kind) const;
    sdk::MediationSdk& Sdk() const;
    bool LoadSettings();
    void OnSdkInitialized();
    void ReportPrivacy();
    void SetUpBanner();
    void SubscribeInterstitial();
    void SubscribeRewarded();
    void SubscribeAppOpen();
    void StartLoadInOrder();
    void ContinueLoadOrder();
    void StartLoad(AdType adType);
    engine::Routine WaitingCompleteLoad(AdType adType, std::function<void()> onComplete);
    engine::Routine RetryLoad(AdType adType, double delay);
    void ScheduleRetry(AdType adType, int& attempts);
    void Defer(std::function<void()> completion);
    void CompleteInterstitial();
    void CompleteAppOpen();
    void CompleteRewarded(bool success);
    void ReportDisplayError(AdType adType, const sdk::AdInfo& info, const sdk::ErrorInfo& error);
    AdRevenueData GetAdRevenueData(AdRevenueData::AdTypeEnum adType, const std::string& adUnitId,
                                   const sdk::AdInfo& info) const;
    // SDK events, whatever thread they come on, reach the provider through the main-thread
    // queue, and never after it is destroyed.
    template <class... Args>
    std::function<void(Args...)> Guard(std::type_identity_t<std::function<void(Args...)>> handler);

    std::function<void()> onInterstitialAdsShownCallback;
    std::function<void()> onAppOpenAdsShownCallback;
    std::function<void(bool)> onRewardedAdsShownCallback;
    std::vector<std::function<void()>> onAdsShownCallback;
    bool rewardedRewardReceived = false;

    // By UnitKind.
    std::array<AdUnit, 4> adUnits;
    std::string sdkKey;
    std::vector<AdTypeOrder> loadOrder;
    engine::Color bannerBackgroundColor{0, 0, 1, 1};
    bool isDisableBannerAutoRefresh = false;
    bool isBannerAdaptive = false;
    int bannerWidth = 320;
    int bannerPosition = 7;
    bool isOpenAdsActive = false;
    bool wasBannerLoaded = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int bannerRetryAttempt = 0;
    int appOpenRetryAttempt = 0;
    engine::RoutineHandle waitingCompleteLoadCoroutine;
    std::vector<AdTypeOrder> lostLoadOrder;
    std::map<AdType, bool> startLoadAdCheck;

    bool sdkHooked = false;
    std::thread::id mainThread;
};

}  // namespace morvask
