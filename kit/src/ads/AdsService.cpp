#include "kit/ads/AdsService.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "engine/PlayerPrefs.hpp"
#include "kit/MorvaskSettings.hpp"

namespace morvask {

namespace {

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
    return engine.Global<AdsServiceEvents>().onInitialized;
}

AdsService* AdsService::Instance() {
    engine::Engine* e = engine::Engine::TryCurrent();
    if (!e) return nullptr;
    auto& slot = e->Slot<AdsService>();
    if (slot) return slot.Get();
    std::vector<AdsService*> found;
    for (engine::Scene* s : e->scenes.loadedScenes())
        for (auto& root : s->roots())
            for (AdsService* service : root->GetComponentsInChildren<AdsService>(true))
                if (!service->gameObject().destroyPending()) found.push_back(service);
    if (found.empty()) return nullptr;
    AdsService* first = found.front();
    first->Register();
    for (size_t i = 1; i < found.size(); ++i) e->Destroy(&found[i]->gameObject());
    first->Initialize();
    return first;
}

void AdsService::Register() {
    gameObject().SetParent(nullptr);
    engine().DontDestroyOnLoad(gameObject());
    engine().Slot<AdsService>() = engine::Handle<AdsService>(this);
}

void AdsService::Awake() {
    auto& slot = engine().Slot<AdsService>();
    if (!slot) {
        Register();
        Initialize();
    } else if (slot.Get() == this) {
        Initialize();
    } else {
        engine().Destroy(&gameObject());
    }
}

void AdsService::Start() {
    if (engine().Slot<AdsService>().Get() == this) Initialize();
}

void AdsService::Initialize() {
    if (_isInitialized) return;
    providersByType.clear();
    for (const auto& handle : adsProviders) {
        AdsProvider* provider = handle.Get();
        if (!provider) continue;
        const AdsProviderType type = provider->ProviderType();
        if (providersByType.count(type)) {
            engine::Debug::LogError(std::string(kLogPrefix) + "Two ad providers of type " +
                                    std::string(AdsProviderTypeName(type)) + "; " +
                                    ProviderName(*provider) + " is not looked up by type");
            continue;
        }
        providersByType.emplace(type, handle);
    }
    if (LoadSettings()) Construct();
    _isInitialized = true;
    OnInitialized(engine()).Raise();
}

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
    const bool ageRestricted = WasAgeRestrictionSelected() && prefs.GetInt(IS_AGE_RESTRICTION) == 1;
    for (const auto& handle : adsProviders) {
        AdsProvider* provider = handle.Get();
        if (!provider) continue;
        Guarded(*provider, "SetAgeRestriction", 0, [&] {
            provider->SetAgeRestriction(ageRestricted);
            provider->SetHasUserConsent(hasUserConsent);
            return 0;
        });
        Guarded(*provider, "Initialize", 0, [&] {
            provider->Initialize(*this);
            return 0;
        });
    }
    const int firstSession = prefs.GetInt(IS_FIRST_APPLICATION_SESSION, 0);
    if (firstSession == 0) prefs.SetInt(IS_FIRST_APPLICATION_SESSION, 1);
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

template <class Result, class Call>
Result AdsService::Guarded(AdsProvider& provider, const char* operation, Result fallback,
                           Call&& call) {
    try {
        return call();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string(kLogPrefix) + ProviderName(provider) + " failed in " +
                                operation + ": " + e.what());
    } catch (...) {
        engine::Debug::LogError(std::string(kLogPrefix) + ProviderName(provider) + " failed in " +
                                operation + ": unknown error");
    }
    return fallback;
}

bool AdsService::Ready(AdsProvider& provider, AdType adType) {
    return Guarded(provider, "IsAdsReady", false, [&] { return provider.IsAdsReady(adType); });
}

bool AdsService::WasAgeRestrictionSelected() const {
    return engine().prefs().GetInt(IS_AGE_RESTRICTION_SELECTED, 0) == 1;
}

void AdsService::SetIsBannerShown(bool value) {
    _isBannerShown = value;
    onBannerState.Raise(value);
}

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
    return double(_interstitialCooldown) <= Now() - _lastInterstitialTime;
}

