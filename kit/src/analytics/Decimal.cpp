/*
 * Implements a base-ten number held as a 64-bit mantissa and a count of decimal places, so that
 * its value is the mantissa divided by ten to the scale. Parsing, conversion from binary and
 * arithmetic all compute in a 128-bit integer and hand the result to Normalize, which rounds,
 * saturates and strips it to one canonical form. Floats and doubles enter as digits printed in
 * scientific form and leave through ToString, so both directions work on decimal text. Comparison
 * aligns the two scales itself and needs no rounding.
 */
#include "kit/analytics/Decimal.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "port/FloatChars.hpp"

namespace morvask {

__extension__ typedef __int128 Wide;

struct DecimalAccess {
    static Decimal Raw(std::int64_t mantissa, int scale) {
        Decimal d;
        d.mantissa_ = mantissa;
        d.scale_ = scale;
        return d;
    }
};

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// An n of zero or less gives 1. Ten to the 38th is the largest power the wide type holds, so n
// must stay within that.
Wide Pow10(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Brings a wide mantissa into range: drops decimal places (rounding half away from zero) while it
// does not fit or the scale is too large; saturates when no places are left.
Decimal Normalize(Wide mantissa, int scale) {
    // A negative scale stands for whole powers of ten: mantissa 12 with scale -2 becomes 1200 with
    // scale 0. Leaving the loop once the mantissa is outside the 64-bit range keeps the wide
    // product from overflowing; the clamp below then saturates it.
    while (scale < 0) {
        if (mantissa > Wide(kMax) || mantissa < Wide(kMin)) break;
        mantissa *= 10;
        ++scale;
    }
    while (scale > 0 &&
           (scale > Decimal::kMaxScale || mantissa > Wide(kMax) || mantissa < Wide(kMin))) {
        const Wide q = mantissa / 10, r = mantissa % 10;
        // The remainder carries the mantissa's sign, hence the two tests: 25 gives q 2 and r 5 and
        // becomes 3, while -25 gives q -2 and r -5 and becomes -3.
        mantissa = q + (r >= 5 ? 1 : r <= -5 ? -1 : 0);
        --scale;
    }
    if (scale < 0) scale = 0;
    if (mantissa > Wide(kMax)) mantissa = kMax;
    if (mantissa < Wide(kMin)) mantissa = kMin;
    // Trailing zeros carry nothing: 4.990 and 4.99 are one value with one text.
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    return DecimalAccess::Raw(std::int64_t(mantissa), scale);
}

// Digits of a value printed in scientific form ("1.234567e-01").
Decimal FromScientific(const char* text) {
    Wide mantissa = 0;
    int scale = 0;
    bool negative = false, afterPoint = false;
    const char* p = text;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        // Nothing is validated here: the text must come from the number printer, since any other
        // character would be added in as if it were a digit.
        mantissa = mantissa * 10 + (*p - '0');
        if (afterPoint) ++scale;
    }
    int exponent = 0;
    if (*p == 'e') exponent = std::atoi(p + 1);
    // The exponent shifts the point: "1.234567e-01" yields mantissa 1234567 and scale 6, and 6 -
    // (-1) = 7 places make it 0.1234567.
    return Normalize(negative ? -mantissa : mantissa, scale - exponent);
}

Decimal FromBinary(double value, int significantDigits) {
    // Infinities and NaN have no digits to read, so they become a default Decimal.
    if (!std::isfinite(value)) return {};
    char buf[64];
    // Scientific form prints one digit before the point, so the precision is one less than the
    // significant digits. One byte of the buffer is held back for the terminator that
    // FromScientific relies on.
    const auto result = port::ToChars(buf, buf + sizeof buf - 1, value,
                                      std::chars_format::scientific, significantDigits - 1);
    *result.ptr = '\0';
    return FromScientific(buf);
}

}  // namespace

Decimal Decimal::FromUnits(std::int64_t mantissa, int scale) {
    return Normalize(Wide(mantissa), scale);
}

