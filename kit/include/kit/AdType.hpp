#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvask {

// The kinds of ads throughout the kit.
enum class AdType : std::uint8_t {
    None = 0,
    Interstitial = 1,
    Rewarded = 2,
    InterstitialBanner = 3,  // the banner
    AppOpen = 4,
    RewardedBanner = 5,
};

// "None", "Interstitial", ...; "Unknown" outside the enumeration.
std::string_view AdTypeName(AdType type);
// By name or by its number's text; nothing for anything else.
std::optional<AdType> ParseAdType(std::string_view text);

// One entry of the AppLovin provider's start-up load order.
struct AdTypeOrder {
    bool isStartLoadImmediately = false;
    AdType adType = AdType::None;

    friend bool operator==(const AdTypeOrder&, const AdTypeOrder&) = default;
};

}  // namespace morvask
