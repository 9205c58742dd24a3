/*
 * Remembers the service that initialised an ad provider and passes revenue on to the events that
 * have listeners. A service that is also an engine object is watched through a handle, so
 * AdsService answers null once that object is destroyed. Another kind of service has to outlive
 * its use here.
 */
#include "kit/ads/AdsProvider.hpp"

#include "engine/GameObject.hpp"
#include "kit/ads/IAdsService.hpp"

namespace morvask {

void AdsProvider::Initialize(IAdsService& service) {
    adsService = &service;
    const auto* object = dynamic_cast<const engine::Object*>(&service);
    // Tells a service that is no engine object from a destroyed one, as both leave the handle
    // empty.
    adsServiceIsObject = object != nullptr;
    adsServiceLife = engine::Handle<const engine::Object>(object);
}

IAdsService* AdsProvider::AdsService() const {
    return !adsServiceIsObject || adsServiceLife ? adsService : nullptr;
}

// Handlers get a copy: one may keep it past the raise.
void AdsProvider::SendRevenuePaidInterstitial(const AdRevenueData& data) {
    if (onAdRevenuePaidInterstitial.Count()) onAdRevenuePaidInterstitial.Raise(AdRevenueData(data));
}

void AdsProvider::SendRevenueReceivedRewarded(const AdRevenueData& data) {
    if (onAdRevenueReceivedRewarded.Count()) onAdRevenueReceivedRewarded.Raise(AdRevenueData(data));
}

void AdsProvider::SendRevenuePaidBanner(const AdRevenueData& data) {
    if (onAdRevenuePaidBanner.Count()) onAdRevenuePaidBanner.Raise(AdRevenueData(data));
}

void AdsProvider::SendRevenuePaidMrec(const AdRevenueData& data) {
    if (onAdRevenuePaidMrec.Count()) onAdRevenuePaidMrec.Raise(AdRevenueData(data));
}

}  // namespace morvask
