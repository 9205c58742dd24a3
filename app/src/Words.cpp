/*
 * Splits a line into words at spaces and tabs, and reads numbers strictly: a text is a number only
 * if all of it parses and the value lies within the given bounds.
 */
#include "app/Words.hpp"

#include <charconv>
#include <cmath>

#include "port/FloatChars.hpp"

namespace app {

namespace {
bool IsSeparator(char c) {
    return c == ' ' || c == '\t';
}
}  // namespace

Words::Words(std::string_view line) : line_(line) {
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    size_t i = 0;
    while (i < line_.size()) {
        while (i < line_.size() && IsSeparator(line_[i])) ++i;
        if (i == line_.size()) break;
        const size_t start = i;
        while (i < line_.size() && !IsSeparator(line_[i])) ++i;
        starts_.push_back(start);
        words_.push_back(line_.substr(start, i - start));
    }
    // Cuts trailing separators so that From returns none: " go  3 " has starts 1 and 5 and is cut
    // to 6 characters, and From(0) gives "go  3" with its inner spaces.
    if (!starts_.empty()) line_.resize(starts_.back() + words_.back().size());
}

std::string Words::From(size_t i) const {
    return i < starts_.size() ? line_.substr(starts_[i]) : std::string();
}

std::optional<long long> ParseWhole(std::string_view text, long long lo, long long hi) {
    long long v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<double> ParseReal(std::string_view text, double lo, double hi) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = port::FromChars(text.data(), end, v);
    // NaN would pass both range tests, since each comparison is false for it, so isfinite has to
    // refuse it.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) || v < lo || v > hi)
        return std::nullopt;
    return v;
}

}  // namespace app
