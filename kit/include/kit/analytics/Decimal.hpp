#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvask {

// A base-ten number: mantissa × 10^-scale, so that prices such as 4.99 stay exact where binary
// floating point would give 4.98999... Magnitudes up to about 9.2e18 and up to 18 decimal places;
// results beyond that saturate.
class Decimal {
  public:
    static constexpr int kMaxScale = 18;

    constexpr Decimal() = default;
    // mantissa × 10^-scale; scale is clamped to 0..18.
    static Decimal FromUnits(std::int64_t mantissa, int scale);
    static Decimal FromInt(std::int64_t value) { return FromUnits(value, 0); }
    // The nearest decimal of at most 15 significant digits; NaN and infinities give 0.
    static Decimal FromDouble(double value);
    // The nearest decimal of at most 7 significant digits; NaN and infinities give 0.
    static Decimal FromFloat(float value);
    // micros ÷ 1,000,000, exactly.
    static Decimal FromMicros(std::int64_t micros) { return FromUnits(micros, 6); }
    // "4.99", "-0.5", "12": digits with an optional sign and point; nothing for anything else.
    static std::optional<Decimal> Parse(std::string_view text);

    double ToDouble() const;
    // Rounded once, from the exact decimal, to the nearest float.
    float ToFloat() const;
    // Towards zero.
    std::int64_t Truncate() const;
    // Without exponent or trailing zeros, with "." whatever the locale: "0.1234567", "-2", "0".
    std::string ToString() const;

    std::int64_t Mantissa() const { return mantissa_; }
    int Scale() const { return scale_; }

    friend Decimal operator*(Decimal a, Decimal b);
    friend Decimal operator+(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a);
    friend std::strong_ordering operator<=>(Decimal a, Decimal b);
    friend bool operator==(Decimal a, Decimal b) { return (a <=> b) == 0; }

  private:
    friend struct DecimalAccess;
    std::int64_t mantissa_ = 0;
    int scale_ = 0;
};

}  // namespace morvask
