/*
 * Checks that moving a wall time by a number of seconds stays within the range ISO text can
 * express, or returns nothing.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/Clock.hpp"

namespace {

using namespace engine;

// Every move either lands on a time whose text reads back, or is refused; none overflows.
TEST(ClockRangeTest, MovesStayWhereTheTextReadsBack) {
    const WallTime mid = *ParseIso8601("2026-12-23T09:36:45Z");
    struct Case {
        WallTime from;
        long long seconds;
        const char* expected;  // null: refused
    };
    // Adding LLONG_MAX to mid's count would overflow, so such moves must be refused rather than
    // computed. The full span from earliest to latest is still a legal move, and a start outside
    // the range is refused even when the move leads back in.
    const Case cases[] = {
        {mid, 0, "2026-12-23T09:36:45Z"},
        {mid, 86400, "2026-12-24T09:36:45Z"},
        {mid, LLONG_MAX, nullptr},
        {mid, LLONG_MIN, nullptr},
        {kLatestWallTime, 0, "9999-12-31T23:59:59Z"},
        {kLatestWallTime, 1, nullptr},
        {kEarliestWallTime, 0, "0000-01-01T00:00:00Z"},
        {kEarliestWallTime, -1, nullptr},
        {kEarliestWallTime, (kLatestWallTime - kEarliestWallTime).count(), "9999-12-31T23:59:59Z"},
        {kLatestWallTime + std::chrono::seconds(1), -1, nullptr},  // already outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds));
        const auto to = MoveWithinIsoRange(c.from, c.seconds);
        ASSERT_EQ(bool(to), c.expected != nullptr);
        if (!to) continue;
        EXPECT_EQ(FormatIso8601(*to), c.expected);
        EXPECT_EQ(ParseIso8601(FormatIso8601(*to)), to);
    }
}

}  // namespace
