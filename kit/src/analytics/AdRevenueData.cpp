#include "kit/analytics/AdRevenueData.hpp"

#include <cmath>

namespace morvask {

double AdRevenueData::GetFiniteDoubleOrDefault(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

std::string_view AdTypeEnumName(AdRevenueData::AdTypeEnum type) {
    using T = AdRevenueData::AdTypeEnum;
    switch (type) {
        case T::Native:
            return "Native";
        case T::Banner:
            return "Banner";
        case T::Rewarded:
            return "Rewarded";
        case T::Interstitial:
            return "Interstitial";
        case T::Mrec:
            return "Mrec";
        case T::Other:
            return "Other";
    }
    return "Other";
}

}  // namespace morvask
