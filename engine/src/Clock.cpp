/*
 * Supplies wall time in whole seconds, converts it to and from one fixed UTC text form, and shifts
 * it without leaving the range that form is meant to cover.
 */
#include "engine/Clock.hpp"

#include <cstdio>

namespace engine {

WallTime SystemWallClock::Now() const {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

// Flooring to days keeps the time of day non-negative before 1970 too: one second before the epoch
// gives 1969-12-31T23:59:59Z.
std::string FormatIso8601(WallTime t) {
    const auto days = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::year_month_day ymd{days};
    const std::chrono::hh_mm_ss hms{t - days};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()));
    return buf;
}

// Accepts only the 20 characters FormatIso8601 writes for a four-digit year: no fractions, no
// offsets. 2024-02-29T12:00:00Z parses, while the same day in 2023 fails at ymd.ok().
std::optional<WallTime> ParseIso8601(std::string_view text) {
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    // Digits only, so signs and spaces that a library parser might let through are refused.
    auto num = [&](size_t pos, size_t len, int& out) {
        out = 0;
        for (size_t i = pos; i < pos + len; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) ||
        !num(17, 2, s))
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(unsigned(mo)),
                                          std::chrono::day(unsigned(d))};
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    // In seconds from the start: minutes and hours may count in a 32-bit long, which the
    // minutes since 1970 of a late year overflow.
    const std::chrono::seconds day = std::chrono::sys_days(ymd).time_since_epoch();
    return WallTime{day + std::chrono::seconds(h * 3600 + mi * 60 + s)};
}

// Gives nothing when the start or the result lies outside the range. The limits themselves are
// allowed.
std::optional<WallTime> MoveWithinIsoRange(WallTime t, long long seconds) {
    if (t < kEarliestWallTime || t > kLatestWallTime) return std::nullopt;
    // Both distances fit easily: the range spans about 3.2e11 seconds.
    const long long down = (kEarliestWallTime - t).count();
    const long long up = (kLatestWallTime - t).count();
    // The shift is compared before it is added, so a huge value is refused instead of overflowing
    // the sum.
    if (seconds < down || seconds > up) return std::nullopt;
    return t + std::chrono::seconds(seconds);
}

}  // namespace engine
