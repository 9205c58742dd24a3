/*
 * Filters non-finite numbers out of ad revenue values and gives each ad type its text.
 */
#include "kit/analytics/AdRevenueData.hpp"

#include <cmath>

#include "EnumNames.hpp"

namespace morvask {

// NaN and both infinities give the fallback; zero and negative numbers pass unchanged.
double AdRevenueData::GetFiniteDoubleOrDefault(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

std::string_view AdTypeEnumName(AdRevenueData::AdTypeEnum type) {
    using T = AdRevenueData::AdTypeEnum;
    static constexpr EnumName<T> kNames[] = {
        {T::Native, "Native"},     {T::Banner, "Banner"},
        {T::Rewarded, "Rewarded"}, {T::Interstitial, "Interstitial"},
        {T::Mrec, "Mrec"},         {T::Other, "Other"}};
    return NameOf(kNames, type, "Other");
}

}  // namespace morvask
