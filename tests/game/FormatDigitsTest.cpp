/*
 * Checks the short form of large numbers, with values on both sides of the points where the suffix
 * changes.
 */
#include <gtest/gtest.h>

#include "foundation/FormatDigits.hpp"

using game::FormatDigits;

TEST(FormatDigitsTest, ShortFormTable) {
    struct Case {
        FormatDigits::BigInt value;
        const char* expected;
    };
    const FormatDigits::BigInt e = 1;
    // A suffix begins just above its power, so 1000 stays whole and 1001 becomes "1K". One decimal
    // is kept by cutting, not rounding: 1999 gives "1.9K". A zero decimal is dropped, and negative
    // numbers are written in full.
    const Case cases[] = {
        {999, "999"},
        {1000, "1000"},
        {1001, "1K"},
        {1250, "1.2K"},
        {1999, "1.9K"},
        {1000000, "1000K"},
        {15300000, "15.3M"},
        {1000000000, "1000M"},
        {2000000000, "2B"},
        {0, "0"},
        {-5, "-5"},
        {-2000000000, "-2000000000"},
        {INT64_MAX, "9.2KV"},
        {INT64_MIN, "-9223372036854775808"},
        {FormatDigits::Pow10(18), "1000KD"},
        {FormatDigits::Pow10(18) + 1, "1KV"},
        {FormatDigits::Pow10(21) * 7 + FormatDigits::Pow10(20) * 5, "7.5SK"},
        {FormatDigits::Pow10(24) * 3, "3SS"},
        {FormatDigits::Pow10(27) * 12, "12ST"},
        {FormatDigits::Pow10(30) * 4 + FormatDigits::Pow10(29), "4.1SY"},
        {FormatDigits::Pow10(33) * 100 * e, "100YY"},
        {FormatDigits::Pow10(33), "1000SY"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDigits::Format(c.value), c.expected) << FormatDigits::ToString(c.value);
}

// Plain integers must give the same text as the wide type in the table.
TEST(FormatDigitsTest, SixtyFourBitOverloadMatches) {
    EXPECT_EQ(FormatDigits::Format(int64_t(1250)), "1.2K");
    EXPECT_EQ(FormatDigits::Format(15300000), "15.3M");
}
