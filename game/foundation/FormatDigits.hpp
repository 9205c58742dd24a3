#pragma once

#include <cstdint>
#include <string>

namespace game {

// The short number format of every amount on screen: 1250 → "1.2K", 15,300,000 → "15.3M".
// 128-bit values hold the constants up to 10^33.
class FormatDigits {
  public:
    __extension__ typedef __int128 BigInt;

    static const BigInt Sextillion;  // 10^21
    static const BigInt NumMax1;     // 10^24
    static const BigInt NumMax2;     // 10^27
    static const BigInt NumMax3;     // 10^30
    static const BigInt NumMax4;     // 10^33

    static std::string Format(BigInt value);
    static std::string Format(int64_t value) { return Format(BigInt(value)); }
    static std::string Format(int value) { return Format(BigInt(value)); }
    // The whole part, then the first cut digit when it is not 0, then the suffix.
    static std::string FormatTo(BigInt value, BigInt digits, const std::string& name);

    static std::string ToString(BigInt value);
    static BigInt Pow10(int exponent);
};

}  // namespace game
