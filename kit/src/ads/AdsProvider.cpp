#include "kit/ads/AdsProvider.hpp"

#include "EnumNames.hpp"
#include "kit/ads/IAdsService.hpp"

namespace morvask {

std::string_view AdsProviderTypeName(AdsProviderType type) {
    static constexpr EnumName<AdsProviderType> kNames[] = {{AdsProviderType::None, "None"},
                                                           {AdsProviderType::AppLovin, "AppLovin"},
                                                           {AdsProviderType::Morvask, "Morvask"}};
    return NameOf(kNames, type, "Unknown");
}

void AdsProvider::Initialize(IAdsService& service) {
    adsService = InterfaceHandle<IAdsService>(service);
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
