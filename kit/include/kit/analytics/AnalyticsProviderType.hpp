#pragma once

#include <string>

#include "engine/Archive.hpp"

namespace morvask {

// Flags: a request may name several providers.
enum class AnalyticsProviderType : int {
    None = 0,
    AppMetrica = 1,
    Facebook = 2,
    Firebase = 4,
    Tenjin = 8,
};

constexpr AnalyticsProviderType operator|(AnalyticsProviderType a, AnalyticsProviderType b) {
    return AnalyticsProviderType(int(a) | int(b));
}
constexpr AnalyticsProviderType operator&(AnalyticsProviderType a, AnalyticsProviderType b) {
    return AnalyticsProviderType(int(a) & int(b));
}

// "None", "Firebase", "AppMetrica, Firebase"; bits outside the flags give the number.
std::string ToString(AnalyticsProviderType type);

}  // namespace morvask

namespace engine {

// In data by name ("Firebase", "AppMetrica, Tenjin") or by number.
template <>
struct FieldCodec<morvask::AnalyticsProviderType> {
    static void Load(const Json& j, morvask::AnalyticsProviderType& v, const Archive& a,
                     const std::string& f);
    static Json Save(const morvask::AnalyticsProviderType& v, const Archive&) {
        return morvask::ToString(v);
    }
};

}  // namespace engine