void AdsService::SetIsInterstitialsEnabled(bool value) {
    _isInterstitialsEnabled = value;
    _lastInterstitialTime = Now();
}

void AdsService::SetHasUserConsent(bool value) {
    hasUserConsent = value;
    for (const auto& handle : adsProviders)
        if (AdsProvider* provider = handle.Get())
            Guarded(*provider, "SetHasUserConsent", 0, [&] {
                provider->SetHasUserConsent(value);
                return 0;
            });
}

std::string AdsService::PlacementName(const std::string& placement) const {
    if (placement.empty() || !adsSettings || !adsSettings->IsAddVersionToPlacement())
        return placement;
    return placement + "_" + engine().application.version;
}

bool AdsService::IsAdReady(AdType adType) {
    if (isTestModeActive) return true;
    if (adType == AdType::Interstitial && !IsInterstitialCooldownOver()) return false;
    for (const auto& handle : adsProviders)
        if (AdsProvider* provider = handle.Get(); provider && Ready(*provider, adType)) return true;
    return false;
}

void AdsService::ShowInterstitial(std::function<void()> callback, const std::string& placement) {
    _isAdShowApplicationFocus = AdType::None;
    const std::string name = PlacementName(placement);
    auto asked = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    engine::Handle<AdsService> life(this);
    // Runs once, whoever calls it first: the provider after its ad, or this service.
    auto completion = [this, life, callback, asked, done] {
        if (*done) return;
        *done = true;
        if (!life) {
            if (callback) callback();
            return;
        }
        _interstitialCooldown = _nextInterstitialCooldown;
        if (*asked) _adInProgress = false;
        if (callback) callback();
        if (*asked) {
            _lastInterstitialTime = Now();
            onAdShowComplete.Raise(AdType::Interstitial, true);
        }
    };
    if (!isTestModeActive && IsInterstitialCooldownOver() && !IsNoAdsActive() &&
        _isInterstitialsEnabled) {
        for (const auto& handle : adsProviders) {
            AdsProvider* provider = handle.Get();
            if (!provider || !Ready(*provider, AdType::Interstitial)) continue;
            *asked = true;
            _adInProgress = true;
            _isAdShowApplicationFocus = AdType::Interstitial;
            Write("Try show Interstitial in " + ProviderName(*provider) + ".");
            const bool threw = Guarded(*provider, "ShowInterstitial", true, [&] {
                provider->ShowInterstitial(completion, name);
                return false;
            });
            if (threw) {
                // Nothing was shown: the request ends as one no provider could serve.
                *asked = false;
                _adInProgress = false;
                _isAdShowApplicationFocus = AdType::None;
                completion();
            }
            return;
        }
        Write("Failed to show Interstitial.");
    }
    completion();
}

