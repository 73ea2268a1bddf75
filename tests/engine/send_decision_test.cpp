/*
 * Checks the functions that decide whether a send is due, from the seconds since the last send,
 * the configured interval, a waiting quick message and a change of lyric line. Time is passed in
 * as plain numbers, so the limits can be tested just below and at their exact values. They are 1 s
 * for a quick message, 1.5 s for a new lyric line and otherwise the interval, raised to 1.5 s if
 * it is shorter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/send_decision.h"

using namespace orvane;

TEST(SendDecision, IntervalQuickMessageAndLyricLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::optional<float> since;
        float interval;
        bool send_now;
        bool lyric;
        bool due;
    };
    // Reaching one limit is enough: at 1.2 s with both flags set the quick message is due, though
    // the lyric change alone would wait until 1.5 s. A missing `since` is due even with an endless
    // interval, and a negative one is not due whatever the flags.
    const std::vector<Case> cases = {
        {"never sent", std::nullopt, 10, false, false, true},
        {"never sent, endless interval", std::nullopt, inf, false, false, true},
        {"interval not yet", 1.99f, 2, false, false, false},
        {"interval reached", 2.0f, 2, false, false, true},
        {"interval 10 while nothing else happens", 9.9f, 10, false, false, false},
        {"interval 10 reached", 10.0f, 10, false, false, true},
        {"interval 0.5 floors to 1.5: not yet", 1.49f, 0.5f, false, false, false},
        {"interval 0.5 floors to 1.5", 1.5f, 0.5f, false, false, true},
        {"negative interval floors", 1.5f, -3, false, false, true},
        {"NaN interval counts as 1.5: not yet", 1.4f, nan, false, false, false},
        {"NaN interval counts as 1.5", 1.5f, nan, false, false, true},
        {"endless interval", 1e6f, inf, false, false, false},
        {"quick message 0.4 s after a send waits", 0.4f, 2, true, false, false},
        {"quick message just before 1 s", 0.99f, 10, true, false, false},
        {"quick message at 1 s", 1.0f, 10, true, false, true},
        {"quick message 3 s after a send with interval 10", 3.0f, 10, true, false, true},
        {"lyric line change before 1.5 s", 1.49f, 10, false, true, false},
        {"lyric line change at 1.5 s", 1.5f, 10, false, true, true},
        {"lyric line unchanged at 1.5 s", 1.5f, 10, false, false, false},
        {"quick message and lyric change at 1.2 s", 1.2f, 10, true, true, true},
        {"clock went back", -5.0f, 2, true, true, false},
    };
    for (const auto& c : cases) {
        const SendDecisionInputs in{c.since, c.interval, c.send_now, c.lyric};
        EXPECT_EQ(send_due(in), c.due) << c.name;
    }
}

TEST(SendDecision, EffectiveInterval) {
    EXPECT_EQ(effective_interval(0.5f), 1.5f);
    EXPECT_EQ(effective_interval(1.5f), 1.5f);
    EXPECT_EQ(effective_interval(2.25f), 2.25f);
    // NaN compares false with every number, so a plain "less than 1.5" test would let it through.
    EXPECT_EQ(effective_interval(std::nanf("")), 1.5f);
    EXPECT_EQ(effective_interval(-std::numeric_limits<float>::infinity()), 1.5f);
}

TEST(SendDecision, LyricLineChangeComparesPresenceAndIndex) {
    using L = std::optional<std::size_t>;
    EXPECT_FALSE(lyric_line_changed(L{}, L{}));
    EXPECT_TRUE(lyric_line_changed(L{}, L{0}));
    EXPECT_TRUE(lyric_line_changed(L{0}, L{}));
    EXPECT_FALSE(lyric_line_changed(L{3}, L{3}));  // a new track at the same index is no change
    EXPECT_TRUE(lyric_line_changed(L{3}, L{4}));
}
