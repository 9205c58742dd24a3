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
    if (isSubscribed) return;
    _adsService = engine::Handle<AdsService>(&ads);
    // The handlers may outlive a controller that never woke (and so never deinitialises).
    engine::Handle<RevenueAnalyticsController> self(this);
    auto forward = [self](std::string RevenueAnalyticsController::*key) {
        return [self, key](const AdRevenueData& r) {
            if (self) self->SendAdRevenue(self.Get()->*key, r);
        };
    };
    handlerIds = {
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
    waitForAds.Reset();
    if (AdsService* ads = _adsService.Get(); ads && isSubscribed) {
        ads->UnsubscribeRevenueReceivedRewarded(handlerIds[0]);
        ads->UnsubscribeRevenuePaidInterstitial(handlerIds[1]);
        ads->UnsubscribeRevenuePaidBanner(handlerIds[2]);
        ads->UnsubscribeRevenuePaidMrec(handlerIds[3]);
    }
    _adsService.Reset();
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
    if (!a.Loading()) {
        bool subscribed = isSubscribed;
        a("IsSubscribed", subscribed);
    }
}

}  // namespace morvask
