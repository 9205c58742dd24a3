/*
 * Runs the mediation SDK's interstitial, rewarded, banner and app-open ads behind the provider
 * interface. Initialize reads the settings and starts the SDK; once it is up, OnSdkInitialized
 * reports privacy, attaches listeners and starts the first loads. SDK events pass through Guard to
 * the main thread, where they reload, retry or finish an ad. A show request parks its callback in
 * a member, a hidden or failed ad moves it to a queue, and Update runs the queue. The parked
 * callbacks also tell whether a full-screen ad is pending.
 */
#include "kit/ads/AppLovinAdsProvider.hpp"

#include <algorithm>
#include <type_traits>

#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "kit/MorvaskSettings.hpp"
#include "kit/SdkHost.hpp"
#include "kit/ads/IAdsService.hpp"
#include "sdk/MediationSdk.hpp"

namespace morvask {

namespace {

// Far below overflow; the delay stops growing long before.
constexpr int kMaxCountedFailures = 1 << 20;

std::string NotSupported(AdType type) {
    return "Ad Type <b>" + std::string(AdTypeName(type)) + "</b> is not supported!";
}

bool IsBannerKind(AdType type) {
    return type == AdType::InterstitialBanner || type == AdType::RewardedBanner;
}

}  // namespace

// Doubles with the count: 1 gives 2 seconds, 2 gives 4 and 3 gives 8, until kMaxRetryExponent caps
// it. The lower bound keeps the shift valid, so a negative count gives 1 second.
double AppLovinAdsProvider::RetryDelay(int attempts) {
    return double(1 << std::clamp(attempts, 0, kMaxRetryExponent));
}

// Wraps a listener handler so that its body runs on the main thread and while the provider is
// alive. The wrapper captures by value and does not touch the provider itself, because the SDK may
// call from another thread or after the provider is gone. type_identity_t keeps the handler out of
// template deduction, so a lambda can be passed along with explicit Args.
template <class... Args>
std::function<void(Args...)> AppLovinAdsProvider::Guard(
    std::type_identity_t<std::function<void(Args...)>> handler) {
    engine::Handle<AppLovinAdsProvider> life(this);
    engine::Engine* host = &engine();
    const std::thread::id main = mainThread;
    return [life, host, main, handler](Args... args) {
        // The arguments are copied into the closure, reference parameters included, so they stay
        // valid after the SDK's call has returned. The handle is tested when the closure runs, not
        // when it is posted.
        auto run = [life, handler, args...] {
            if (life) handler(args...);
        };
        if (std::this_thread::get_id() == main)
            run();
        else
            host->mainThread.Post(std::move(run));
    };
}

sdk::MediationSdk& AppLovinAdsProvider::Sdk() const {
    return SdkHost::Of(engine()).Sdks().Ads();
}

void AppLovinAdsProvider::Awake() {
    mainThread = std::this_thread::get_id();
}

void AppLovinAdsProvider::Initialize(IAdsService& service) {
    // Comes first because TryShowBanner and ReportDisplayError reach the service through the base.
    AdsProvider::Initialize(service);
    // Initialize can come before Awake when AdsService is looked up early. Guard copies this id
    // into its wrappers, so it must be set before the first one is made.
    if (mainThread == std::thread::id()) mainThread = std::this_thread::get_id();
    isInitialized = false;
    // RewardedBanner has no entry of its own, as LoadAd marks both banner kinds under
    // InterstitialBanner.
    startLoadAdCheck = {{AdType::Interstitial, false},
                        {AdType::Rewarded, false},
                        {AdType::AppOpen, false},
                        {AdType::InterstitialBanner, false}};
    if (!LoadSettings()) return;
    if (sdkKey.empty()) {
        // No key is built in: without the studio's own the provider stays off.
        engine::Debug::LogError(
            "[MorvaskMaster Ads] The mediation SDK key is empty; AppLovinAdsProvider is disabled.");
        isEnabled = false;
        return;
    }
    sdk::MediationSdk& ads = Sdk();
    // The callback is attached before the state is checked, so a start-up that finishes in between
    // is not lost. Should both paths reach OnSdkInitialized, isInitialized turns the second away.
    ads.SetOnSdkInitialized(Guard<>([this] { OnSdkInitialized(); }));
    // From here on LoadAd, IsAdsReady and TryHideAd may reach for the SDK.
    sdkHooked = true;
    if (ads.IsInitialized()) {
        OnSdkInitialized();
        return;
    }
    // The key has to be in place when start-up begins.
    ads.SetSdkKey(sdkKey);
    ads.Initialize();
}

// False means the provider stays off, because the settings are missing or because they switch it
// off. isEnabled is false in both cases, and LoadAd and OnSdkInitialized test it.
bool AppLovinAdsProvider::LoadSettings() {
    const auto settings = MorvaskSettings::Load(engine());
    if (!settings) {
        engine::Debug::LogError(MorvaskSettings::kNotFoundError);
        isEnabled = false;
        return false;
    }
    isEnabled = settings->isAppLovinActive;
    if (!isEnabled) return false;
    const MorvaskSettings& s = *settings;
    applovinInterstitialAdUnitIdAndroid = s.applovinInterstitialAdUnitIdAndroid;
    applovinInterstitialAdUnitIdAndroidAgeRestriction =
        s.applovinInterstitialAdUnitIdAndroidAgeRestriction;
    applovinInterstitialAdUnitIdIOS = s.applovinInterstitialAdUnitIdIOS;
    applovinInterstitialAdUnitIdIOSAgeRestriction = s.applovinInterstitialAdUnitIdIOSAgeRestriction;
    applovinRewardedAdUnitIdAndroid = s.applovinRewardedAdUnitIdAndroid;
    applovinRewardedAdUnitIdAndroidAgeRestriction = s.applovinRewardedAdUnitIdAndroidAgeRestriction;
    applovinRewardedAdUnitIdIOS = s.applovinRewardedAdUnitIdIOS;
    applovinRewardedAdUnitIdIOSAgeRestriction = s.applovinRewardedAdUnitIdIOSAgeRestriction;
    applovinBannerAdUnitIdAndroid = s.applovinBannerAdUnitIdAndroid;
    applovinBannerAdUnitIdAndroidAgeRestriction = s.applovinBannerAdUnitIdAndroidAgeRestriction;
    applovinBannerAdUnitIdIOS = s.applovinBannerAdUnitIdIOS;
    applovinBannerAdUnitIdIOSAgeRestriction = s.applovinBannerAdUnitIdIOSAgeRestriction;
    applovinAppOpenAdUnitIdAndroid = s.applovinAppOpenAdUnitIdAndroid;
    applovinAppOpenAdUnitIdAndroidAgeRestriction = s.applovinAppOpenAdUnitIdAndroidAgeRestriction;
    applovinAppOpenAdUnitIdIOS = s.applovinAppOpenAdUnitIdIOS;
    applovinAppOpenAdUnitIdIOSAgeRestriction = s.applovinAppOpenAdUnitIdIOSAgeRestriction;
    sdkKey = s.applovinSdkKey;
    isDisableBannerAutoRefresh = s.isDisableBannerAutoRefresh;
    bannerWidth = s.bannerWidth;
    bannerBackgroundColor = s.bannerBackgroundColor;
    isBannerAdaptive = s.isBannerAdaptive;
    // Kept within 0 to 8 because SetUpBanner casts it to sdk::BannerPosition: 12 becomes 8 and -1
    // becomes 0.
    bannerPosition = std::clamp(s.applovinBannerPosition, 0, 8);
    isOpenAdsActive = s.isApplovinOpenAdsActive;
    loadOrder = s.adTypeStartLoadOrder;
    return true;
}

// The order matters: privacy is reported before the first loads, and the listeners are attached
// before StartLoadInOrder, so their results are not missed. A kind with an empty ad unit gets no
// listener, apart from app-open, which is subscribed regardless.
void AppLovinAdsProvider::OnSdkInitialized() {
    // Keeps a repeated event from creating the banner and starting the first loads twice.
    if (isInitialized || !isEnabled) return;
    ReportPrivacy();
    SubscribeAppOpen();
    if (!BannerAdsKey().empty()) SetUpBanner();
    if (!InterstitialAdsKey().empty()) SubscribeInterstitial();
    if (!RewardedAdsKey().empty()) SubscribeRewarded();
    StartLoadInOrder();
    // Set first, so a handler that asks sees the provider ready.
    isInitialized = true;
    OnInitializeComplete.Raise();
}

// The SDK hears "consented" only from a user who said yes and is not age-restricted; the game
// asks no consent question, so by default it reports none given.
void AppLovinAdsProvider::ReportPrivacy() {
    sdk::MediationSdk& ads = Sdk();
    ads.SetIsAgeRestrictedUser(isAgeRestriction);
    // A restriction overrides a yes: with both values true, the SDK is told consent false and
    // do-not-sell true.
    ads.SetHasUserConsent(hasUserConsent && !isAgeRestriction);
    ads.SetDoNotSell(isAgeRestriction);
}

void AppLovinAdsProvider::SetAgeRestriction(bool value) {
    AdsProvider::SetAgeRestriction(value);
    // Before initialisation the value is just stored, and OnSdkInitialized reports it later.
    if (isInitialized) ReportPrivacy();
}

void AppLovinAdsProvider::SetHasUserConsent(bool consent) {
    AdsProvider::SetHasUserConsent(consent);
    if (isInitialized) ReportPrivacy();
}

// The four key getters choose at the time of the call, so a changed age restriction applies from
// the next SDK call that asks for a key.
const std::string& AppLovinAdsProvider::InterstitialAdsKey() const {
    return isAgeRestriction ? applovinInterstitialAdUnitIdAndroidAgeRestriction
                            : applovinInterstitialAdUnitIdAndroid;
}
const std::string& AppLovinAdsProvider::RewardedAdsKey() const {
    return isAgeRestriction ? applovinRewardedAdUnitIdAndroidAgeRestriction
                            : applovinRewardedAdUnitIdAndroid;
}
const std::string& AppLovinAdsProvider::BannerAdsKey() const {
    return isAgeRestriction ? applovinBannerAdUnitIdAndroidAgeRestriction
                            : applovinBannerAdUnitIdAndroid;
}
const std::string& AppLovinAdsProvider::AppOpenAdsKey() const {
    return isAgeRestriction ? applovinAppOpenAdUnitIdAndroidAgeRestriction
                            : applovinAppOpenAdUnitIdAndroid;
}

void AppLovinAdsProvider::SetUpBanner() {
    using Id = const std::string&;
    sdk::AdListener listener;
    listener.onLoaded = Guard<Id, const sdk::AdInfo&>([this](Id, const sdk::AdInfo&) {
        // IsAdsReady answers from this flag for both banner kinds.
        wasBannerLoaded = true;
        bannerRetryAttempt = 0;
        // Finishes a request that came before the banner was loaded: TryShowBanner returned false
        // then, and AdsService left the request pending.
        if (isBannerCall) TryShowBanner({});
    });
    listener.onLoadFailed =
        Guard<Id, const sdk::ErrorInfo&>([this](Id adUnitId, const sdk::ErrorInfo& error) {
            engine::Debug::LogError("Banner failed to load " + adUnitId + " " + error.message);
            ScheduleRetry(AdType::InterstitialBanner, bannerRetryAttempt);
        });
    listener.onRevenuePaid = Guard<Id, const sdk::AdInfo&>([this](Id adUnitId,
                                                                  const sdk::AdInfo& info) {
        SendRevenuePaidBanner(GetAdRevenueData(AdRevenueData::AdTypeEnum::Banner, adUnitId, info));
    });
    // Replaces any earlier banner listener.
    sdk::MediationSdk& ads = Sdk();
    ads.SetListener(sdk::AdKind::Banner, std::move(listener));
    const std::string& unit = BannerAdsKey();
    ads.CreateBanner(unit, sdk::BannerPosition(bannerPosition));
    // A fixed-size banner needs both steps: adaptive sizing switched off and a width taken from
    // the settings.
    if (!isBannerAdaptive) {
        ads.SetBannerExtraParameter(unit, "adaptive_banner", "false");
        ads.SetBannerWidth(unit, bannerWidth);
    }
    ads.SetBannerBackgroundColor(unit, {bannerBackgroundColor.r, bannerBackgroundColor.g,
                                        bannerBackgroundColor.b, bannerBackgroundColor.a});
    if (isDisableBannerAutoRefresh) ads.StopBannerAutoRefresh(unit);
}

// An interstitial ends by being hidden or by failing to display, and both endings load the next ad
// and complete the request. A failed load leads to a retry instead and completes nothing, since no
// shown ad is waiting on it.
void AppLovinAdsProvider::SubscribeInterstitial() {
    using Id = const std::string&;
    sdk::AdListener listener;
    listener.onLoaded = Guard<Id, const sdk::AdInfo&>(
        [this](Id, const sdk::AdInfo&) { interstitialRetryAttempt = 0; });
    listener.onLoadFailed = Guard<Id, const sdk::ErrorInfo&>([this](Id, const sdk::ErrorInfo&) {
        ScheduleRetry(AdType::Interstitial, interstitialRetryAttempt);
    });
    listener.onDisplayFailed = Guard<Id, const sdk::ErrorInfo&, const sdk::AdInfo&>(
        [this](Id, const sdk::ErrorInfo& error, const sdk::AdInfo& info) {
            LoadAd(AdType::Interstitial);
            ReportDisplayError(AdType::Interstitial, info, error);
            CompleteInterstitial();
        });
    listener.onHidden = Guard<Id, const sdk::AdInfo&>([this](Id, const sdk::AdInfo&) {
        // The next load starts before the request completes, so an ad may already be on its way
        // when the game asks again.
        LoadAd(AdType::Interstitial);
        CompleteInterstitial();
    });
    // The impression arrives while the ad is still on screen: it reports revenue and starts the
    // next load, but the ad completes only when it is hidden or fails.
    listener.onRevenuePaid =
        Guard<Id, const sdk::AdInfo&>([this](Id adUnitId, const sdk::AdInfo& info) {
            LoadAd(AdType::Interstitial);
            SendRevenuePaidInterstitial(
                GetAdRevenueData(AdRevenueData::AdTypeEnum::Interstitial, adUnitId, info));
        });
    Sdk().SetListener(sdk::AdKind::Interstitial, std::move(listener));
}

void AppLovinAdsProvider::SubscribeRewarded() {
    using Id = const std::string&;
    sdk::AdListener listener;
    listener.onLoaded =
        Guard<Id, const sdk::AdInfo&>([this](Id, const sdk::AdInfo&) { rewardedRetryAttempt = 0; });
    listener.onLoadFailed = Guard<Id, const sdk::ErrorInfo&>([this](Id, const sdk::ErrorInfo&) {
        ScheduleRetry(AdType::Rewarded, rewardedRetryAttempt);
    });
    listener.onDisplayFailed = Guard<Id, const sdk::ErrorInfo&, const sdk::AdInfo&>(
        [this](Id, const sdk::ErrorInfo& error, const sdk::AdInfo& info) {
            LoadAd(AdType::Rewarded);
            ReportDisplayError(AdType::Rewarded, info, error);
            CompleteRewarded(true);
        });
    listener.onRewardReceived =
        Guard<Id, const sdk::AdInfo&>([this](Id adUnitId, const sdk::AdInfo& info) {
            // Read by onHidden when the ad closes. ShowRewarded and CompleteRewarded clear it, so
            // a reward cannot count for a later ad.
            rewardedRewardReceived = true;
            SendRevenueReceivedRewarded(
                GetAdRevenueData(AdRevenueData::AdTypeEnum::Rewarded, adUnitId, info));
        });
    // Watched only when the reward came before the ad was closed.
    listener.onHidden = Guard<Id, const sdk::AdInfo&>([this](Id, const sdk::AdInfo&) {
        LoadAd(AdType::Rewarded);
        CompleteRewarded(rewardedRewardReceived);
    });
    // Rewarded revenue is reported when the reward is received.
    listener.onRevenuePaid =
        Guard<Id, const sdk::AdInfo&>([this](Id, const sdk::AdInfo&) { LoadAd(AdType::Rewarded); });
    Sdk().SetListener(sdk::AdKind::Rewarded, std::move(listener));
}

// Attached even when app-open ads are switched off; isOpenAdsActive then holds back the reloads
// and retries.
void AppLovinAdsProvider::SubscribeAppOpen() {
    using Id = const std::string&;
    sdk::AdListener listener;
    listener.onLoaded =
        Guard<Id, const sdk::AdInfo&>([this](Id, const sdk::AdInfo&) { appOpenRetryAttempt = 0; });
    listener.onLoadFailed = Guard<Id, const sdk::ErrorInfo&>([this](Id, const sdk::ErrorInfo&) {
        if (isOpenAdsActive) ScheduleRetry(AdType::AppOpen, appOpenRetryAttempt);
    });
    listener.onDisplayFailed = Guard<Id, const sdk::ErrorInfo&, const sdk::AdInfo&>(
        [this](Id, const sdk::ErrorInfo& error, const sdk::AdInfo& info) {
            if (isOpenAdsActive) LoadAd(AdType::AppOpen);
            ReportDisplayError(AdType::AppOpen, info, error);
            CompleteAppOpen();
        });
    listener.onHidden = Guard<Id, const sdk::AdInfo&>([this](Id, const sdk::AdInfo&) {
        if (isOpenAdsActive) LoadAd(AdType::AppOpen);
        CompleteAppOpen();
    });
    Sdk().SetListener(sdk::AdKind::AppOpen, std::move(listener));
}

// The reference leads to the ad kind's own counter, which its onLoaded handler sets back to 0. It
// is raised before the delay is taken, so the first failure waits 2 seconds and the third in a row
// 8, as far as the cap allows.
void AppLovinAdsProvider::ScheduleRetry(AdType adType, int& attempts) {
    attempts = std::min(attempts + 1, kMaxCountedFailures);
    StartCoroutine(RetryLoad(adType, RetryDelay(attempts)));
}

// Both parameters are taken by value, because the coroutine outlives the listener call that
// started it.
engine::Routine AppLovinAdsProvider::RetryLoad(AdType adType, double delay) {
    co_await engine::WaitForSeconds(delay);
    StartLoad(adType);
}

void AppLovinAdsProvider::StartLoad(AdType adType) {
    LoadAd(adType);
}

bool AppLovinAdsProvider::WasLoadStarted(AdType adType) const {
    // Uses find rather than operator[], so asking about a kind does not add an entry.
    const auto it = startLoadAdCheck.find(adType);
    return it != startLoadAdCheck.end() && it->second;
}

// Starts a load without waiting for its result, which arrives at the listeners. sdkHooked is
// tested ahead of the SDK's own state, so a provider that has not hooked in does not reach for the
// SDK.
void AppLovinAdsProvider::LoadAd(AdType adType) {
    if (!isEnabled) return;
    // Before the SDK is up the ordered first load takes care of every kind.
    const bool sdkUp = sdkHooked && Sdk().IsInitialized();
    // The marks tell ContinueLoadOrder which kinds need no first load from it. Both banner kinds
    // share one mark and one ad unit.
    switch (adType) {
        case AdType::Interstitial:
            startLoadAdCheck[AdType::Interstitial] = true;
            if (sdkUp) Sdk().LoadInterstitial(InterstitialAdsKey());
            return;
        case AdType::Rewarded:
            startLoadAdCheck[AdType::Rewarded] = true;
            if (sdkUp) Sdk().LoadRewardedAd(RewardedAdsKey());
            return;
        case AdType::AppOpen:
            startLoadAdCheck[AdType::AppOpen] = true;
            if (sdkUp && isOpenAdsActive) Sdk().LoadAppOpenAd(AppOpenAdsKey());
            return;
        case AdType::InterstitialBanner:
        case AdType::RewardedBanner:
            startLoadAdCheck[AdType::InterstitialBanner] = true;
            if (sdkUp) Sdk().LoadBanner(BannerAdsKey());
            return;
        default:
            engine::Debug::LogError(NotSupported(adType));
    }
}

void AppLovinAdsProvider::LoadAd(AdType adType, std::function<void()> onComplete) {
    // Sorted out before the plain LoadAd, so an unsupported kind is logged once and starts no
    // wait; its onComplete is not called.
    switch (adType) {
        case AdType::Interstitial:
        case AdType::Rewarded:
        case AdType::AppOpen:
        case AdType::InterstitialBanner:
        case AdType::RewardedBanner:
            break;
        default:
            engine::Debug::LogError(NotSupported(adType));
            return;
    }
    LoadAd(adType);
    const AdType waitFor = IsBannerKind(adType) ? AdType::InterstitialBanner : adType;
    // The member holds the latest wait. Starting a new one does not stop an earlier one, so
    // several may run side by side.
    waitingCompleteLoadCoroutine =
        StartCoroutine(WaitingCompleteLoad(waitFor, std::move(onComplete)));
}

// Readiness is polled once per second of game time; the completion runs on the next frame.
engine::Routine AppLovinAdsProvider::WaitingCompleteLoad(AdType adType,
                                                         std::function<void()> onComplete) {
    // Adds up frame times: at 0.25 seconds a frame, the fourth frame reaches 1 and asks
    // IsAdsReady. A miss starts again from zero, and the loop goes on without a time limit until
    // the ad is ready.
    float counter = 0;
    for (;;) {
        co_await engine::WaitFrame();
        counter += engine().time.deltaTime;
        if (counter < 1.0f) continue;
        if (IsAdsReady(adType)) {
            co_await engine::WaitFrame();
            if (onComplete) onComplete();
            co_return;
        }
        counter = 0;
    }
}

// Entries marked for immediate loading start together, and the rest load one after another. Given
// Interstitial marked immediate, then Rewarded and InterstitialBanner unmarked, the first two
// start now and the banner waits until the rewarded ad is ready.
void AppLovinAdsProvider::StartLoadInOrder() {
    // A copy, because entries are taken out of it while loadOrder is being walked.
    lostLoadOrder = loadOrder;
    for (const AdTypeOrder& entry : loadOrder) {
        if (!entry.isStartLoadImmediately) continue;
        if (entry.adType != AdType::None) LoadAd(entry.adType);
        // Takes out the first equal entry, so one pass removes one of two duplicates.
        const auto it = std::find(lostLoadOrder.begin(), lostLoadOrder.end(), entry);
        if (it != lostLoadOrder.end()) lostLoadOrder.erase(it);
    }
    ContinueLoadOrder();
}

// Works from the front and stops at the first kind that still needs loading. That entry stays in
// front until its ad is ready; then the completion removes it and calls this method again. None
// and kinds already started are removed without a wait.
void AppLovinAdsProvider::ContinueLoadOrder() {
    while (!lostLoadOrder.empty()) {
        AdType kind = lostLoadOrder.front().adType;
        // WasLoadStarted has no mark for RewardedBanner and would answer false for it even after
        // the banner load had started.
        if (kind == AdType::RewardedBanner) kind = AdType::InterstitialBanner;
        if (kind == AdType::None || WasLoadStarted(kind)) {
            lostLoadOrder.erase(lostLoadOrder.begin());
            continue;
        }
        LoadAd(kind, [this] {
            if (!lostLoadOrder.empty()) lostLoadOrder.erase(lostLoadOrder.begin());
            ContinueLoadOrder();
        });
        return;
    }
}

bool AppLovinAdsProvider::IsAdsReady(AdType adType) {
    switch (adType) {
        case AdType::Interstitial:
            return isEnabled && sdkHooked && Sdk().IsInterstitialReady(InterstitialAdsKey());
        case AdType::Rewarded:
            return isEnabled && sdkHooked && Sdk().IsRewardedAdReady(RewardedAdsKey());
        case AdType::AppOpen:
            return isEnabled && sdkHooked && Sdk().IsAppOpenAdReady(AppOpenAdsKey());
        case AdType::InterstitialBanner:
        case AdType::RewardedBanner:
            // Set by the banner listener; the SDK is not asked.
            return wasBannerLoaded;
        default:
            engine::Debug::LogError(NotSupported(adType));
            return false;
    }
}

// One full-screen ad at a time: a request while another is pending is answered at once, so
// neither caller loses its callback.
void AppLovinAdsProvider::ShowInterstitial(std::function<void()> callback,
                                           const std::string& placement) {
    if (isInitialized && !onInterstitialAdsShownCallback && !onAppOpenAdsShownCallback &&
        !onRewardedAdsShownCallback && IsAdsReady(AdType::Interstitial)) {
        // A filled slot marks the ad as pending, so a missing callback is replaced by an empty
        // function; a null would let a second ad start. The slot is filled before the SDK call, so
        // an event that arrives during the call finds the callback.
        onInterstitialAdsShownCallback = callback ? std::move(callback) : [] {};
        Sdk().ShowInterstitial(InterstitialAdsKey(), placement);
        return;
    }
    if (callback) callback();
}

void AppLovinAdsProvider::ShowRewarded(std::function<void(bool)> callback,
                                       const std::string& placement) {
    if (isInitialized && !onInterstitialAdsShownCallback && !onAppOpenAdsShownCallback &&
        !onRewardedAdsShownCallback && IsAdsReady(AdType::Rewarded)) {
        // Starts from no reward, so onHidden reports success on the strength of this ad's own
        // reward.
        rewardedRewardReceived = false;
        onRewardedAdsShownCallback = callback ? std::move(callback) : [](bool) {};
        Sdk().ShowRewardedAd(RewardedAdsKey(), placement);
        return;
    }
    if (callback) callback(false);
}

// Keeps the same one-at-a-time rule as the other two show methods, with isOpenAdsActive as a
// further condition. The placement is ignored, as the SDK call used here is given none.
void AppLovinAdsProvider::ShowAppOpen(std::function<void()> callback, const std::string&) {
    if (isInitialized && isOpenAdsActive && !onInterstitialAdsShownCallback &&
        !onAppOpenAdsShownCallback && !onRewardedAdsShownCallback && IsAdsReady(AdType::AppOpen)) {
        onAppOpenAdsShownCallback = callback ? std::move(callback) : [] {};
        Sdk().ShowAppOpenAd(AppOpenAdsKey());
        return;
    }
    if (callback) callback();
}

// A banner that is not loaded is requested and the answer is false; AdsService then leaves the
// request pending, and the onLoaded handler calls this method again.
bool AppLovinAdsProvider::TryShowBanner(const std::string& placement) {
    if (!isInitialized) return false;
    if (!wasBannerLoaded) {
        Sdk().LoadBanner(BannerAdsKey());
        return false;
    }
    Sdk().SetBannerPlacement(BannerAdsKey(), placement);
    Sdk().ShowBanner(BannerAdsKey());
    // Tells the service that the banner is up, which also ends pending requests with the other
    // providers. The service may already be gone, and then AdsService gives null.
    if (IAdsService* service = AdsService()) service->StopShowBannerProcess(true);
    return true;
}

bool AppLovinAdsProvider::TryShowAd(AdType adType, std::function<void(bool)> callback,
                                    const std::string& placement) {
    // The return value says whether the kind is supported, not whether an ad came up.
    switch (adType) {
        case AdType::Interstitial:
            // An interstitial completion carries no result, so the adapter passes true when the
            // request ends. App-open below does the same.
            ShowInterstitial(
                [callback] {
                    if (callback) callback(true);
                },
                placement);
            return true;
        case AdType::AppOpen:
            ShowAppOpen(
                [callback] {
                    if (callback) callback(true);
                },
                placement);
            return true;
        case AdType::Rewarded:
            ShowRewarded(std::move(callback), placement);
            return true;
        case AdType::InterstitialBanner:
        case AdType::RewardedBanner:
            TryShowBanner({});
            if (callback) callback(true);
            return true;
        default:
            engine::Debug::LogError(NotSupported(adType));
            return false;
    }
}

// Banner kinds are always accepted, so a hide also cancels a banner still pending.
bool AppLovinAdsProvider::TryHideAd(AdType adType, std::function<void(bool)> callback) {
    if (!IsBannerKind(adType)) return false;
    // Cleared even when the SDK is not up yet, so a banner that loads later does not show itself.
    isBannerCall = false;
    if (sdkHooked && Sdk().IsInitialized()) Sdk().HideBanner(BannerAdsKey());
    if (callback) callback(true);
    return true;
}

// Queued rather than run here, so game code is called from Update and not inside an SDK listener,
// where it could ask for another ad while the SDK is still reporting this one.
void AppLovinAdsProvider::Defer(std::function<void()> completion) {
    onAdsShownCallback.push_back(std::move(completion));
}

void AppLovinAdsProvider::CompleteInterstitial() {
    engine::Debug::LogError("TEST AD: AddInterstitialCallbackToUpdateAndLoadAd");
    if (!onInterstitialAdsShownCallback) return;
    // The exchange empties the slot at once, so a new ad is accepted from here on, and a second
    // hidden or failed event for the same ad finds nothing to complete.
    Defer(std::exchange(onInterstitialAdsShownCallback, nullptr));
}

void AppLovinAdsProvider::CompleteAppOpen() {
    if (!onAppOpenAdsShownCallback) return;
    Defer(std::exchange(onAppOpenAdsShownCallback, nullptr));
}

void AppLovinAdsProvider::CompleteRewarded(bool success) {
    // The result came in by value, so clearing the flag here does not change what the callback
    // gets.
    rewardedRewardReceived = false;
    if (!onRewardedAdsShownCallback) return;
    Defer([callback = std::exchange(onRewardedAdsShownCallback, nullptr), success] {
        callback(success);
    });
}

void AppLovinAdsProvider::Update() {
    if (onAdsShownCallback.empty()) return;
    // The swap leaves the member empty while the batch runs. A completion queued meanwhile waits
    // for the next Update and cannot upset this loop.
    std::vector<std::function<void()>> batch;
    batch.swap(onAdsShownCallback);
    for (auto& completion : batch) completion();
}

// The provider lives as long as the process: a callback still pending here belongs to a game
// that is shutting down, and is dropped rather than run into half-destroyed objects.
void AppLovinAdsProvider::OnDestroy() {
    onAdsShownCallback.clear();
    onInterstitialAdsShownCallback = nullptr;
    onAppOpenAdsShownCallback = nullptr;
    onRewardedAdsShownCallback = nullptr;
}

// Joins the SDK's message, the network's message and the name of the error code into one text,
// which AdsService raises as onShowAdError. Without a live service the error is dropped.
void AppLovinAdsProvider::ReportDisplayError(AdType adType, const sdk::AdInfo& info,
                                             const sdk::ErrorInfo& error) {
    IAdsService* service = AdsService();
    if (!service) return;
    service->SendAboutAdError(adType, info.placement,
                              error.message + "     " + error.mediatedNetworkErrorMessage + "    " +
                                  std::string(sdk::ErrorCodeName(error.code)));
}

AdRevenueData AppLovinAdsProvider::GetAdRevenueData(AdRevenueData::AdTypeEnum adType,
                                                    const std::string& adUnitId,
                                                    const sdk::AdInfo& info) const {
    // The amount is taken from the SDK unchanged and labelled as US dollars, whichever network
    // paid.
    AdRevenueData data(info.revenue, "USD");
    data.AdType = adType;
    data.AdNetwork = "Applovin";
    data.Placement = info.placement;
    data.AdUnitId = adUnitId;
    data.NetworkName = info.networkName;
    data.AdUnitIdentifier = info.adUnitIdentifier;
    data.NetworkPlacement = info.networkPlacement;
    data.RevenuePrecision = info.revenuePrecision;
    return data;
}

void AppLovinAdsProvider::Serialize(engine::Archive& a) {
    // The values below are written out but not read back, so a load leaves the running state as it
    // is.
    if (a.Loading()) return;
    a("IsEnabled", isEnabled);
    a("IsInitialized", isInitialized);
    a("wasBannerLoaded", wasBannerLoaded);
    a("isBannerCall", isBannerCall);
    a("isAgeRestriction", isAgeRestriction);
    a("interstitialRetryAttempt", interstitialRetryAttempt);
    a("rewardedRetryAttempt", rewardedRetryAttempt);
    a("bannerRetryAttempt", bannerRetryAttempt);
    a("appOpenRetryAttempt", appOpenRetryAttempt);
}

}  // namespace morvask