// Fifteen significant digits hide the binary noise of a double: 0.30000000000000004 prints as
// 3.00000000000000e-01 and becomes 0.3.
Decimal Decimal::FromDouble(double value) {
    return FromBinary(value, 15);
}

// Prints the float itself with seven significant digits. Widened to double and printed with
// fifteen, 4.99f would show its binary error as 4.98999977111816; here it becomes 4.99.
Decimal Decimal::FromFloat(float value) {
    if (!std::isfinite(value)) return {};
    char buf[64];
    const auto result =
        port::ToChars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 6);
    *result.ptr = '\0';
    return FromScientific(buf);
}

// Takes an optional sign, then digits with at most one point, so "5." and ".5" both pass. Empty
// text, a lone sign, spaces, an exponent or a second point give nullopt. Leading zeros count
// towards the digit limit.
std::optional<Decimal> Decimal::Parse(std::string_view text) {
    Wide mantissa = 0;
    int scale = 0, digits = 0;
    bool negative = false, afterPoint = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        // 36 digits still fit the wide mantissa.
        if (c < '0' || c > '9' || ++digits > 36) return std::nullopt;
        mantissa = mantissa * 10 + (c - '0');
        if (afterPoint) ++scale;
    }
    if (digits == 0) return std::nullopt;
    return Normalize(negative ? -mantissa : mantissa, scale);
}

double Decimal::ToDouble() const {
    const std::string text = ToString();
    double value = 0;
    port::FromChars(text.data(), text.data() + text.size(), value);
    return value;
}

float Decimal::ToFloat() const {
    const std::string text = ToString();
    float value = 0;
    port::FromChars(text.data(), text.data() + text.size(), value);
    return value;
}

// Integer division drops the fraction towards zero: -2.75 is -275 / 100 and gives -2.
std::int64_t Decimal::Truncate() const {
    return std::int64_t(Wide(mantissa_) / Pow10(scale_));
}

std::string Decimal::ToString() const {
    const bool negative = mantissa_ < 0;
    // Unsigned, so the most negative mantissa prints too.
    std::uint64_t magnitude =
        negative ? std::uint64_t(0) - std::uint64_t(mantissa_) : std::uint64_t(mantissa_);
    std::string digits = std::to_string(magnitude);
    if (scale_ > 0) {
        // Pads so that at least one digit stands before the point: mantissa 5 with scale 3 grows
        // to "0005" and then becomes "0.005".
        if (int(digits.size()) <= scale_)
            digits.insert(0, std::string(size_t(scale_ - int(digits.size()) + 1), '0'));
        digits.insert(digits.size() - size_t(scale_), ".");
    }
    return negative ? "-" + digits : digits;
}

// Scales add as the mantissas multiply: 1.5 * 0.25 is 15 * 25 = 375 with scale 3, or 0.375. The
// product of two 64-bit mantissas fits the wide type.
Decimal operator*(Decimal a, Decimal b) {
    return Normalize(Wide(a.mantissa_) * Wide(b.mantissa_), a.scale_ + b.scale_);
}

Decimal operator-(Decimal a) {
    // Widening comes before the negation, since the most negative 64-bit mantissa has no positive
    // counterpart in its own type.
    return Normalize(-Wide(a.mantissa_), a.scale_);
}

Decimal operator+(Decimal a, Decimal b) {
    const int scale = std::max(a.scale_, b.scale_);
    // Both mantissas are raised to the larger scale before adding: 1.5 + 0.25 becomes 150 + 25 =
    // 175 with scale 2. The sum is exact until Normalize has to round it.
    return Normalize(
        Wide(a.mantissa_) * Pow10(scale - a.scale_) + Wide(b.mantissa_) * Pow10(scale - b.scale_),
        scale);
}

std::strong_ordering operator<=>(Decimal a, Decimal b) {
    const int scale = std::max(a.scale_, b.scale_);
    const Wide x = Wide(a.mantissa_) * Pow10(scale - a.scale_);
    const Wide y = Wide(b.mantissa_) * Pow10(scale - b.scale_);
    return x < y   ? std::strong_ordering::less
           : x > y ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
}

}  // namespace morvask
