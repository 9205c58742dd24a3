/*
 * Maps a provider type to a fixed name for messages; a value outside the listed cases gives
 * "Unknown".
 */
#include "kit/ads/AdsProviderType.hpp"

namespace morvask {

std::string_view AdsProviderTypeName(AdsProviderType type) {
    switch (type) {
        case AdsProviderType::None:
            return "None";
        case AdsProviderType::AppLovin:
            return "AppLovin";
        case AdsProviderType::Morvask:
            return "Morvask";
    }
    return "Unknown";
}

}  // namespace morvask