void AdsService::ShowRewarded(std::function<void(bool)> callback, const std::string& placement) {
    const std::string name = PlacementName(placement);
    auto asked = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    engine::Handle<AdsService> life(this);
    auto completion = [this, life, callback, asked, done](bool success) {
        if (*done) return;
        *done = true;
        if (!life) {
            if (callback) callback(success);
            return;
        }
        if (*asked) _adInProgress = false;
        if (success && adsSettings && adsSettings->IsDropIntTimerAfterRewarded())
            _lastInterstitialTime = Now();
        if (callback) callback(success);
        if (*asked) onAdShowComplete.Raise(AdType::Rewarded, true);
    };
    if (isTestModeActive) {
        completion(true);
        return;
    }
    for (const auto& handle : adsProviders) {
        AdsProvider* provider = handle.Get();
        if (!provider || !Ready(*provider, AdType::Rewarded)) continue;
        *asked = true;
        _adInProgress = true;
        _isAdShowApplicationFocus = AdType::Rewarded;
        Write("Try show Rewarded in " + ProviderName(*provider) + ".");
        const bool threw = Guarded(*provider, "ShowRewarded", true, [&] {
            provider->ShowRewarded(completion, name);
            return false;
        });
        if (threw) {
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
    for (const auto& handle : adsProviders) {
        AdsProvider* provider = handle.Get();
        if (!provider || !Ready(*provider, AdType::InterstitialBanner)) continue;
        if (Guarded(*provider, "TryShowBanner", false,
                    [&] { return provider->TryShowBanner(placement); }))
            return;
    }
    for (const auto& handle : adsProviders)
        if (AdsProvider* provider = handle.Get()) provider->SetShowBannerProcessStatus(true);
}

void AdsService::HideBanner() {
    TryHideAd(AdType::InterstitialBanner);
}

bool AdsService::TryHideAd(AdType adType, std::function<void(bool)> callback) {
    for (const auto& handle : adsProviders) {
        AdsProvider* provider = handle.Get();
        if (!provider) continue;
        if (!Guarded(*provider, "TryHideAd", false,
                     [&] { return provider->TryHideAd(adType, callback); }))
            continue;
        if (IsBannerKind(adType)) {
            // A pending request anywhere would bring the banner back once it loads.
            for (const auto& other : adsProviders)
                if (AdsProvider* p = other.Get()) p->SetShowBannerProcessStatus(false);
            SetIsBannerShown(false);
        }
        return true;
    }
    return false;
}

void AdsService::LoadAd(AdType adType) {
    for (const auto& handle : adsProviders)
        if (AdsProvider* provider = handle.Get())
            Guarded(*provider, "LoadAd", 0, [&] {
                provider->LoadAd(adType);
                return 0;
            });
}

void AdsService::LoadAd(AdType adType, std::function<void()> onComplete) {
    for (const auto& handle : adsProviders)
        if (AdsProvider* provider = handle.Get())
            Guarded(*provider, "LoadAd", 0, [&] {
                provider->LoadAd(adType, onComplete);
                return 0;
            });
}

void AdsService::SendAboutAdError(AdType adType, const std::string& placement,
                                  const std::string& errorText) {
    onShowAdError.Raise(adType, placement, errorText);
}

void AdsService::StopShowBannerProcess(bool bannerIsShown) {
    for (const auto& handle : adsProviders)
        if (AdsProvider* provider = handle.Get()) provider->SetShowBannerProcessStatus(false);
    SetIsBannerShown(bannerIsShown);
}

void AdsService::SetAgeRestriction(bool isAgeRestriction) {
    for (const auto& handle : adsProviders)
        if (AdsProvider* provider = handle.Get())
            Guarded(*provider, "SetAgeRestriction", 0, [&] {
                provider->SetAgeRestriction(isAgeRestriction);
                return 0;
            });
    engine::PlayerPrefs& prefs = engine().prefs();
    {
        engine::PlayerPrefs::Batch batch(prefs);
        prefs.SetInt(IS_AGE_RESTRICTION_SELECTED, 1);
        prefs.SetInt(IS_AGE_RESTRICTION, isAgeRestriction ? 1 : 0);
    }
    prefs.Save();
}

bool AdsService::TryGetProvider(AdsProviderType type, AdsProvider*& provider) const {
    const auto it = providersByType.find(type);
    provider = it != providersByType.end() ? it->second.Get() : nullptr;
    return provider != nullptr;
}

int AdsService::SubscribeRevenue(RevenueKind kind, RevenueHandler handler) {
    const int id = nextRevenueId++;
    std::vector<engine::Subscription>& subscriptions = revenueSubscriptions[{kind, id}];
    for (const auto& handle : adsProviders) {
        AdsProvider* provider = handle.Get();
        if (!provider) continue;
        AdsProvider::RevenueEvent* event = nullptr;
        switch (kind) {
            case RevenueKind::Interstitial:
                event = &provider->onAdRevenuePaidInterstitial;
                break;
            case RevenueKind::Rewarded:
                event = &provider->onAdRevenueReceivedRewarded;
                break;
            case RevenueKind::Banner:
                event = &provider->onAdRevenuePaidBanner;
                break;
            case RevenueKind::Mrec:
                event = &provider->onAdRevenuePaidMrec;
                break;
        }
        subscriptions.push_back(event->Subscribe(handler));
    }
    return id;
}

void AdsService::UnsubscribeRevenue(RevenueKind kind, int id) {
    revenueSubscriptions.erase({kind, id});
}

int AdsService::SubscribeRevenuePaidInterstitial(RevenueHandler handler) {
    return SubscribeRevenue(RevenueKind::Interstitial, std::move(handler));
}
void AdsService::UnsubscribeRevenuePaidInterstitial(int id) {
    UnsubscribeRevenue(RevenueKind::Interstitial, id);
}
int AdsService::SubscribeRevenueReceivedRewarded(RevenueHandler handler) {
    return SubscribeRevenue(RevenueKind::Rewarded, std::move(handler));
}
void AdsService::UnsubscribeRevenueReceivedRewarded(int id) {
    UnsubscribeRevenue(RevenueKind::Rewarded, id);
}
int AdsService::SubscribeRevenuePaidBanner(RevenueHandler handler) {
    return SubscribeRevenue(RevenueKind::Banner, std::move(handler));
}
void AdsService::UnsubscribeRevenuePaidBanner(int id) {
    UnsubscribeRevenue(RevenueKind::Banner, id);
}
int AdsService::SubscribeRevenuePaidMrec(RevenueHandler handler) {
    return SubscribeRevenue(RevenueKind::Mrec, std::move(handler));
}
void AdsService::UnsubscribeRevenuePaidMrec(int id) {
    UnsubscribeRevenue(RevenueKind::Mrec, id);
}

void AdsService::OnApplicationPause(bool paused) {
    if (paused) {
        _lastPausedTime = engine().wallClock().Now();
        _pausedDuringAd = _adInProgress || _isAdShowApplicationFocus != AdType::None;
        return;
    }
    // Our own full-screen ad sent the app to the background, or is still up: the return
    // belongs to it, not to the player, and must not bring another ad.
    const bool ourAd =
        _pausedDuringAd || _adInProgress || _isAdShowApplicationFocus != AdType::None;
    _pausedDuringAd = false;
    DropInterstitialTimerAfterAd();
    if (!ourAd) OnApplicationUnpaused();
}

void AdsService::OnApplicationFocus(bool focused) {
    if (focused) DropInterstitialTimerAfterAd();
}

void AdsService::OnApplicationUnpaused() {
    if (!_isInitialized || !adsSettings || !adsSettings->IsAppOpenAdsActive()) return;
    const auto away = engine().wallClock().Now() - _lastPausedTime;
    if (double(std::chrono::duration_cast<std::chrono::seconds>(away).count()) <
        double(adsSettings->AppOpenAdsCooldown()))
        return;
    ShowAppOpenAd();
}

// At most one ad: the first provider whose app-open ad is ready.
void AdsService::ShowAppOpenAd() {
    const std::string name = PlacementName(APP_OPEN_PLACEMENT_KEY);
    if (isTestModeActive || IsNoAdsActive()) return;
    for (const auto& handle : adsProviders) {
        AdsProvider* provider = handle.Get();
        if (!provider || !Ready(*provider, AdType::AppOpen)) continue;
        _isAdShowApplicationFocus = AdType::Interstitial;
        _adInProgress = true;
        auto done = std::make_shared<bool>(false);
        engine::Handle<AdsService> life(this);
        auto completion = [this, life, done] {
            if (*done) return;
            *done = true;
            if (life) _adInProgress = false;
        };
        Write("Try show AppOpen in " + ProviderName(*provider) + ".");
        const bool threw = Guarded(*provider, "ShowAppOpen", true, [&] {
            provider->ShowAppOpen(completion, name);
            return false;
        });
        if (threw) {
            _isAdShowApplicationFocus = AdType::None;
            completion();
        }
        return;
    }
}

void AdsService::DropInterstitialTimerAfterAd() {
    const bool dropAfterRewarded = adsSettings && adsSettings->IsDropIntTimerAfterRewarded();
    if (_isAdShowApplicationFocus == AdType::Interstitial ||
        (_isAdShowApplicationFocus == AdType::Rewarded && dropAfterRewarded)) {
        _lastInterstitialTime = Now();
        _isAdShowApplicationFocus = AdType::None;
    }
}

void AdsService::Serialize(engine::Archive& a) {
    a("adsProviders", adsProviders);
    if (a.Loading()) return;
    a("IsTestModeActive", isTestModeActive);
    a("_isInitialized", _isInitialized);
    a("_isBannerShown", _isBannerShown);
    a("_interstitialCooldown", _interstitialCooldown);
    a("_isInterstitialsEnabled", _isInterstitialsEnabled);
    a("noAdsReasons", noAdsReasons);
}

}  // namespace morvask
