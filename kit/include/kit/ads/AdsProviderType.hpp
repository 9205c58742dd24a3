#pragma once

#include <string_view>

namespace morvask {

enum class AdsProviderType : int {
    None = 0,
    AppLovin = 1,
    Morvask = 2,
};

// "None", "AppLovin", "Morvask"; "Unknown" outside the enumeration.
std::string_view AdsProviderTypeName(AdsProviderType type);

}  // namespace morvask
