#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "kit/AdsSettings.hpp"
#include "kit/SubscriptionGroup.hpp"
#include "kit/ads/AdsProvider.hpp"
#include "kit/ads/IAdsService.hpp"
#include "kit/analytics/AdRevenueData.hpp"

namespace engine {
class Engine;
}

namespace morvask {

// The kit's one entry point for advertising: asks its providers, in order, for an ad of the
// wanted kind and adds the policies no provider knows: the interstitial cooldown (longer in the
// first session), no-ads reasons, test mode, the age-restriction choice, an ad on return from
// the background and version-tagged placements. A scene component that survives loads; the first
// one registers, later copies destroy their own object.
//
// Every show request calls back exactly once, also when a provider throws: the failure is logged
// and the request ends as one that could not be served.
class AdsService : public engine::Component, public IAdsService {
  public:
    RR_COMPONENT(AdsService)

    static constexpr const char* APP_OPEN_PLACEMENT_KEY = "AppOpenInt";
    static constexpr const char* IS_FIRST_APPLICATION_SESSION =
        "AdsService_IsFirstApplicationSession";
    static constexpr const char* IS_AGE_RESTRICTION_SELECTED =
        "AdsService_IsAgeRestrictionSelected";
    static constexpr const char* IS_AGE_RESTRICTION = "AdsService_IsAgeRestriction";
    static constexpr const char* DEFAULT_NO_ADS_REASON = "AdsService_DefaultNoAdsReason";
    static constexpr const char* kLogPrefix = "[MorvaskMaster Ads] ";

    using RevenueHandler = std::function<void(const AdRevenueData&)>;

    // The current engine's registered service. When none is registered, the first one in the
    // loaded scenes registers and initialises, and the others' objects are destroyed; null when
    // there is none.
    static AdsService* Instance();
    // Raised once, when the registered service of that engine finishes initialising.
    static engine::Event<>& OnInitialized(engine::Engine& engine);

    bool IsTestModeActive() const override { return isTestModeActive; }
    void SetIsTestModeActive(bool value) override { isTestModeActive = value; }
    bool IsNoAdsActive() const override { return !noAdsReasons.empty(); }
    bool IsBannerShown() const override { return _isBannerShown; }
    void SetIsBannerShown(bool value);
    bool WasAgeRestrictionSelected() const override;
    const std::vector<engine::Handle<AdsProvider>>& AdsProviders() const override {
        return adsProviders;
    }

    void AddNoAdsReason(const std::string& reason) override;
    void RemoveNoAdsReason(const std::string& reason) override;
    bool HasNoAdsReason(const std::string& reason) const override;

    bool IsAdReady(AdType adType) override;
    void ShowInterstitial(std::function<void()> callback,
                          const std::string& placement = {}) override;
    void ShowRewarded(std::function<void(bool)> callback,
                      const std::string& placement = {}) override;
    void ShowBanner(const std::string& placement = {}) override;
    void HideBanner() override;
    void LoadAd(AdType adType) override;
    void LoadAd(AdType adType, std::function<void()> onComplete);
    void SendAboutAdError(AdType adType, const std::string& placement,
                          const std::string& errorText) override;
    void StopShowBannerProcess(bool bannerIsShown) override;
    // Stored at once and made durable: the answer must survive a killed process.
    void SetAgeRestriction(bool isAgeRestriction) override;

    bool IsInterstitialCooldownOver() const;
    bool IsInterstitialsEnabled() const { return _isInterstitialsEnabled; }
    // Also restarts the cooldown.
    void SetIsInterstitialsEnabled(bool value);
    bool HasUserConsent() const { return hasUserConsent; }
    // Passed to every provider; the SDK hears "consented" only from a user who is not
    // age-restricted and said yes.
    void SetHasUserConsent(bool value);

    bool TryGetProvider(AdsProviderType type, AdsProvider*& provider) const;
    bool TryHideAd(AdType adType, std::function<void(bool)> callback = {});

    // The handler attaches to the matching revenue event of every provider there is now; dropping
    // or resetting the token removes exactly it.
    [[nodiscard]] SubscriptionGroup SubscribeRevenuePaidInterstitial(RevenueHandler handler);
    [[nodiscard]] SubscriptionGroup SubscribeRevenueReceivedRewarded(RevenueHandler handler);
    [[nodiscard]] SubscriptionGroup SubscribeRevenuePaidBanner(RevenueHandler handler);
    [[nodiscard]] SubscriptionGroup SubscribeRevenuePaidMrec(RevenueHandler handler);

    // The placement as sent: with "_" and the app version appended when so configured; an
    // empty placement stays empty.
    std::string PlacementName(const std::string& placement) const;

    bool IsInitialized() const { return _isInitialized; }
    const std::optional<AdsSettings>& Settings() const { return adsSettings; }
    float InterstitialCooldown() const { return _interstitialCooldown; }
    // Kind of our ad taking the screen, None when none.
    AdType AdShowApplicationFocus() const { return _isAdShowApplicationFocus; }
    // A full-screen ad of ours was asked for and has not completed yet.
    bool IsAdInProgress() const { return _adInProgress; }

    // Scene data: providers in priority order.
    std::vector<engine::Handle<AdsProvider>> adsProviders;

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

  private:
    void Initialize();
    bool LoadSettings();
    void Construct();
    void OnApplicationUnpaused();
    void ShowAppOpenAd();
    void DropInterstitialTimerAfterAd();
    double Now() const;
    void Write(const std::string& line) const;
    // The first live provider, in priority order, that `accepts`; null when none does.
    template <class Visit>
    AdsProvider* FindProvider(Visit&& accepts) const;
    template <class Visit>
    void ForEachProvider(Visit&& visit) const;
    // Runs a call into a provider; a throw is logged and answers `fallback`.
    template <class Result, class Call>
    Result Guarded(AdsProvider& provider, const char* operation, Result fallback, Call&& call);
    // The same for a call that answers nothing: true when it threw.
    template <class Call>
    bool Threw(AdsProvider& provider, const char* operation, Call&& call);
    bool Ready(AdsProvider& provider, AdType adType);
    // The first provider whose ad of that kind is ready.
    AdsProvider* FirstReady(AdType adType);
    void SetShowBannerProcessStatus(bool status);
    SubscriptionGroup SubscribeRevenue(AdsProvider::RevenueEvent AdsProvider::*event,
                                       const RevenueHandler& handler);

    std::map<AdsProviderType, engine::Handle<AdsProvider>> providersByType;
    std::optional<AdsSettings> adsSettings;
    double _lastInterstitialTime = 0;
    engine::WallTime _lastPausedTime{};
    bool _isBannerShown = false;
    AdType _isAdShowApplicationFocus = AdType::None;
    float _interstitialCooldown = 60;
    float _nextInterstitialCooldown = 60;
    bool _isInterstitialsEnabled = true;
    bool _isLogging = false;
    bool _isInitialized = false;
    bool _adInProgress = false;
    bool _pausedDuringAd = false;
    // Only a return from the background may bring an app-open ad, not the start-up report.
    bool _wasInBackground = false;
    std::vector<std::string> noAdsReasons;
    bool isTestModeActive = false;
    bool hasUserConsent = false;
};

}  // namespace morvask
