/*
 * Counts paid ads in PlayerPrefs and sends a Firebase event when the count reaches one of the
 * listed numbers. Initialize waits for the ads service, Attach subscribes to its interstitial,
 * rewarded and banner revenue, and each report ends in OnAdShowComplete.
 */
#include "kit/analytics/FirebaseShowAdCounterAnalyticsController.hpp"

#include <algorithm>

#include "AdsServiceLookup.hpp"
#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "engine/PlayerPrefs.hpp"
#include "kit/ads/AdsService.hpp"

namespace morvask {

void FirebaseShowAdCounterAnalyticsController::Initialize(IAnalyticsService& service) {
    AnalyticsController::Initialize(service);
    if (!FindAdsService(engine())) Diagnose("Not found AdsService on scene.");
    // An ads service made after this one is attached once it has initialised.
    waitForAds = WhenAdsService(engine(), [this](AdsService& ads) { Attach(ads); });
}

void FirebaseShowAdCounterAnalyticsController::Attach(AdsService& ads) {
    // A second set of subscriptions would count every ad twice.
    if (attached) return;
    // The tokens are members: the handlers end with this controller at the latest.
    auto count = [this](AdType type) {
        // The revenue data is ignored: one report is one ad, whatever it paid.
        return [this, type](const AdRevenueData&) { OnAdShowComplete(type); };
    };
    revenueSubscriptions = {
        ads.SubscribeRevenuePaidInterstitial(count(AdType::Interstitial)),
        ads.SubscribeRevenueReceivedRewarded(count(AdType::Rewarded)),
        ads.SubscribeRevenuePaidBanner(count(AdType::InterstitialBanner)),
    };
    attached = true;
    isInitialized = true;
}

void FirebaseShowAdCounterAnalyticsController::DeInitialize() {
    // Dropped together with the subscriptions, so that an ads service appearing later cannot
    // attach a stopped controller. Clearing the flags lets Initialize attach it again.
    waitForAds.Reset();
    revenueSubscriptions = {};
    attached = false;
    isInitialized = false;
}

void FirebaseShowAdCounterAnalyticsController::OnAdShowComplete(AdType type) {
    engine::PlayerPrefs& prefs = engine().prefs();
    // With 4 stored, this ad makes n 5; if _adCounts holds 5, the event is named _showAdCountEvent
    // followed by "5".
    const int n = prefs.GetInt(PLAYER_PREFS_KEY, 0) + 1;
    Diagnose("FirebaseShowAdCounterAnalyticsController Ad Show Count = " + std::to_string(n) +
             "; last ad is + " + std::string(AdTypeName(type)));
    if (std::find(_adCounts.begin(), _adCounts.end(), n) != _adCounts.end()) {
        const std::string eventName = _showAdCountEvent + std::to_string(n);
        if (IAnalyticsService* service = AnalyticsService())
            service->SendEvent(AnalyticsProviderType::Firebase, eventName);
        Diagnose("FirebaseShowAdCounterAnalyticsController send message = " + eventName);
    }
    // Stored whether or not an event went out, so a listed number passed while no analytics
    // service exists is not tried again.
    prefs.SetInt(PLAYER_PREFS_KEY, n);
}

void FirebaseShowAdCounterAnalyticsController::Diagnose(const std::string& line) const {
    if (_debug) engine::Debug::LogError(line);
}

void FirebaseShowAdCounterAnalyticsController::Serialize(engine::Archive& a) {
    a("_debug", _debug);
}

}  // namespace morvask
