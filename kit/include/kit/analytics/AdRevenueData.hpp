#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kit/analytics/Decimal.hpp"

namespace morvask {

// Revenue of one ad impression, copied wherever it goes.
struct AdRevenueData {
    enum class AdTypeEnum {
        Native = 0,
        Banner = 1,
        Rewarded = 2,
        Interstitial = 3,
        Mrec = 4,
        Other = 5
    };

    Decimal AdRevenue;
    std::string Currency;
    AdTypeEnum AdType = AdTypeEnum::Other;
    std::string AdNetwork;
    std::string AdUnitId;
    std::string AdUnitName;
    std::string AdPlacementId;
    std::string Placement;
    std::string Precision;
    std::string RevenuePrecision;  // as the attribution provider reads it
    std::string NetworkName;
    std::string NetworkPlacement;
    std::string AdUnitIdentifier;
    std::optional<std::map<std::string, std::string>> Payload;

    AdRevenueData() = default;
    AdRevenueData(Decimal revenue, std::string currency)
        : AdRevenue(revenue), Currency(std::move(currency)) {}
    // micros ÷ 1,000,000.
    AdRevenueData(std::int64_t micros, std::string currency)
        : AdRevenueData(Decimal::FromMicros(micros), std::move(currency)) {}
    // At most 15 significant digits; NaN or an infinity gives 0.
    AdRevenueData(double revenue, std::string currency)
        : AdRevenueData(Decimal::FromDouble(revenue), std::move(currency)) {}

    static double GetFiniteDoubleOrDefault(double value, double fallback);
};

// "Native", "Banner", "Rewarded", "Interstitial", "Mrec", "Other".
std::string_view AdTypeEnumName(AdRevenueData::AdTypeEnum type);

}  // namespace morvask
