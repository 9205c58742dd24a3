/*
 * Checks decimal arithmetic for money amounts against the errors that binary floating point would
 * bring in. Expected results are mostly exact texts or integers, so a wrong last digit fails
 * instead of hiding under a tolerance. Values enter through conversions from double, float,
 * micros, units with a scale, and text; they are then compared across scales and finally read from
 * the ad revenue record, which is built from micros or from a double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/analytics/AdRevenueData.hpp"
#include "kit/analytics/Decimal.hpp"

namespace {

using morvask::AdRevenueData;
using morvask::Decimal;

TEST(RevenueNumbers, PriceInMillionthsIsExactWhereBinaryArithmeticIsNot) {
    struct Case {
        double price;
        std::int64_t micros;
    };
    // In doubles 2.01 * 1e6 is 2009999.999..., which truncates to 2009999.
    ASSERT_EQ(std::int64_t(2.01 * 1000000.0), 2009999);
    ASSERT_EQ(std::int64_t(64.99 * 1000000.0), 64989999);
    for (const Case& c :
         {Case{4.99, 4990000}, Case{2.01, 2010000}, Case{64.99, 64990000}, Case{0.99, 990000},
          Case{19.99, 19990000}, Case{1.1, 1100000}, Case{0.0000015, 1}, Case{149.0, 149000000}}) {
        SCOPED_TRACE(c.price);
        // 0.0000015 becomes 1.5 after the multiplication and Truncate drops the half, so 1 is
        // expected where rounding to nearest would give 2.
        EXPECT_EQ((Decimal::FromDouble(c.price) * Decimal::FromInt(1000000)).Truncate(), c.micros);
    }
}

TEST(RevenueNumbers, SinglePrecisionRoundingOfARevenueFigure) {
    const Decimal revenue = Decimal::FromDouble(0.1234567);
    EXPECT_EQ(revenue.ToString(), "0.1234567");
    EXPECT_EQ(double(revenue.ToFloat()), double(0.1234567f));
    // Widened back to double, the nearest float differs from the nearest double, which proves that
    // ToFloat narrows.
    EXPECT_NE(double(revenue.ToFloat()), 0.1234567);
}

TEST(RevenueNumbers, ConversionsFromBinaryKeepTheirSignificantDigits) {
    struct Case {
        Decimal value;
        const char* text;
    };
    const Case cases[] = {
        {Decimal::FromDouble(0.1 + 0.2), "0.3"},  // 15 digits hide the binary tail
        {Decimal::FromFloat(0.305f), "0.305"},    // 7 digits
        {Decimal::FromFloat(1.0f / 3.0f), "0.3333333"},
        {Decimal::FromDouble(-2.5), "-2.5"},
        {Decimal::FromDouble(1e-7), "0.0000001"},
        {Decimal::FromDouble(123456789012.5), "123456789012.5"},
        {Decimal::FromMicros(4990000), "4.99"},
        {Decimal::FromMicros(-1), "-0.000001"},
        {Decimal::FromDouble(std::numeric_limits<double>::quiet_NaN()), "0"},
        {Decimal::FromDouble(-std::numeric_limits<double>::infinity()), "0"},
        {Decimal::FromFloat(std::numeric_limits<float>::infinity()), "0"},
        {Decimal::FromUnits(100, 2), "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.ToString(), c.text);
}

TEST(RevenueNumbers, ComparisonAcrossScales) {
    // 30 hundredths equal 3 tenths although the stored digits differ. In the next line, comparing
    // the bare digits 305 and 32 without aligning the scales would give the wrong order.
    EXPECT_EQ(Decimal::FromUnits(30, 2), *Decimal::Parse("0.3"));
    EXPECT_LT(*Decimal::Parse("0.305"), *Decimal::Parse("0.32"));
    EXPECT_GT(*Decimal::Parse("1.01"), Decimal::FromInt(1));
    EXPECT_LT(*Decimal::Parse("-0.01"), Decimal());
    EXPECT_EQ(*Decimal::Parse("+4.990"), Decimal::FromUnits(499, 2));
    for (const char* bad : {"", "-", ".", "1.2.3", "1e5", " 1", "abc"})
        EXPECT_FALSE(Decimal::Parse(bad).has_value()) << bad;
}

TEST(RevenueNumbers, AdRevenueRecordConstructors) {
    // The cast keeps the argument a 64-bit integer, so it is taken as micros: 25000 millionths are
    // 0.025.
    const AdRevenueData fromMicros(std::int64_t(25000), "USD");
    EXPECT_EQ(fromMicros.AdRevenue.ToString(), "0.025");
    EXPECT_EQ(fromMicros.AdType, AdRevenueData::AdTypeEnum::Other);
    EXPECT_FALSE(fromMicros.Payload.has_value());
    EXPECT_EQ(AdRevenueData(std::nan(""), "USD").AdRevenue, Decimal());
    EXPECT_EQ(AdRevenueData::GetFiniteDoubleOrDefault(INFINITY, 2.0), 2.0);
    EXPECT_EQ(AdRevenueData::GetFiniteDoubleOrDefault(0.5, 2.0), 0.5);
}

}  // namespace
