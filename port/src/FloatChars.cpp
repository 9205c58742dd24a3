#include "port/FloatChars.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// libstdc++ announces floating-point to_chars with this macro; libc++ 13 has neither the macro
// nor the functions.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define RR_STD_FLOAT_CHARS 1
#else
#define RR_STD_FLOAT_CHARS 0
#endif

namespace port {

namespace fallback {

namespace {

std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (std::size_t(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

// "inf", "-inf", "nan", "-nan"; empty for a finite value.
std::string NonFinite(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return {};
}

template <class F>
bool ReadsBack(const std::string& text, F value) {
    if constexpr (std::is_same_v<F, float>)
        return std::strtof(text.c_str(), nullptr) == value;
    else
        return std::strtod(text.c_str(), nullptr) == value;
}

// Digits d0 d1 ... with the decimal exponent of d0.
struct Decimal {
    std::string digits;
    int exponent = 0;
    std::string Scientific() const {
        std::string s = digits.substr(0, 1);
        if (digits.size() > 1) s += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return s + e;
    }
};

// One unit more or less in the last digit; the digit count may change.
Decimal Step(Decimal d, int delta) {
    std::string& s = d.digits;
    int i = int(s.size()) - 1;
    if (delta > 0) {
        while (i >= 0 && s[i] == '9') s[i--] = '0';
        if (i < 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        } else {
            ++s[i];
        }
    } else {
        while (i >= 0 && s[i] == '0') s[i--] = '9';
        if (i < 0) return {};  // below the smallest: never a candidate
        --s[i];
        if (s[0] == '0' && s.size() > 1) {
            s.erase(s.begin());
            s.push_back('9');
            --d.exponent;
        } else if (s[0] == '0') {
            return {};
        }
    }
    return d;
}

// The shortest digits that read back as `value` (positive, finite, not zero); among several of
// that length, the nearest. At each length printf's correctly rounded digits are the nearest;
// when they miss the value's rounding interval (lopsided at a power of two) the neighbour on the
// other side may still be in it.
template <class F>
Decimal Shortest(F value) {
    const int most = std::is_same_v<F, float> ? 9 : 17;
    for (int n = 1;; ++n) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", n - 1, double(value));
        Decimal d;
        const char* p = buf;
        for (; *p && *p != 'e'; ++p)
            if (*p != '.') d.digits += *p;
        d.exponent = std::atoi(p + 1);
        if (n == most || ReadsBack(d.Scientific(), value)) return d;
        for (int delta : {-1, 1}) {
            const Decimal other = Step(d, delta);
            if (!other.digits.empty() && ReadsBack(other.Scientific(), value)) return other;
        }
    }
}

// `format` general: fixed or scientific, whichever is shorter (fixed on a tie).
template <class F>
std::to_chars_result ShortestText(char* first, char* last, F value, std::chars_format format) {
    if (std::string special = NonFinite(double(value)); !special.empty())
        return Put(first, last, special);
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0)
        return Put(first, last, sign + (format == std::chars_format::scientific ? "0e+00" : "0"));
    Decimal d = Shortest(std::fabs(value));
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    const std::string scientific = d.Scientific();
    if (format == std::chars_format::scientific) return Put(first, last, sign + scientific);
    const int n = int(d.digits.size());
    const bool general = format != std::chars_format::fixed;
    std::string fixed;
    if (d.exponent >= n - 1) {
        // A whole number: the fixed form spells the value's exact digits, as %.0f does.
        if (general && std::size_t(d.exponent + 1) > scientific.size())
            return Put(first, last, sign + scientific);
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", double(std::fabs(value)));
        fixed = buf;
    } else if (d.exponent >= 0) {
        fixed = d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
    } else {
        fixed = "0." + std::string(-d.exponent - 1, '0') + d.digits;
    }
    return Put(first, last,
               sign + (!general || fixed.size() <= scientific.size() ? fixed : scientific));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool Matches(const char* p, const char* last, const char* word) {
    for (; *word; ++p, ++word) {
        if (p == last || (*p | 0x20) != *word) return false;
    }
    return true;
}

// The span from_chars would read, or null; `nonzero` tells whether a digit other than 0 came.
const char* Scan(const char* first, const char* last, bool& nonzero, bool& special) {
    const char* p = first;
    nonzero = special = false;
    if (p != last && *p == '-') ++p;
    if (Matches(p, last, "inf")) {
        special = true;
        return Matches(p, last, "infinity") ? p + 8 : p + 3;
    }
    if (Matches(p, last, "nan")) {
        special = true;
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last &&
                   (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_'))
                ++q;
            if (q != last && *q == ')') return q + 1;
        }
        return p;
    }
    int digits = 0;
    for (; p != last && IsDigit(*p); ++p, ++digits) nonzero |= *p != '0';
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && IsDigit(*p); ++p, ++digits) nonzero |= *p != '0';
    }
    if (digits == 0) return nullptr;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q)) ++q;
            p = q;
        }
    }
    return p;
}

template <class F>
std::from_chars_result Parse(const char* first, const char* last, F& value) {
    bool nonzero = false, special = false;
    const char* end = Scan(first, last, nonzero, special);
    if (!end) return {first, std::errc::invalid_argument};
    const std::string text(first, end);
    F parsed;
    if constexpr (std::is_same_v<F, float>)
        parsed = std::strtof(text.c_str(), nullptr);
    else
        parsed = std::strtod(text.c_str(), nullptr);
    // Some C libraries drop the sign of "-nan".
    if (std::isnan(parsed) && *first == '-') parsed = std::copysign(parsed, F(-1));
    // Too large, or so small it became zero; a subnormal result is a result.
    if (!special && (std::isinf(parsed) || (parsed == 0 && nonzero)))
        return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc()};
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, double value) {
    return ShortestText(first, last, value, std::chars_format::general);
}

std::to_chars_result ToChars(char* first, char* last, float value) {
    return ShortestText(first, last, value, std::chars_format::general);
}

std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
    return ShortestText(first, last, value, format);
}

std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
    return ShortestText(first, last, value, format);
}

std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                             int precision) {
    if (std::string special = NonFinite(value); !special.empty()) return Put(first, last, special);
    const char* spec = format == std::chars_format::fixed ? "%.*f" : "%.*e";
    const int size = std::snprintf(nullptr, 0, spec, precision, value);
    std::string text(std::size_t(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), spec, precision, value);
    text.pop_back();
    return Put(first, last, text);
}

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}

}  // namespace fallback

namespace {
// The library's functions where it has them, the fallback elsewhere; the branch not taken is
// never instantiated, so the library need not declare it.
template <class... Args>
std::to_chars_result To(Args... args) {
    if constexpr (RR_STD_FLOAT_CHARS)
        return std::to_chars(args...);
    else
        return fallback::ToChars(args...);  // a float's precision form widens it exactly
}
template <class F>
std::from_chars_result From(const char* first, const char* last, F& value) {
    if constexpr (RR_STD_FLOAT_CHARS)
        return std::from_chars(first, last, value);
    else
        return fallback::FromChars(first, last, value);
}
}  // namespace

std::to_chars_result ToChars(char* first, char* last, double value) {
    return To(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
    return To(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
    return To(first, last, value, format);
}
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
    return To(first, last, value, format);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                             int precision) {
    return To(first, last, value, format, precision);
}
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format,
                             int precision) {
    return To(first, last, value, format, precision);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return From(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return From(first, last, value);
}

}  // namespace port
