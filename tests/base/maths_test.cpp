// Clamping and float-to-byte conversions, and the seconds between two instants.
#include <gtest/gtest.h>

#include <chrono>

#include "base/clock.h"
#include "base/maths.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Truncation and rounding differ from one half upwards: 127.5 gives 127 and 128. Values outside 0
// to 255 must be clamped before the conversion, because casting a float that doesn't fit the
// integer type is undefined in C++.
TEST(Maths, BytesFromFloats) {
    struct Case {
        float v;
        int trunc, round;
    };
    const Case cases[] = {
        {-3.0f, 0, 0}, {0.4f, 0, 0}, {0.5f, 0, 1}, {127.5f, 127, 128},
        {254.5f, 254, 255}, {255.0f, 255, 255}, {255.9f, 255, 255}, {1e9f, 255, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trunc_byte(c.v), c.trunc) << c.v;
        EXPECT_EQ(round_byte(c.v), c.round) << c.v;
    }
}

TEST(Maths, Clamp01) {
    const std::pair<float, float> cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& [v, out] : cases) EXPECT_EQ(clamp01(v), out) << v;
}

TEST(Maths, SecondsBetweenInstants) {
    const Instant t0{};
    EXPECT_DOUBLE_EQ(seconds_between(t0, t0 + 1500ms), 1.5);
    // The result is signed: a second instant that lies 2 s before the first gives -2.
    EXPECT_DOUBLE_EQ(seconds_between(t0 + 2s, t0), -2.0);
    // The template argument selects the result type, here float.
    EXPECT_FLOAT_EQ(seconds_between<float>(t0, t0 + 250ms), 0.25f);
}

}  // namespace
}  // namespace orvane
