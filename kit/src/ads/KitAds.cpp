#include "kit/ads/KitAds.hpp"

#include "engine/Engine.hpp"
#include "kit/ads/AdsService.hpp"
#include "kit/ads/AppLovinAdsProvider.hpp"
#include "kit/ads/FakeAdWindow.hpp"
#include "kit/ads/MorvaskAdsProvider.hpp"

namespace morvask {

void RegisterKitAdsComponents(engine::ComponentRegistry& registry) {
    registry.Register<AdsService>("AdsService");
    registry.Register<AppLovinAdsProvider>("AppLovinAdsProvider");
    registry.Register<MorvaskAdsProvider>("MorvaskAdsProvider");
    registry.Register<FakeAdWindow>("FakeAdWindow");
}

}  // namespace morvask
