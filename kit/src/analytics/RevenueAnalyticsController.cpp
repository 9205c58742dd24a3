/*
 * Forwards paid ad revenue from the ads service to the analytics provider named by ProviderType,
 * with a separate event name for each ad format. Initialize waits for the ads service and
 * Subscribe ties its four revenue streams to SendAdRevenue. DeInitialize drops both the wait and
 * the subscriptions, after which Initialize may be called again.
 */
#include "kit/analytics/RevenueAnalyticsController.hpp"

#include "AdsServiceLookup.hpp"
#include "engine/Engine.hpp"
#include "kit/ads/AdsService.hpp"

namespace morvask {

void RevenueAnalyticsController::Initialize(IAnalyticsService& service) {
    AnalyticsController::Initialize(service);
    waitForAds = WhenAdsService(engine(), [this](AdsService& ads) { Subscribe(ads); });
}

void RevenueAnalyticsController::Subscribe(AdsService& ads) {
    // Without this test, a second call would replace live subscriptions for no gain.
    if (isSubscribed) return;
    // The tokens are members: the handlers end with this controller at the latest.
    auto forward = [this](std::string RevenueAnalyticsController::*key) {
        // Holds a pointer to the member, not a copy of the text, so the event name is read when
        // the ad pays and follows later changes.
        return [this, key](const AdRevenueData& r) { SendAdRevenue(this->*key, r); };
    };
    revenueSubscriptions = {
        ads.SubscribeRevenueReceivedRewarded(
            forward(&RevenueAnalyticsController::revenuePaidRewardedKey)),
        ads.SubscribeRevenuePaidInterstitial(
            forward(&RevenueAnalyticsController::revenuePaidInterstitialKey)),
        ads.SubscribeRevenuePaidBanner(forward(&RevenueAnalyticsController::revenuePaidBannerKey)),
        ads.SubscribeRevenuePaidMrec(forward(&RevenueAnalyticsController::revenuePaidMrecKey)),
    };
    isSubscribed = true;
    isInitialized = true;
}

void RevenueAnalyticsController::DeInitialize() {
    // Ends the wait too, or an ads service appearing later would subscribe a stopped controller.
    waitForAds.Reset();
    revenueSubscriptions = {};
    isSubscribed = false;
    isInitialized = false;
}

bool RevenueAnalyticsController::SendAdRevenue(const std::string& eventName,
                                               const AdRevenueData& adRevenue) {
    IAnalyticsService* service = AnalyticsService();
    return service && service->SendAdRevenue(ProviderType(), eventName, adRevenue);
}

void RevenueAnalyticsController::Serialize(engine::Archive& a) {
    a("revenuePaidInterstitialKey", revenuePaidInterstitialKey);
    a("revenuePaidRewardedKey", revenuePaidRewardedKey);
    a("revenuePaidBannerKey", revenuePaidBannerKey);
    a("revenuePaidMrecKey", revenuePaidMrecKey);
    // Written on saving only. If loading restored the flag, Subscribe would return early and no
    // handler would ever be attached.
    if (!a.Loading()) {
        bool subscribed = isSubscribed;
        a("IsSubscribed", subscribed);
    }
}

}  // namespace morvask
