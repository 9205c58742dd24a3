/*
 * Registers the four ad components with the engine in one call; a further component has to be
 * added to this list.
 */
#include "kit/ads/KitAds.hpp"

#include "RegisterComponents.hpp"
#include "kit/ads/AdsService.hpp"
#include "kit/ads/AppLovinAdsProvider.hpp"
#include "kit/ads/FakeAdWindow.hpp"
#include "kit/ads/MorvaskAdsProvider.hpp"

namespace morvask {

void RegisterKitAdsComponents(engine::ComponentRegistry& registry) {
    RegisterByClassName<AdsService, AppLovinAdsProvider, MorvaskAdsProvider, FakeAdWindow>(
        registry);
}

}  // namespace morvask
