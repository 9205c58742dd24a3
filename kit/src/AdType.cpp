#include "kit/AdType.hpp"

#include <charconv>

namespace morvask {

std::string_view AdTypeName(AdType type) {
    switch (type) {
        case AdType::None:
            return "None";
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::Rewarded:
            return "Rewarded";
        case AdType::InterstitialBanner:
            return "InterstitialBanner";
        case AdType::AppOpen:
            return "AppOpen";
        case AdType::RewardedBanner:
            return "RewardedBanner";
    }
    return "Unknown";
}

std::optional<AdType> ParseAdType(std::string_view text) {
    for (int i = 0; i <= int(AdType::RewardedBanner); ++i)
        if (AdTypeName(AdType(i)) == text) return AdType(i);
    int value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size() && value >= 0 &&
        value <= int(AdType::RewardedBanner))
        return AdType(value);
    return std::nullopt;
}

}  // namespace morvask
