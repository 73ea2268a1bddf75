// The Avatar size page: lengths and steps, the logarithmic slider, the normal height, and what each
// control changes and sends.
#include "pages/avatar_size_page.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/gui/page_scene.h"

namespace orvane {
namespace {

// The unit and the decimals depend on the size: centimetres with one decimal below 0.1 m, whole
// centimetres below 1 m, metres with two decimals below 10 m and with one from there on. The
// choice is made before rounding, so 0.999 m reads "100 cm" and not "1.00 m".
TEST(SizeFormat, LengthsAtTheirEdges) {
    const std::pair<float, const char*> cases[] = {
        {0.01f, "1.0 cm"}, {0.05f, "5.0 cm"}, {0.099f, "9.9 cm"},  {0.1f, "10 cm"},   {0.2f, "20 cm"},
        {0.999f, "100 cm"}, {1.0f, "1.00 m"}, {1.6f, "1.60 m"},    {9.99f, "9.99 m"}, {10.0f, "10.0 m"},
        {40.0f, "40.0 m"},  {100.0f, "100.0 m"},
    };
    for (const auto& [m, text] : cases) EXPECT_EQ(format_length(m), text) << m;
}

// Three significant digits, not three decimals: 12.345 becomes 12.3 and 0.012345 becomes 0.0123.
// Zero has no leading digit to count from and must come back as zero.
TEST(SizeFormat, RoundToThreeDigits) {
    const std::pair<float, float> cases[] = {{1.2345f, 1.23f}, {12.345f, 12.3f}, {0.012345f, 0.0123f},
                                             {0.01f, 0.01f},   {100.0f, 100.0f}, {0.0f, 0.0f},
                                             {-2.5f, -2.5f}};
    for (const auto& [v, r] : cases) EXPECT_FLOAT_EQ(round_to_3_digits(v), r) << v;
}

// The factor never drops below 1 in these texts. For a smaller size the division is turned round:
// 0.8 against 1.6 is 1.6 / 0.8, so "2.00" with the word smaller.
TEST(SizeFormat, RatioLine) {
    EXPECT_EQ(size_ratio_text(1.6f, 1.6f), "1.00\u00D7 your normal size");
    EXPECT_EQ(size_ratio_text(0.8f, 1.6f), "2.00\u00D7 smaller than normal");
    EXPECT_EQ(size_ratio_text(40.0f, 1.6f), "25.00\u00D7 your normal size");
}

// The range from 0.01 to 100 spans four powers of ten, so each takes a quarter of the slider. A
// height of 10 is three powers above the bottom and sits at 0.75.
TEST(SizeScale, LogarithmicBothWays) {
    const std::pair<float, float> marks[] = {{0.01f, 0.0f}, {0.1f, 0.25f}, {1.0f, 0.5f}, {10.0f, 0.75f}, {100.0f, 1.0f}};
    for (const auto& [h, t] : marks) {
        EXPECT_NEAR(height_to_slider(h), t, 1e-6) << h;
        // The tolerance grows with the height, since a fixed one would be too loose at 0.01 or too
        // tight at 100.
        EXPECT_NEAR(round_to_3_digits(slider_to_height(t)), h, h * 1e-6) << t;
    }
    // Heights outside the range are held at the ends. Zero needs this most, as it has no
    // logarithm.
    EXPECT_EQ(height_to_slider(0.0f), 0.0f);
    EXPECT_EQ(height_to_slider(500.0f), 1.0f);
}

// A step up multiplies by 1.25 and a step down by 0.8, so 1.6 goes to 2.0 or to 1.28, and one step
// undoes the other.
TEST(SizeSteps, PlusAndMinusStopAtTheLimits) {
    EXPECT_FLOAT_EQ(height_step_up(1.6f), 2.0f);
    EXPECT_FLOAT_EQ(height_step_down(1.6f), 1.28f);
    EXPECT_FLOAT_EQ(height_step_up(80.0f), 100.0f);
    EXPECT_FALSE(can_step_up(100.0f));
    const float low = height_step_down(0.0125f);
    // Compared exactly, because the button's state depends on it: a result a hair above 0.01 could
    // leave the step down enabled at the limit.
    EXPECT_EQ(low, 0.01f);
    EXPECT_FALSE(can_step_down(low));
    EXPECT_TRUE(can_step_down(0.0125f));
}

// A first report counts only if it is finite and above zero; otherwise the normal height is 1.6. A
// usable one is still held to the range, so 500 gives 100 and 0.001 gives 0.01.
TEST(SizeNormal, OnlyAUsableFirstReport) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<std::optional<float>, float> cases[] = {
        {std::nullopt, 1.6f}, {1.2f, 1.2f}, {0.0f, 1.6f}, {-1.0f, 1.6f}, {nan, 1.6f}, {inf, 1.6f}, {500.0f, 100.0f},
        {0.001f, 0.01f}};
    for (const auto& [first, normal] : cases) {
        AvatarOsc avatar;
        avatar.first_eye_height = first;
        EXPECT_EQ(normal_eye_height(avatar), normal) << first.value_or(-99);
    }
}

// The page as a user meets it: found texts, clicked controls, the resulting settings and actions.
class SizePage : public ::testing::Test, public test::PageScene {
protected:
    SizePage() : PageScene(ImVec2(1000, 1400)) {
        has_socket = true;
        // The callback uses the fixture's own config and actions, so a test sets config before a
        // frame and reads both afterwards.
        cards = [this](const PageView& v, CardColumn& column) { avatar_size_page(v, config, actions, column); };
    }
    // Hovers, presses and releases; the actions are those of these three frames.
    void click(ImVec2 pos) {
        // Drawing alone doesn't clear the actions. Without this, the flags and toasts of an
        // earlier click would still be there when the next one is checked.
        actions = PageActions{};
        PageScene::click(pos);
    }
    void draw() { frame(); }
    // A drawn text that ends with `text` (buttons draw their icon in front of the label).
    const DrawnText* find(const std::string& text) const { return ending(text); }
    // A point just inside the start of the text, at half its height, which is enough to hit the
    // control that carries it. If the text is missing, the failure is recorded and the point lies
    // off the display, so the following click hits nothing.
    ImVec2 centre_of(const std::string& text) {
        const DrawnText* t = find(text);
        EXPECT_NE(t, nullptr) << text;
        if (!t) return ImVec2(-100, -100);
        return ImVec2(t->pos.x + 4, t->pos.y + t->size / 2);
    }
    void click_text(const std::string& text) {
        // A frame is needed first, so that the position comes from the current settings and not
        // from those before the test changed them.
        draw();
        click(centre_of(text));
    }
};

// Two ways to send are kept apart. A preset only marks the height as changed, with live on or off,
// and leaves the sending to the frame update. "Back to normal" and "Apply" ask for the send
// themselves and don't set the changed flag, so a height isn't sent twice. "Use my current size"
// only takes the value over.
TEST_F(SizePage, WhatEachControlChangesAndSends) {
    struct Case {
        const char* control;
        bool live;
        float height_after;
        bool changed;  // sent by the frame update when live
        bool send;     // sent whatever the live switch says
        const char* toast;
    };
    const Case cases[] = {
        {"Kaiju \u00B7 40 m", true, 40.0f, true, false, nullptr},
        {"Kaiju \u00B7 40 m", false, 40.0f, true, false, nullptr},
        {"Back to normal", false, 1.2f, false, true, "Back to 1.20 m"},
        {"Back to normal", true, 1.2f, false, true, "Back to 1.20 m"},
        {"Apply", false, 3.0f, false, true, "Size set to 3.00 m"},
        {"Use my current size", true, 0.9f, false, false, nullptr},
    };
    for (const Case& c : cases) {
        // Set again for every row because a click changes it. 3.0 differs from the preset's 40,
        // the first report's 1.2 and the current 0.9, so a click that missed would show.
        config.avatar_height = 3.0f;
        config.avatar_live = c.live;
        avatar.first_eye_height = 1.2f;
        avatar.eye_height = 0.9f;
        avatar.listener_bound = true;
        click_text(c.control);
        EXPECT_FLOAT_EQ(config.avatar_height, c.height_after) << c.control;
        EXPECT_EQ(actions.eye_height_changed, c.changed) << c.control << c.live;
        EXPECT_EQ(actions.send_eye_height, c.send) << c.control << c.live;
        if (c.toast) {
            ASSERT_EQ(actions.toasts.size(), 1u) << c.control;
            EXPECT_EQ(actions.toasts[0].text, c.toast);
        } else {
            EXPECT_TRUE(actions.toasts.empty()) << c.control;
        }
    }
}

// The first half has live on and a bound listener without a report; the second has live off and no
// listener. Each state has its own status text.
TEST_F(SizePage, ApplyOnlyWhileLiveIsOffAndCurrentSizeOnlyWhenReported) {
    config.avatar_live = true;
    avatar.listener_bound = true;
    draw();
    EXPECT_EQ(find("Apply"), nullptr);
    EXPECT_EQ(find("Use my current size"), nullptr);
    EXPECT_NE(gui.find_text("Waiting for VRChat\u2026"), nullptr);
    config.avatar_live = false;
    // A NaN is a value, so testing only whether a report exists would wrongly offer the button.
    avatar.eye_height = std::numeric_limits<float>::quiet_NaN();
    avatar.listener_bound = false;
    draw();
    EXPECT_NE(find("Apply"), nullptr);
    EXPECT_EQ(find("Use my current size"), nullptr);  // no usable height to take
    EXPECT_NE(gui.find_text("Can't read (port 9001 in use)"), nullptr);
}

TEST_F(SizePage, SliderEndsAndMiddle) {
    draw();
    // The slider's track lies above its "1 cm" and "100 m" labels.
    const DrawnText* left = gui.find_text("1 cm");
    const DrawnText* right = gui.find_text("100 m");
    ASSERT_TRUE(left && right);
    const float y = left->pos.y - 16;
    // "1 cm" starts where the track starts and "100 m" ends where it ends.
    const float track_left = left->pos.x;
    // Text positions give the left edge, so the label's width is added. It has to be measured with
    // the font and size the page uses for this label, or the end of the track comes out wrong.
    const float track_right = right->pos.x + text_size(font_of(Family::Proportional), 11.5f, "100 m").x;
    // Clicks 5 beyond either end still count and give the limits. The middle gives 1 m and not
    // about 50 m, because the scale is logarithmic.
    const std::pair<float, float> cases[] = {
        {track_left - 5, 0.01f}, {track_right + 5, 100.0f}, {(track_left + track_right) / 2, 1.0f}};
    for (const auto& [x, h] : cases) {
        // Moved away from all three results, so every click has to report a change.
        config.avatar_height = 1.6f;
        click(ImVec2(x, y));
        EXPECT_FLOAT_EQ(config.avatar_height, h) << x;
        EXPECT_TRUE(actions.eye_height_changed);
    }
}

// The limit itself is allowed: the warning shows at 0.099 m and is gone at exactly 0.1 m.
TEST_F(SizePage, WarningBelowTenCentimetres) {
    config.avatar_height = 0.099f;
    draw();
    const std::string warning = "Below 10 cm VRChat shows a warning on your screen: it officially supports 0.1 m to 100 m.";
    EXPECT_NE(gui.find_text(warning), nullptr);
    config.avatar_height = 0.1f;
    draw();
    EXPECT_EQ(gui.find_text(warning), nullptr);
}

// Drawing the page is enough to write the corrected height back to config; no click is involved.
// NaN gets 1.6 instead of a limit, as it compares with neither end of the range.
TEST_F(SizePage, AHeightOutsideTheRangeIsCorrectedWhenShown) {
    const std::pair<float, float> cases[] = {{250.0f, 100.0f}, {0.0f, 0.01f}, {-3.0f, 0.01f},
                                             {std::numeric_limits<float>::quiet_NaN(), 1.6f}};
    for (const auto& [from, to] : cases) {
        config.avatar_height = from;
        draw();
        EXPECT_EQ(config.avatar_height, to) << from;
    }
}

}  // namespace
}  // namespace orvane
