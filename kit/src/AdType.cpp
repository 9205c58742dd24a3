/*
 * Converts ad kinds to their names and back over one table; parsing also takes the kind's number
 * written as text.
 */
#include "kit/AdType.hpp"

#include <charconv>

#include "EnumNames.hpp"

namespace morvask {

namespace {
constexpr EnumName<AdType> kNames[] = {
    {AdType::None, "None"},         {AdType::Interstitial, "Interstitial"},
    {AdType::Rewarded, "Rewarded"}, {AdType::InterstitialBanner, "InterstitialBanner"},
    {AdType::AppOpen, "AppOpen"},   {AdType::RewardedBanner, "RewardedBanner"}};
}  // namespace

std::string_view AdTypeName(AdType type) {
    return NameOf(kNames, type, "Unknown");
}

std::optional<AdType> ParseAdType(std::string_view text) {
    for (int i = 0; i <= int(AdType::RewardedBanner); ++i)
        if (AdTypeName(AdType(i)) == text) return AdType(i);
    // No name matched, so digits are tried. The whole text must be consumed: "3" gives AdType(3),
    // while "3x", "-1" and an empty text give nothing.
    int value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size() && value >= 0 &&
        value <= int(AdType::RewardedBanner))
        return AdType(value);
    return std::nullopt;
}

}  // namespace morvask
