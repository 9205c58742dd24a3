/*
 * Turns a money amount into a table entry that pairs an index with an amount. Ad impressions and
 * purchases each search their own ascending table for the first amount that covers the value,
 * while subscriptions take no amount and get one fixed entry. The tables are constants shared by
 * the lookups and by the spans handed out, so those spans stay valid until static destruction.
 */
#include "kit/analytics/TenjinConversionValueData.hpp"

#include <array>

#include "EnumNames.hpp"
#include "engine/Debug.hpp"

namespace morvask {

namespace {

// The four add steps must fill exactly the 51 slots (30 + 10 + 10 + 1), since add has no bounds
// check. Slot i holds index i + 1.
std::array<TenjinConversationValue, 51> MakeAdImpression() {
    std::array<TenjinConversationValue, 51> table{};
    size_t n = 0;
    auto add = [&](int cents) {
        table[n] = {int(n) + 1, Decimal::FromUnits(cents, 2)};
        ++n;
    };
    for (int c = 1; c <= 30; ++c) add(c);       // 1 to 30: 0.01 to 0.30
    for (int c = 32; c <= 50; c += 2) add(c);   // 31 to 40: 0.32 to 0.50
    for (int c = 55; c <= 100; c += 5) add(c);  // 41 to 50: 0.55 to 1.00
    add(899);                                   // 51: 8.99
    return table;
}

const std::array<TenjinConversationValue, 51> kAdImpression = MakeAdImpression();
const std::array<TenjinConversationValue, 4> kIapRevenue = {{{52, Decimal::FromInt(10)},
                                                             {53, Decimal::FromInt(15)},
                                                             {54, Decimal::FromInt(20)},
                                                             {55, Decimal::FromInt(50)}}};
const std::array<TenjinConversationValue, 1> kSubscription = {{{63, Decimal::FromInt(0)}}};

// Rounds up: an ad value of 0.31 gives index 31 (0.32), and 1.01 jumps to index 51 (8.99). Zero or
// a negative value gives the first entry. Tables must be ascending and not empty, and the result
// refers into the table.
template <size_t N>
const TenjinConversationValue& FirstReaching(const std::array<TenjinConversationValue, N>& table,
                                             Decimal value) {
    for (const TenjinConversationValue& entry : table)
        if (entry.usdRange >= value) return entry;
    // More than the table covers is the most, not the least.
    return table.back();
}

}  // namespace

std::string_view TenjinConversionTypeName(TenjinConversionType type) {
    using T = TenjinConversionType;
    static constexpr EnumName<T> kNames[] = {
        {T::Low, "Low"}, {T::Medium, "Medium"}, {T::High, "High"}};
    return NameOf(kNames, type, "Low");
}

std::string TenjinConversationValue::ToString() const {
    return "{index " + std::to_string(conversionValueIndex) + ", usd " + usdRange.ToString() + "}";
}

std::span<const TenjinConversationValue> TenjinConversionValueData::adImpression() {
    return kAdImpression;
}
std::span<const TenjinConversationValue> TenjinConversionValueData::iapRevenue() {
    return kIapRevenue;
}
std::span<const TenjinConversationValue> TenjinConversionValueData::subscription() {
    return kSubscription;
}

TenjinConversationValue TenjinConversionValueData::GetAdImpressionByCurrencyValue(Decimal value) {
    engine::Debug::LogError("GetAdImpressionByCurrencyValue enter = " + value.ToString());
    const TenjinConversationValue& entry = FirstReaching(kAdImpression, value);
    engine::Debug::LogError("GetAdImpressionByCurrencyValue return = " + entry.ToString());
    return entry;
}

// A price of 10 gives index 52, 12 gives 53 and 60 gives 55.
TenjinConversationValue TenjinConversionValueData::GetIapRevenueByPrice(Decimal price) {
    return FirstReaching(kIapRevenue, price);
}

TenjinConversationValue TenjinConversionValueData::GetSubscription() {
    return kSubscription[0];
}

}  // namespace morvask
