/*
 * Turns ad display errors from the ads service into AppMetrica events. Initialize subscribes at
 * once or as soon as an ads service has initialised, each error then becomes one event sent
 * through the analytics service, and DeInitialize drops both tokens.
 */
#include "kit/analytics/AppMetricaAdErrorsAnalyticsController.hpp"

#include "AdsServiceLookup.hpp"
#include "engine/Engine.hpp"
#include "kit/ads/AdsService.hpp"

namespace morvask {

void AppMetricaAdErrorsAnalyticsController::Initialize(IAnalyticsService& service) {
    AnalyticsController::Initialize(service);
    // The callback may run inside this call, so isInitialized can already be true on return. If no
    // ads service exists yet, it stays unset until one initialises.
    waitForAds = WhenAdsService(engine(), [this](AdsService& ads) {
        // The token drops the handler with this controller or with the ads service's event.
        onShowAdError = ads.onShowAdError.Subscribe(
            [this](AdType type, const std::string& placement, const std::string& errorText) {
                SendMessageAdError(type, placement, errorText);
            });
        isInitialized = true;
    });
}

void AppMetricaAdErrorsAnalyticsController::DeInitialize() {
    waitForAds.Reset();
    onShowAdError.Reset();
    isInitialized = false;
}

void AppMetricaAdErrorsAnalyticsController::SendMessageAdError(AdType adType,
                                                               const std::string& placement,
                                                               const std::string& errorText) {
    // Tested for each error, so switching the flag takes effect without a new subscription.
    if (!_isActive) return;
    IAnalyticsService* service = AnalyticsService();
    if (!service) return;
    AnalyticsDictionary values;
    // The ad type is the key; placement "menu" and error "timeout" give the value "menu: timeout".
    values[std::string(AdTypeName(adType))] = placement + ": " + errorText;
    service->SendEvent(AnalyticsProviderType::AppMetrica, _errorMessageKey, values);
}

void AppMetricaAdErrorsAnalyticsController::Serialize(engine::Archive& a) {
    a("_isActive", _isActive);
}

}  // namespace morvask
