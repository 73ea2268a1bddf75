/*
 * Checks the easing curves as plain functions, then the animations built on time by running GUI
 * frames with chosen time steps. A Motion test calls an animation inside a frame and compares the
 * value it gives with one worked out from the time passed. Tweens and bool animations keep their
 * state under an ImGuiID, so successive steps with one id continue the same run and their order
 * matters. After a frame, requested_repaint_after() tells whether the animation still moves: 0
 * during a run, infinity at rest.
 */
#include "shell/motion.h"

#include <cmath>

#include <gtest/gtest.h>

#include "support/gui/gui_harness.h"

namespace orvane {
namespace {

TEST(Easing, CurvesMeetTheirEnds) {
    struct Case {
        float x, cubic, back;
    };
    // At 0.5 the cubic curve gives 1 - 0.5^3 = 0.875, while the back curve is already past its end
    // value of 1.
    const Case cases[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.5f, 0.875f, 1.0876975f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(ease_out_cubic(c.x), c.cubic, 1e-6) << c.x;
        EXPECT_NEAR(ease_out_back(c.x), c.back, 1e-6) << c.x;
    }
    // The back curve overshoots to about 1.1 near x = 0.58.
    float peak = 0, at = 0;
    for (int i = 0; i <= 1000; ++i) {
        const float x = i / 1000.0f;
        if (ease_out_back(x) > peak) peak = ease_out_back(x), at = x;
    }
    EXPECT_NEAR(peak, 1.1f, 0.01f);
    EXPECT_NEAR(at, 0.58f, 0.02f);
}

class Motion : public ::testing::Test {
protected:
    test::GuiHarness gui{ImVec2(800, 600), false};
    // Runs one frame `dt` after the last and returns what `body` gave.
    float step(double dt, const std::function<float()>& body) {
        // The body runs inside the frame and leaves its result here, since the frame call itself
        // takes a body that returns nothing.
        float v = 0;
        gui.bare_frame([&] { v = body(); }, dt);
        return v;
    }
};

TEST_F(Motion, TweenShowsItsFirstTargetThenEasesToChanges) {
    const ImGuiID key = ImHashStr("t");
    EXPECT_FLOAT_EQ(step(0.1, [&] { return tween(key, 2.0f, 1.0f); }), 2.0f);
    EXPECT_TRUE(std::isinf(requested_repaint_after()));  // a finished tween costs nothing
    EXPECT_FLOAT_EQ(step(0.1, [&] { return tween(key, 2.5f, 1.0f); }), 2.0f);  // the run starts now
    EXPECT_EQ(requested_repaint_after(), 0.0);
    // Halfway through the run this is 2.0 + 0.5 * 0.875 = 2.4375.
    EXPECT_NEAR(step(0.5, [&] { return tween(key, 2.5f, 1.0f); }), 2.0f + 0.5f * ease_out_cubic(0.5f), 1e-3);
    EXPECT_FLOAT_EQ(step(0.5, [&] { return tween(key, 2.5f, 1.0f); }), 2.5f);
    // A change below f32 epsilon does not restart the run.
    const ImGuiID small = ImHashStr("small");
    step(0.1, [&] { return tween(small, 0.25f, 1.0f); });
    // Makes sure the nudge survives rounding at 0.25; otherwise both targets would be the same
    // number and the steps below would prove nothing.
    ASSERT_NE(0.25f + 1e-7f, 0.25f);
    EXPECT_FLOAT_EQ(step(0.1, [&] { return tween(small, 0.25f + 1e-7f, 1.0f); }), 0.25f);
    // No repaint is asked for, which shows that no run began.
    EXPECT_TRUE(std::isinf(requested_repaint_after()));
}

TEST_F(Motion, RetargetMidRunContinuesWithoutAJump) {
    const ImGuiID key = ImHashStr("r");
    step(0.1, [&] { return tween(key, 0.0f, 1.0f); });
    step(0.1, [&] { return tween(key, 10.0f, 1.0f); });
    float before = 0, after = 0;
    gui.bare_frame([&] {
        before = tween(key, 10.0f, 1.0f);
        after = tween(key, -10.0f, 1.0f);  // same frame time: the new run starts from the value shown
    }, 0.3);
    // At 0.3 s of 1 s the eased value is about 10 * (1 - 0.7^3) = 6.57, so the retarget happens
    // well inside the run.
    EXPECT_GT(before, 5.0f);
    EXPECT_NEAR(after, before, 1e-4);
    EXPECT_LT(step(0.2, [&] { return tween(key, -10.0f, 1.0f); }), after);
}

TEST_F(Motion, FadeProgressIsLinearAndAsksForFramesUntilDone) {
    gui.bare_frame([] {}, 1.0);
    const double start = gui.now();
    EXPECT_NEAR(step(0.1, [&] { return fade_progress(start, 0.4f); }), 0.25f, 1e-4);
    EXPECT_EQ(requested_repaint_after(), 0.0);
    // By now 0.5 s have passed of a 0.4 s fade, so the progress is held at 1.
    EXPECT_FLOAT_EQ(step(0.4, [&] { return fade_progress(start, 0.4f); }), 1.0f);
    EXPECT_TRUE(std::isinf(requested_repaint_after()));
    EXPECT_FLOAT_EQ(step(0.01, [&] { return fade_progress(gui.now() + 5, 0.4f); }), 0.0f);  // not started yet
}

TEST_F(Motion, CardsFadeInBySlot) {
    struct Case {
        double since_change;
        unsigned slot;
        float t;
    };
    // Slot 4 starts 0.18 s after the page change and is fully visible at 0.58 s.
    const Case cases[] = {{0.18, 4, 0.0f}, {0.38, 4, 0.5f}, {0.58, 4, 1.0f}, {0.2, 0, 0.5f}, {0.1, 2, 0.025f}};
    for (const Case& c : cases) {
        const double dt = 0.01;
        // The frame moves the clock on by dt before the card is drawn, so dt is added here to make
        // the time since the change come out at exactly since_change.
        const double start = gui.now() + dt - c.since_change;
        // Lies outside the range of the fade, so a body that is never called fails the check.
        float seen = -1;
        gui.frame([&] { fade_in(start, c.slot, [&](float t) { seen = t; }); }, dt);
        EXPECT_NEAR(seen, c.t, 1e-3) << c.slot << " at " << c.since_change;
    }
    ImRect rect;
    const double start = gui.now();
    gui.frame([&] { rect = fade_in(start, 3, [](float) { ImGui::Dummy(ImVec2(120, 40)); }); });
    EXPECT_FLOAT_EQ(rect.GetWidth(), 120);  // the card takes its place while invisible
    EXPECT_FLOAT_EQ(rect.GetHeight(), 40);
}

TEST_F(Motion, BoolAnimationMovesLinearlyOverItsDuration) {
    const ImGuiID key = ImHashStr("b");
    EXPECT_FLOAT_EQ(step(0.1, [&] { return animate_bool(key, true, 0.2f); }), 1.0f);  // starts at its value
    // Unlike a tween, the value moves in the very frame that sees the change: 0.05 s of 0.2 s
    // takes off a quarter.
    EXPECT_NEAR(step(0.05, [&] { return animate_bool(key, false, 0.2f); }), 0.75f, 1e-4);
    EXPECT_EQ(requested_repaint_after(), 0.0);
    EXPECT_NEAR(step(0.1, [&] { return animate_bool(key, false, 0.2f); }), 0.25f, 1e-4);
    // The step would overshoot, 0.25 - 0.5, and is held at 0.
    EXPECT_FLOAT_EQ(step(0.1, [&] { return animate_bool(key, false, 0.2f); }), 0.0f);
    EXPECT_TRUE(std::isinf(requested_repaint_after()));
}

}  // namespace
}  // namespace orvane
