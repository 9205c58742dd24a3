/*
 * Stands between the game and the ad providers: it initialises them with the settings and privacy
 * choices, then sends a show request to the first one in adsProviders that reports its ad ready.
 * Interstitials must also pass the cooldown, the no-ads reasons and the enabled flag. Completions
 * are wrapped to run once, and they update the state that the pause and focus handlers read to
 * tell a return from our own ad from a player's return. Provider calls that may throw go through
 * Guarded or Threw, so one provider's exception does not keep the others from their turn.
 */
#include "kit/ads/AdsService.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

#include "CallOnce.hpp"
#include "Guarded.hpp"
#include "SceneSingleton.hpp"
#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "engine/PlayerPrefs.hpp"
#include "kit/MorvaskSettings.hpp"

namespace morvask {

namespace {

// The event hangs on the engine and not on a service, so a handler can subscribe before an
// AdsService is registered.
struct AdsServiceEvents {
    engine::Event<> onInitialized;
};

bool IsBannerKind(AdType type) {
    return type == AdType::InterstitialBanner || type == AdType::RewardedBanner;
}

std::string ProviderName(const AdsProvider& provider) {
    return provider.gameObject().name();
}

}  // namespace

engine::Event<>& AdsService::OnInitialized(engine::Engine& engine) {
    return engine.LazyInstance<AdsServiceEvents>().onInitialized;
}

// A lookup can come before Awake; the lambda then initialises the instance it has just registered.
// When Awake follows, ClaimInstance answers true and Initialize returns at once.
AdsService* AdsService::Instance() {
    return RegisteredInstance<AdsService>([](AdsService& first) { first.Initialize(); });
}

void AdsService::Awake() {
    if (ClaimInstance(*this)) Initialize();
}

// A copy that lost the claim in Awake fails this test and leaves the providers alone. For the
// registered instance the call does nothing if Awake has already done the work.
void AdsService::Start() {
    if (engine().InstanceSlot<AdsService>().Get() == this) Initialize();
}

void AdsService::Initialize() {
    if (_isInitialized) return;
    providersByType.clear();
    ForEachProvider([&](AdsProvider& provider) {
        const AdsProviderType type = provider.ProviderType();
        // The first provider of a type keeps the lookup slot. The second stays in adsProviders, so
        // it is still initialised and asked for ads; just TryGetProvider does not find it.
        if (providersByType.count(type)) {
            engine::Debug::LogError(std::string(kLogPrefix) + "Two ad providers of type " +
                                    std::string(AdsProviderTypeName(type)) + "; " +
                                    ProviderName(provider) + " is not looked up by type");
            return;
        }
        providersByType.emplace(type, engine::Handle<AdsProvider>(&provider));
    });
    if (LoadSettings()) Construct();
    // Set with or without settings, so missing settings are not reported again from Start. Set
    // before the event, so its handlers find the service initialised.
    _isInitialized = true;
    OnInitialized(engine()).Raise();
}

// Copies what the service needs into adsSettings, which stays empty when no settings are found.
// Code outside Construct therefore tests it before use.
bool AdsService::LoadSettings() {
    const auto settings = MorvaskSettings::Load(engine());
    if (!settings) {
        engine::Debug::LogError(MorvaskSettings::kNotFoundError);
        return false;
    }
    _isLogging = settings->isAdsServiceLogging;
    adsSettings.emplace(settings->firstSessionInterstitialPlayCooldown,
                        settings->interstitialPlayCooldown, settings->isDropIntTimerAfterRewarded,
                        settings->isAppOpenAdsActive, settings->appOpenAdsCooldown,
                        settings->isAddVersionToPlacement,
                        settings->isShowBannerOnStartAutomatically);
    return true;
}

// Without settings the providers are never initialised: nothing is ready, every request
// completes at once, and the game runs without ads.
void AdsService::Construct() {
    engine::PlayerPrefs& prefs = engine().prefs();
    // The stored restriction counts once a choice has been made; until then the providers hear
    // false.
    const bool ageRestricted = WasAgeRestrictionSelected() && prefs.GetInt(IS_AGE_RESTRICTION) == 1;
    ForEachProvider([&](AdsProvider& provider) {
        // The privacy values go in ahead of Initialize because a provider may start loading there:
        // AppLovinAdsProvider picks its ad units and reports consent from them as soon as its SDK
        // is up.
        Threw(provider, "SetAgeRestriction", [&] {
            provider.SetAgeRestriction(ageRestricted);
            provider.SetHasUserConsent(hasUserConsent);
        });
        Threw(provider, "Initialize", [&] { provider.Initialize(*this); });
    });
    // Zero means no session has been recorded yet. That session starts with the first-session
    // cooldown, and the regular one waits in _nextInterstitialCooldown until an interstitial
    // request completes.
    const int firstSession = prefs.GetInt(IS_FIRST_APPLICATION_SESSION, 0);
    if (firstSession == 0) prefs.SetInt(IS_FIRST_APPLICATION_SESSION, 1);
    // The cooldown also runs from start-up: with 30 seconds and a start at 5, the first
    // interstitial is possible at 35.
    _lastInterstitialTime = Now();
    _lastPausedTime = engine().wallClock().Now();
    _nextInterstitialCooldown = adsSettings->InterstitialPlayCooldown();
    _interstitialCooldown = firstSession == 0 ? adsSettings->FirstInterstitialPlayCooldown()
                                              : adsSettings->InterstitialPlayCooldown();
    if (adsSettings->IsShowBannerOnStartAutomatically()) ShowBanner();
}

double AdsService::Now() const {
    return engine().time.realtimeSinceStartup;
}

void AdsService::Write(const std::string& line) const {
    if (_isLogging) engine::Debug::Log(kLogPrefix + line);
}

// The order of adsProviders is the priority, as the search ends at the first provider the visitor
// accepts. Handles to destroyed providers give null and are skipped.
template <class Visit>
AdsProvider* AdsService::FindProvider(Visit&& accepts) const {
    for (const auto& handle : adsProviders)
        if (AdsProvider* provider = handle.Get(); provider && accepts(*provider)) return provider;
    return nullptr;
}

template <class Visit>
void AdsService::ForEachProvider(Visit&& visit) const {
    // Answering false keeps the search going to the end of the list.
    FindProvider([&](AdsProvider& provider) {
        visit(provider);
        return false;
    });
}

namespace {

// The returned lambda refers to the provider, so it must not outlive the guarded call it
// describes. A null reason stands for a failure that came without a text.
auto DescribeFailure(const AdsProvider& provider, const char* operation) {
    return [&provider, operation](const char* reason) {
        return std::string(AdsService::kLogPrefix) + ProviderName(provider) + " failed in " +
               operation + ": " + (reason ? reason : "unknown error");
    };
}

}  // namespace

template <class Result, class Call>
Result AdsService::Guarded(AdsProvider& provider, const char* operation, Result fallback,
                           Call&& call) {
    return morvask::Guarded(fallback, call, DescribeFailure(provider, operation));
}

template <class Call>
bool AdsService::Threw(AdsProvider& provider, const char* operation, Call&& call) {
    return GuardedThrew(call, DescribeFailure(provider, operation));
}

// A provider that throws here counts as not ready, and the search moves on to the next one.
bool AdsService::Ready(AdsProvider& provider, AdType adType) {
    return Guarded(provider, "IsAdsReady", false, [&] { return provider.IsAdsReady(adType); });
}

AdsProvider* AdsService::FirstReady(AdType adType) {
    return FindProvider([&](AdsProvider& provider) { return Ready(provider, adType); });
}

bool AdsService::WasAgeRestrictionSelected() const {
    return engine().prefs().GetInt(IS_AGE_RESTRICTION_SELECTED, 0) == 1;
}

void AdsService::SetIsBannerShown(bool value) {
    _isBannerShown = value;
    // Raised even when the value is the same as before.
    onBannerState.Raise(value);
}

// Reasons work as a set, so a repeated one changes nothing. A new one asks for the banner to be
// hidden, and RemoveNoAdsReason does not bring it back; that takes another ShowBanner call.
void AdsService::AddNoAdsReason(const std::string& reason) {
    if (HasNoAdsReason(reason)) return;
    noAdsReasons.push_back(reason);
    TryHideAd(AdType::InterstitialBanner);
}

void AdsService::RemoveNoAdsReason(const std::string& reason) {
    std::erase(noAdsReasons, reason);
}

bool AdsService::HasNoAdsReason(const std::string& reason) const {
    return std::find(noAdsReasons.begin(), noAdsReasons.end(), reason) != noAdsReasons.end();
}

bool AdsService::IsInterstitialCooldownOver() const {
    // With a cooldown of 30 and a last time of 100, this turns true at 130.
    return double(_interstitialCooldown) <= Now() - _lastInterstitialTime;
}

void AdsService::SetIsInterstitialsEnabled(bool value) {
    _isInterstitialsEnabled = value;
    // Restarts the cooldown on enabling as well as disabling, so a full cooldown follows when
    // interstitials are switched back on.
    _lastInterstitialTime = Now();
}

void AdsService::SetHasUserConsent(bool value) {
    // Kept as well as passed on, because Construct hands it to the providers when it initialises
    // them later.
    hasUserConsent = value;
    ForEachProvider([&](AdsProvider& provider) {
        Threw(provider, "SetHasUserConsent", [&] { provider.SetHasUserConsent(value); });
    });
}

std::string AdsService::PlacementName(const std::string& placement) const {
    // The placement "shop" with version 1.2 becomes "shop_1.2"; an empty placement stays empty and
    // gains no suffix.
    if (placement.empty() || !adsSettings || !adsSettings->IsAddVersionToPlacement())
        return placement;
    return placement + "_" + engine().application.version;
}

bool AdsService::IsAdReady(AdType adType) {
    // Test mode reports ready because ShowInterstitial and ShowRewarded then complete without a
    // provider. No-ads reasons are not looked at here but in the show methods that respect them.
    if (isTestModeActive) return true;
    if (adType == AdType::Interstitial && !IsInterstitialCooldownOver()) return false;
    return FirstReady(adType) != nullptr;
}

void AdsService::ShowInterstitial(std::function<void()> callback, const std::string& placement) {
    _isAdShowApplicationFocus = AdType::None;
    const std::string name = PlacementName(placement);
    // Shared with the completion, which is built before a provider is chosen. True means a
    // provider was asked to show an ad, and the timer and the event depend on it.
    auto asked = std::make_shared<bool>(false);
    const engine::Handle<AdsService> self(this);
    // Whoever calls it first: the provider after its ad, or this service.
    auto completion = CallOnce<>([this, self, callback, asked] {
        // With the service gone its members must not be touched, but the game's callback still
        // runs.
        if (!self) {
            if (callback) callback();
            return;
        }
        _interstitialCooldown = _nextInterstitialCooldown;
        // Cleared before the callback: if the callback shows another ad, the flag which that ad
        // sets must not be wiped afterwards.
        if (*asked) _adInProgress = false;
        if (callback) callback();
        if (*asked) {
            _lastInterstitialTime = Now();
            onAdShowComplete.Raise(AdType::Interstitial, true);
        }
    });
    if (!isTestModeActive && IsInterstitialCooldownOver() && !IsNoAdsActive() &&
        _isInterstitialsEnabled) {
        if (AdsProvider* provider = FirstReady(AdType::Interstitial)) {
            *asked = true;
            // The state is set before the call because a provider may complete inside it, as
            // AppLovinAdsProvider does when another full-screen ad is pending.
            _adInProgress = true;
            _isAdShowApplicationFocus = AdType::Interstitial;
            Write("Try show Interstitial in " + ProviderName(*provider) + ".");
            if (Threw(*provider, "ShowInterstitial",
                      [&] { provider->ShowInterstitial(completion, name); })) {
                // Nothing was shown: the request ends as one no provider could serve.
                *asked = false;
                _adInProgress = false;
                _isAdShowApplicationFocus = AdType::None;
                // With asked cleared, this runs the callback but neither restarts the timer nor
                // raises onAdShowComplete. If the provider had completed before it threw, the
                // wrapper lets this second call pass without effect.
                completion();
            }
            return;
        }
        Write("Failed to show Interstitial.");
    }
    completion();
}

// Follows the pattern of ShowInterstitial, but the cooldown, the no-ads reasons and the enabled
// flag are not consulted. When no provider is ready the callback gets false; test mode answers
// true without an ad or an onAdShowComplete event.
void AdsService::ShowRewarded(std::function<void(bool)> callback, const std::string& placement) {
    const std::string name = PlacementName(placement);
    auto asked = std::make_shared<bool>(false);
    const engine::Handle<AdsService> self(this);
    auto completion = CallOnce<bool>([this, self, callback, asked](bool success) {
        if (!self) {
            if (callback) callback(success);
            return;
        }
        if (*asked) _adInProgress = false;
        if (success && adsSettings && adsSettings->IsDropIntTimerAfterRewarded())
            _lastInterstitialTime = Now();
        if (callback) callback(success);
        if (*asked) onAdShowComplete.Raise(AdType::Rewarded, true);
    });
    if (isTestModeActive) {
        completion(true);
        return;
    }
    if (AdsProvider* provider = FirstReady(AdType::Rewarded)) {
        *asked = true;
        _adInProgress = true;
        _isAdShowApplicationFocus = AdType::Rewarded;
        Write("Try show Rewarded in " + ProviderName(*provider) + ".");
        if (Threw(*provider, "ShowRewarded", [&] { provider->ShowRewarded(completion, name); })) {
            *asked = false;
            _adInProgress = false;
            _isAdShowApplicationFocus = AdType::None;
            completion(false);
        }
        return;
    }
    Write("Failed to show Rewarded.");
    completion(false);
}

// The placement goes to the provider without the version suffix.
void AdsService::ShowBanner(const std::string& placement) {
    if (isTestModeActive || IsNoAdsActive()) return;
    const bool shown = FindProvider([&](AdsProvider& provider) {
        return Ready(provider, AdType::InterstitialBanner) &&
               Guarded(provider, "TryShowBanner", false,
                       [&] { return provider.TryShowBanner(placement); });
    });
    if (shown) return;
    // No provider could show the banner now, so the request is left pending with them and can be
    // met when a banner loads.
    SetShowBannerProcessStatus(true);
}

void AdsService::HideBanner() {
    TryHideAd(AdType::InterstitialBanner);
}

bool AdsService::TryHideAd(AdType adType, std::function<void(bool)> callback) {
    // The search ends at the first provider that accepts, so later ones are not asked to hide. For
    // banner kinds their pending requests are cancelled below.
    const bool hidden = FindProvider([&](AdsProvider& provider) {
        return Guarded(provider, "TryHideAd", false,
                       [&] { return provider.TryHideAd(adType, callback); });
    });
    if (hidden && IsBannerKind(adType)) {
        // A pending request anywhere would bring the banner back once it loads.
        SetShowBannerProcessStatus(false);
        SetIsBannerShown(false);
    }
    return hidden;
}

void AdsService::LoadAd(AdType adType) {
    ForEachProvider([&](AdsProvider& provider) {
        Threw(provider, "LoadAd", [&] { provider.LoadAd(adType); });
    });
}

// With several providers onComplete can run more than once, as it is handed to each of them.
void AdsService::LoadAd(AdType adType, std::function<void()> onComplete) {
    ForEachProvider([&](AdsProvider& provider) {
        Threw(provider, "LoadAd", [&] { provider.LoadAd(adType, onComplete); });
    });
}

void AdsService::SetShowBannerProcessStatus(bool status) {
    ForEachProvider([&](AdsProvider& provider) { provider.SetShowBannerProcessStatus(status); });
}

void AdsService::SendAboutAdError(AdType adType, const std::string& placement,
                                  const std::string& errorText) {
    onShowAdError.Raise(adType, placement, errorText);
}

// A provider reports here after putting its banner up. Pending requests are dropped everywhere, or
// a second provider could bring up another banner when its own load ends.
void AdsService::StopShowBannerProcess(bool bannerIsShown) {
    SetShowBannerProcessStatus(false);
    SetIsBannerShown(bannerIsShown);
}

void AdsService::SetAgeRestriction(bool isAgeRestriction) {
    ForEachProvider([&](AdsProvider& provider) {
        Threw(provider, "SetAgeRestriction", [&] { provider.SetAgeRestriction(isAgeRestriction); });
    });
    engine::PlayerPrefs& prefs = engine().prefs();
    {
        // The inner block closes the batch before Save. The two values belong together: Construct
        // ignores the restriction at the next start unless the selected mark is there too.
        engine::PlayerPrefs::Batch batch(prefs);
        prefs.SetInt(IS_AGE_RESTRICTION_SELECTED, 1);
        prefs.SetInt(IS_AGE_RESTRICTION, isAgeRestriction ? 1 : 0);
    }
    prefs.Save();
}

bool AdsService::TryGetProvider(AdsProviderType type, AdsProvider*& provider) const {
    const auto it = providersByType.find(type);
    // Null covers both a type that was not registered and a provider destroyed since Initialize.
    provider = it != providersByType.end() ? it->second.Get() : nullptr;
    return provider != nullptr;
}

// The member pointer picks which revenue event to join. The handler is attached to the providers
// alive at this moment, and the returned group holds their subscriptions together.
SubscriptionGroup AdsService::SubscribeRevenue(AdsProvider::RevenueEvent AdsProvider::*event,
                                               const RevenueHandler& handler) {
    std::vector<engine::Subscription> parts;
    ForEachProvider(
        [&](AdsProvider& provider) { parts.push_back((provider.*event).Subscribe(handler)); });
    return SubscriptionGroup(std::move(parts));
}

SubscriptionGroup AdsService::SubscribeRevenuePaidInterstitial(RevenueHandler handler) {
    return SubscribeRevenue(&AdsProvider::onAdRevenuePaidInterstitial, handler);
}
SubscriptionGroup AdsService::SubscribeRevenueReceivedRewarded(RevenueHandler handler) {
    return SubscribeRevenue(&AdsProvider::onAdRevenueReceivedRewarded, handler);
}
SubscriptionGroup AdsService::SubscribeRevenuePaidBanner(RevenueHandler handler) {
    return SubscribeRevenue(&AdsProvider::onAdRevenuePaidBanner, handler);
}
SubscriptionGroup AdsService::SubscribeRevenuePaidMrec(RevenueHandler handler) {
    return SubscribeRevenue(&AdsProvider::onAdRevenuePaidMrec, handler);
}

void AdsService::OnApplicationPause(bool paused) {
    if (paused) {
        _wasInBackground = true;
        _lastPausedTime = engine().wallClock().Now();
        // Remembered at the pause, because the ad's completion may clear _adInProgress before the
        // app resumes.
        _pausedDuringAd = _adInProgress || _isAdShowApplicationFocus != AdType::None;
        return;
    }
    // Our own full-screen ad sent the app to the background, or is still up: the return
    // belongs to it, not to the player, and must not bring another ad.
    const bool ourAd =
        _pausedDuringAd || _adInProgress || _isAdShowApplicationFocus != AdType::None;
    _pausedDuringAd = false;
    // Has to come after ourAd is worked out, since it can reset _isAdShowApplicationFocus.
    DropInterstitialTimerAfterAd();
    if (!ourAd) OnApplicationUnpaused();
}

void AdsService::OnApplicationFocus(bool focused) {
    if (focused) DropInterstitialTimerAfterAd();
}

void AdsService::OnApplicationUnpaused() {
    if (!_isInitialized || !adsSettings || !adsSettings->IsAppOpenAdsActive() || !_wasInBackground)
        return;
    const auto away = engine().wallClock().Now() - _lastPausedTime;
    // Counts whole seconds, rounded down: 29.9 seconds away count as 29 and miss a cooldown of 30.
    if (double(std::chrono::duration_cast<std::chrono::seconds>(away).count()) <
        double(adsSettings->AppOpenAdsCooldown()))
        return;
    ShowAppOpenAd();
}

// At most one ad: the first provider whose app-open ad is ready.
void AdsService::ShowAppOpenAd() {
    const std::string name = PlacementName(APP_OPEN_PLACEMENT_KEY);
    if (isTestModeActive || IsNoAdsActive()) return;
    AdsProvider* provider = FirstReady(AdType::AppOpen);
    if (!provider) return;
    // Marked as an interstitial, so the interstitial cooldown restarts when the app resumes or
    // regains focus.
    _isAdShowApplicationFocus = AdType::Interstitial;
    _adInProgress = true;
    auto completion = CallOnce<>([this, self = engine::Handle<AdsService>(this)] {
        if (self) _adInProgress = false;
    });
    Write("Try show AppOpen in " + ProviderName(*provider) + ".");
    if (Threw(*provider, "ShowAppOpen", [&] { provider->ShowAppOpen(completion, name); })) {
        _isAdShowApplicationFocus = AdType::None;
        completion();
    }
}

void AdsService::DropInterstitialTimerAfterAd() {
    const bool dropAfterRewarded = adsSettings && adsSettings->IsDropIntTimerAfterRewarded();
    if (_isAdShowApplicationFocus == AdType::Interstitial ||
        (_isAdShowApplicationFocus == AdType::Rewarded && dropAfterRewarded)) {
        _lastInterstitialTime = Now();
        // Clearing the mark makes the restart happen once per ad, although a resume and a focus
        // event may both arrive.
        _isAdShowApplicationFocus = AdType::None;
    }
}

void AdsService::Serialize(engine::Archive& a) {
    a("adsProviders", adsProviders);
    // Loading restores just the provider list; the values below are written out but not read back.
    if (a.Loading()) return;
    a("IsTestModeActive", isTestModeActive);
    a("_isInitialized", _isInitialized);
    a("_isBannerShown", _isBannerShown);
    a("_interstitialCooldown", _interstitialCooldown);
    a("_isInterstitialsEnabled", _isInterstitialsEnabled);
    a("noAdsReasons", noAdsReasons);
}

}  // namespace morvask
