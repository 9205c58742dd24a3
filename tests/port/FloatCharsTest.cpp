/*
 * Holds the portable conversions between floating-point numbers and text to the behaviour of the
 * standard to_chars and from_chars. Both the port functions and their fallback versions are run,
 * since a build may depend on either. Tables spell out expected texts, error codes and how far a
 * parse reads; where the library offers floating-point to_chars, random bit patterns and powers of
 * two compare the fallback with it character by character. Small helpers turn each conversion into
 * a string and fail on an error code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "port/BitCast.hpp"
#include "port/FloatChars.hpp"

namespace {

// The converter writes no terminating zero, so the string ends at r.ptr. 64 characters are ample
// for the plain shortest form: -2.2250738585072014e-308 takes 24.
template <class F>
std::string Text(F value) {
    char buf[64];
    const auto r = port::ToChars(buf, buf + sizeof buf, value);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

template <class F>
std::string FallbackText(F value) {
    char buf[64];
    const auto r = port::fallback::ToChars(buf, buf + sizeof buf, value);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

// The shortest text in one format; a fixed text can be hundreds of digits long.
template <class F>
std::string FormatText(F value, std::chars_format format, bool fallback = false) {
    // In fixed form the largest double has 309 digits, and 5e-324 takes 326 characters, "0." and
    // 324 decimals.
    char buf[400];
    const auto r = fallback ? port::fallback::ToChars(buf, buf + sizeof buf, value, format)
                            : port::ToChars(buf, buf + sizeof buf, value, format);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

// The texts the desktop library writes; every build must write the same.
TEST(FloatChars, ShortestTextMatchesTheDesktopLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    // The plain form takes the shorter of fixed and scientific, and fixed wins a tie. 0.001 and
    // 1e-03 both have five characters, so fixed stays; 0.0001 has six against five for 1e-04, so
    // scientific is used. 1e15 takes five characters against sixteen.
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {0.1, "0.1"},
        {0.3, "0.3"},
        {1e16, "1e+16"},
        {1.2345678901234568e17, "123456789012345680"},
        {12345678901234567890.0, "12345678901234567168"},  // fixed spells the exact digits
        {1e22, "1e+22"},
        {1e23, "1e+23"},
        {123456.0, "123456"},
        {0.0001, "1e-04"},  // shorter than 0.0001
        {0.001, "0.001"},
        {1e-5, "1e-05"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {-0.0, "-0"},
        {0.0, "0"},
        {100.0, "100"},
        {1e15, "1e+15"},
        {-2.5, "-2.5"},
        {9007199254740993.0, "9007199254740992"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; the literal itself is already
    // 9007199254740992.
    for (const auto& c : doubles) EXPECT_EQ(Text(c.value), c.text) << c.text;

    // Floats need their own shortest digits: 0.33333334 is enough to read back the same float,
    // while widening to double first would print digits that the float does not need.
    const struct {
        float value;
        const char* text;
    } floats[] = {
        {0.3f, "0.3"},
        {1e10f, "1e+10"},
        {16777216.f, "16777216"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
        {1.17549435e-38f, "1.1754944e-38"},
        {123456.7f, "123456.7"},
        {1.0f / 3.0f, "0.33333334"},
        {-0.0f, "-0"},
        {257.0f, "257"},
    };
    for (const auto& c : floats) EXPECT_EQ(Text(c.value), c.text) << c.text;
}

// Random bit patterns over every exponent, through the fallback and the library, which must
// agree to the character (and the text must read back as the value).
TEST(FloatChars, FallbackAgreesWithTheLibraryOnRandomValues) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // The fixed seed makes a failure repeatable. Raw bits instead of a numeric range spread the
    // values over all exponents and can also produce subnormals, infinities and NaN.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const double d = port::BitCast<double>(rng());
        const float f = port::BitCast<float>(uint32_t(rng()));
        char buf[64];
        const std::string want_d(buf, std::to_chars(buf, buf + sizeof buf, d).ptr);
        ASSERT_EQ(FallbackText(d), want_d) << std::hexfloat << d;
        const std::string want_f(buf, std::to_chars(buf, buf + sizeof buf, f).ptr);
        ASSERT_EQ(FallbackText(f), want_f) << std::hexfloat << f;
        // NaN never equals itself, so the read-back check is limited to finite values.
        if (std::isfinite(d)) {
            ASSERT_EQ(std::strtod(want_d.c_str(), nullptr), d);
        }
        for (const auto format : {std::chars_format::fixed, std::chars_format::scientific}) {
            char wide[400];
            ASSERT_EQ(FormatText(f, format, true),
                      std::string(wide, std::to_chars(wide, wide + sizeof wide, f, format).ptr))
                << std::hexfloat << f;
            // Scientific is compared for every double. Fixed leaves out magnitudes of 1e300 and
            // more, infinities, and NaN, for which the comparison is false.
            if (format == std::chars_format::scientific || std::fabs(d) < 1e300) {
                ASSERT_EQ(FormatText(d, format, true),
                          std::string(wide, std::to_chars(wide, wide + sizeof wide, d, format).ptr))
                    << std::hexfloat << d;
            }
        }
    }
    // Powers of two, where the rounding interval is lopsided, at every exponent.
    for (int e = -1074; e <= 1023; ++e) {
        const double d = std::ldexp(1.0, e);
        char buf[64];
        ASSERT_EQ(FallbackText(d), std::string(buf, std::to_chars(buf, buf + sizeof buf, d).ptr));
    }
    // The same limits for float: 2^-149 is its smallest subnormal and 2^127 its largest power of
    // two.
    for (int e = -149; e <= 127; ++e) {
        const float f = std::ldexp(1.0f, e);
        char buf[64];
        ASSERT_EQ(FallbackText(f), std::string(buf, std::to_chars(buf, buf + sizeof buf, f).ptr));
    }
#else
    GTEST_SKIP() << "this library has no floating-point to_chars to compare with";
#endif
}

// One format, still the shortest digits: a fixed text never turns scientific, nor the other way.
TEST(FloatChars, ShortestTextInOneFormat) {
    // A named format overrides the choice by length: 0.0001 stays fixed although 1e-04 is shorter,
    // and 1e16 is spelled with all 17 digits. 1e23 has no exact double, so fixed writes the
    // integer actually stored instead of a 1 followed by zeros.
    const struct {
        double value;
        std::chars_format format;
        const char* text;
    } cases[] = {
        {0.0001, std::chars_format::fixed, "0.0001"},
        {1e16, std::chars_format::fixed, "10000000000000000"},
        {1e23, std::chars_format::fixed, "99999999999999991611392"},  // the exact digits
        {-2.5, std::chars_format::fixed, "-2.5"},
        {-0.0, std::chars_format::fixed, "-0"},
        {0.0, std::chars_format::scientific, "0e+00"},
        {123456.0, std::chars_format::scientific, "1.23456e+05"},
        {0.001, std::chars_format::scientific, "1e-03"},
        {0.001, std::chars_format::general, "0.001"},
        {std::numeric_limits<double>::infinity(), std::chars_format::fixed, "inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatText(c.value, c.format), c.text) << c.text;
        EXPECT_EQ(FormatText(c.value, c.format, true), c.text) << c.text;
    }
    // The percentages the equipment shows: a float's shortest digits, not its exact value.
    EXPECT_EQ(FormatText(0.1f, std::chars_format::fixed), "0.1");
    EXPECT_EQ(FormatText(12.5f, std::chars_format::fixed), "12.5");
    EXPECT_EQ(FormatText(1e10f, std::chars_format::fixed), "10000000000");
}

TEST(FloatChars, PrecisionFormatsAreThePrintfOnes) {
    // Precision counts the digits after the point, so scientific with 14 gives fifteen significant
    // digits and hides the binary tail of 0.1.
    const struct {
        double value;
        std::chars_format format;
        int precision;
        const char* text;
    } cases[] = {
        {0.1, std::chars_format::scientific, 14, "1.00000000000000e-01"},
        {123.456, std::chars_format::scientific, 5, "1.23456e+02"},
        {2.5, std::chars_format::scientific, 0, "2e+00"},  // ties to even, as printf
        {-1e-300, std::chars_format::scientific, 2, "-1.00e-300"},
        {2.675, std::chars_format::fixed, 2, "2.67"},  // the binary value is below 2.675
        {std::numeric_limits<double>::infinity(), std::chars_format::scientific, 3, "inf"},
    };
    for (const auto& c : cases) {
        char buf[64];
        const auto r = port::ToChars(buf, buf + sizeof buf, c.value, c.format, c.precision);
        EXPECT_EQ(std::string(buf, r.ptr), c.text);
        const auto f =
            port::fallback::ToChars(buf, buf + sizeof buf, c.value, c.format, c.precision);
        EXPECT_EQ(std::string(buf, f.ptr), c.text);
    }
    // A float's digits are its exact value's.
    char buf[64];
    // 0.3f is about 0.3000000119, so eight digits after the point end in 12. Padding the shortest
    // text, 0.3, with zeros would be wrong here.
    const auto r = port::ToChars(buf, buf + sizeof buf, 0.3f, std::chars_format::scientific, 8);
    EXPECT_EQ(std::string(buf, r.ptr), "3.00000012e-01");
}

TEST(FloatChars, TooSmallABufferIsRefused) {
    char buf[4];
    // 0.125 needs five characters and the buffer has four. 0.25 fills it exactly and is accepted,
    // because no terminating zero is written.
    EXPECT_EQ(port::ToChars(buf, buf + sizeof buf, 0.125).ec, std::errc::value_too_large);
    EXPECT_EQ(port::fallback::ToChars(buf, buf + sizeof buf, 0.125).ec, std::errc::value_too_large);
    EXPECT_EQ(port::fallback::ToChars(buf, buf + sizeof buf, 0.25).ec, std::errc());
}

// What from_chars reads of each text: the error, how far it read, and the value (or the value
// left alone, -7, on an error).
TEST(FloatChars, ParsingMatchesTheDesktopLibrary) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
    const std::errc ok{}, bad = std::errc::invalid_argument, range = std::errc::result_out_of_range;
    // The read length is shared by double and float, since how much text matches does not depend
    // on the range: 1e-320 is read to its sixth character even where a float cannot hold it.
    const struct {
        // The longest valid prefix is read. An exponent without digits is left out, so "1e+x"
        // reads one character; "0x10" stops after the 0, "infin" after inf, and "nan(" before the
        // unclosed bracket. A leading plus or blank is refused outright.
        const char* text;
        std::errc ec;
        int read;
        // The close pairs sit on rounding limits. 2.4703282292062327e-324 is just under half the
        // smallest subnormal and rounds to zero, which counts as out of range; with a last digit
        // of 8 it rounds up to that subnormal.
        double value;
        // A float has narrower limits: 3.5e38 lies above its largest value, while 1e-45 still
        // rounds to its smallest subnormal, about 1.4e-45.
        std::errc ecFloat;  // where a float differs
        float valueFloat;
    } cases[] = {
        {"1e-320", ok, 6, 9.9998886718268301e-321, range, -7},  // a double's subnormal
        {"1e-400", range, 6, -7, range, -7},
        {"1e400", range, 5, -7, range, -7},
        {"-0", ok, 2, -0.0, ok, -0.0f},
        {"inf", ok, 3, inf, ok, float(inf)},
        {"-INFINITY", ok, 9, -inf, ok, -float(inf)},
        {"infin", ok, 3, inf, ok, float(inf)},
        {"nan", ok, 3, nan, ok, float(nan)},
        {"-nan", ok, 4, -nan, ok, -float(nan)},
        {"nan(12ab)", ok, 9, nan, ok, float(nan)},
        {"nan(", ok, 3, nan, ok, float(nan)},
        {"+1", bad, 0, -7, bad, -7},
        {" 1", bad, 0, -7, bad, -7},
        {"1e", ok, 1, 1, ok, 1},
        {"1e+x", ok, 1, 1, ok, 1},
        {".5", ok, 2, 0.5, ok, 0.5f},
        {"5.", ok, 2, 5, ok, 5},
        {".", bad, 0, -7, bad, -7},
        {"-.e1", bad, 0, -7, bad, -7},
        {"0x10", ok, 1, 0, ok, 0},
        {"1.5e3x", ok, 5, 1500, ok, 1500},
        {"", bad, 0, -7, bad, -7},
        {"-", bad, 0, -7, bad, -7},
        {"3.5e38", ok, 6, 3.5e38, range, -7},
        {"1e-45", ok, 5, 1e-45, ok, 1.40129846e-45f},
        {"1E5", ok, 3, 100000, ok, 100000},
        {"00012", ok, 5, 12, ok, 12},
        {"1.7976931348623159e308", range, 22, -7, range, -7},
        {"2.4703282292062327e-324", range, 23, -7, range, -7},  // rounds to zero
        {"2.4703282292062328e-324", ok, 23, 4.9406564584124654e-324, range, -7},
        {"0.30000000000000000000000000000000000000001", ok, 43, 0.3, ok, 0.3f},
    };
    // Plain equality would accept 0 for -0 and reject NaN against NaN, so the sign bit is compared
    // in both cases and NaN is matched by kind.
    auto same = [](double a, double b) {
        return std::isnan(a) ? std::isnan(b) && std::signbit(a) == std::signbit(b)
                             : a == b && std::signbit(a) == std::signbit(b);
    };
    for (const auto& c : cases) {
        const char* end = c.text + std::strlen(c.text);
        double d = -7;
        auto r = port::FromChars(c.text, end, d);
        EXPECT_EQ(r.ec, c.ec) << c.text;
        EXPECT_EQ(r.ptr - c.text, c.read) << c.text;
        EXPECT_TRUE(same(d, c.value)) << c.text << " read " << d;
        float f = -7;
        auto rf = port::FromChars(c.text, end, f);
        EXPECT_EQ(rf.ec, c.ecFloat) << c.text;
        EXPECT_EQ(rf.ptr - c.text, c.read) << c.text;
        EXPECT_TRUE(same(f, c.valueFloat)) << c.text << " read " << f;
        // The fallback parses alike where the library is used.
        double fd = -7;
        r = port::fallback::FromChars(c.text, end, fd);
        EXPECT_EQ(r.ec, c.ec) << c.text;
        EXPECT_TRUE(same(fd, c.value)) << c.text;
    }
    // Only the given span is read.
    const char* text = "12345";
    double d = 0;
    EXPECT_EQ(port::FromChars(text, text + 2, d).ptr, text + 2);
    EXPECT_EQ(d, 12);
}

}  // namespace
