/*
 * Shortens large integers to a whole part, at most one decimal digit and a suffix. Format picks
 * the unit, FormatTo cuts the digits, and ToString supplies the decimal text for 128-bit values.
 */
#include "foundation/FormatDigits.hpp"

#include <algorithm>

namespace game {

FormatDigits::BigInt FormatDigits::Pow10(int exponent) {
    BigInt v = 1;
    for (int i = 0; i < exponent; ++i) v *= 10;
    return v;
}

const FormatDigits::BigInt FormatDigits::Sextillion = FormatDigits::Pow10(21);
const FormatDigits::BigInt FormatDigits::NumMax1 = FormatDigits::Pow10(24);
const FormatDigits::BigInt FormatDigits::NumMax2 = FormatDigits::Pow10(27);
const FormatDigits::BigInt FormatDigits::NumMax3 = FormatDigits::Pow10(30);
const FormatDigits::BigInt FormatDigits::NumMax4 = FormatDigits::Pow10(33);

std::string FormatDigits::ToString(BigInt value) {
    if (value == 0) return "0";
    const bool negative = value < 0;
    // Digits of the magnitude, built from the negative side so the minimum value cannot overflow.
    std::string out;
    BigInt v = negative ? value : -value;
    while (v != 0) {
        // The remainder is zero or negative here, so subtracting it yields the digit: 42 is held
        // as -42, gives '2', then '4', and is reversed afterwards.
        out.push_back(char('0' - int(v % 10)));
        v /= 10;
    }
    if (negative) out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

// Cuts rather than rounds: 1999 in thousands gives "1.9K", and 1050 gives "1K" because the first
// cut digit is 0. The digit is read from the full text just after the whole part, which works only
// when digits is a power of ten.
std::string FormatDigits::FormatTo(BigInt value, BigInt digits, const std::string& name) {
    const std::string full = ToString(value);
    const std::string whole = ToString(value / digits);
    const int d = whole.size() < full.size() ? full[whole.size()] - '0' : 0;
    if (d == 0) return whole + name;
    return whole + "." + std::to_string(d) + name;
}

std::string FormatDigits::Format(BigInt value) {
    struct Row {
        BigInt threshold;
        const char* suffix;
    };
    static const Row rows[] = {
        {NumMax4, "YY"},    {NumMax3, "SY"},   {NumMax2, "ST"},   {NumMax1, "SS"},
        {Sextillion, "SK"}, {Pow10(18), "KV"}, {Pow10(15), "KD"}, {Pow10(12), "T"},
        {Pow10(9), "B"},    {Pow10(6), "M"},   {Pow10(3), "K"},
    };
    // Rows run from largest to smallest, so the first match is the biggest unit. The comparison is
    // strict: 1000 stays "1000" and 1001 becomes "1K". Negative amounts match no row and are
    // printed in full.
    for (const Row& r : rows)
        if (value > r.threshold) return FormatTo(value, r.threshold, r.suffix);
    return ToString(value);
}

}  // namespace game
