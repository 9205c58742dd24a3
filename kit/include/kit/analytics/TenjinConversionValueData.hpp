#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kit/analytics/Decimal.hpp"

namespace morvask {

enum class TenjinConversionType : std::uint8_t { Low = 0, Medium = 1, High = 2 };
// "Low", "Medium", "High".
std::string_view TenjinConversionTypeName(TenjinConversionType type);

struct TenjinConversationValue {
    int conversionValueIndex = 0;
    Decimal usdRange;  // upper bound in US dollars

    // "{index 31, usd 0.32}".
    std::string ToString() const;
};

// The fixed conversion-value tables.
struct TenjinConversionValueData {
    static std::span<const TenjinConversationValue> adImpression();  // indexes 1 to 51
    static std::span<const TenjinConversationValue> iapRevenue();    // indexes 52 to 55
    static std::span<const TenjinConversationValue> subscription();  // index 63

    // The first entry whose range reaches `value`; above the top of the table, the last entry.
    // Writes its diagnostic lines at error level.
    static TenjinConversationValue GetAdImpressionByCurrencyValue(Decimal value);
    // The same over the purchase table, without log lines.
    static TenjinConversationValue GetIapRevenueByPrice(Decimal price);
    static TenjinConversationValue GetSubscription();
};

}  // namespace morvask
