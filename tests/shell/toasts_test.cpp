/*
 * Follows a toast from its push through rise, rest and fade to its removal at an age of three
 * seconds. The first three tests call the list and placement functions directly with chosen times,
 * so order, expiry and geometry are checked apart from drawing. The ToastFrames tests run
 * show_toasts in harness frames and read back the drawn texts and colours. There, time moves by
 * the dt given to frame(), and a toast's age counts from the frame that pushed it, so the order
 * and length of the frames decide what is visible.
 */
#include "shell/toasts.h"

#include <cmath>

#include <gtest/gtest.h>

#include "shell/fonts.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "support/gui/gui_harness.h"

namespace orvane {
namespace {

constexpr char32_t broadcast = icon::broadcast;
const Rgba green = rgb(70, 214, 130);

std::vector<std::string> texts_of(const std::vector<Toast>& toasts) {
    std::vector<std::string> out;
    for (const Toast& t : toasts) out.push_back(t.text);
    return out;
}

// The list holds three at most: the fourth push drops the front entry, so "three" moves from index
// 2 to index 1 and must bring its icon, time and colour along. The texts arrive as a literal, a
// moved string and a const string, and the last must still read "three" afterwards.
TEST(PushToast, KeepsTheNewestThreeOldestFirst) {
    std::vector<Toast> toasts;
    std::string owned = "two";
    const std::string borrowed = "three";
    push_toast(toasts, 1.0, broadcast, "one", green);
    push_toast(toasts, 1.0, broadcast, std::move(owned), green);
    push_toast(toasts, 2.0, icon::stop_circle, borrowed, rgb(156, 156, 172));
    EXPECT_EQ(texts_of(toasts), (std::vector<std::string>{"one", "two", "three"}));
    push_toast(toasts, 2.5, broadcast, std::string("four"), green);
    EXPECT_EQ(texts_of(toasts), (std::vector<std::string>{"two", "three", "four"}));
    EXPECT_EQ(borrowed, "three");
    EXPECT_EQ(toasts[1].icon, icon::stop_circle);
    EXPECT_EQ(toasts[1].created, 2.0);
    EXPECT_EQ(toasts[1].colour, rgb(156, 156, 172));
    EXPECT_EQ(toasts[2].created, 2.5);
}

// Created at 10.0, 10.5 and 12.0, the toasts expire at 13.0, 13.5 and 15.0. The limit is
// inclusive: at 12.999 "a" is 2.999 old and stays, at 13.0 it goes.
TEST(AgeToasts, GoneAtThreeSecondsOthersKeepTheirOrder) {
    struct Case {
        double now;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {10.0, {"a", "b", "c"}},   {12.999, {"a", "b", "c"}}, {13.0, {"b", "c"}},
        {13.5, {"c"}},             {14.0, {"c"}},             {15.0, {}},
    };
    for (const auto& c : cases) {
        std::vector<Toast> toasts;
        push_toast(toasts, 10.0, broadcast, "a", green);
        push_toast(toasts, 10.5, broadcast, "b", green);
        push_toast(toasts, 12.0, broadcast, "c", green);
        age_toasts(toasts, c.now);
        EXPECT_EQ(texts_of(toasts), c.left) << c.now;
    }
}

TEST(ToastPlacement, RisesWithOvershootFadesAndSinks) {
    struct Case {
        double age;
        std::size_t slot;
        float above_bottom, opacity;
    };
    // Opacity grows as age / 0.15, while the rise of 36 takes 0.4. From 2.6 on, opacity is (3 -
    // age) / 0.4 and the centre sinks by 12 * (1 - opacity): age 2.999 gives 0.0025 and 44 - 11.97
    // = 32.03.
    const Case cases[] = {
        {0.0, 0, 8.0f, 0.0f},       // starts 36 below its place, invisible
        {0.075, 0, 32.273f, 0.5f},  // half faded in
        {0.2, 0, 47.157f, 1.0f},    // overshoot above its place
        {0.3, 0, 46.309f, 1.0f},
        {0.4, 0, 44.0f, 1.0f},      // at rest, 44 above the bottom
        {1.0, 1, 98.0f, 1.0f},      // 54 higher per slot
        {1.0, 2, 152.0f, 1.0f},
        {2.6, 0, 44.0f, 1.0f},      // fading starts
        {2.8, 0, 38.0f, 0.5f},      // sinking 12 while fading
        {2.8, 2, 146.0f, 0.5f},
        {2.999, 0, 32.03f, 0.0025f},
    };
    for (const auto& c : cases) {
        const ToastPlacement p = toast_placement(c.age, c.slot);
        EXPECT_NEAR(p.centre_y_from_bottom, c.above_bottom, 1e-3) << c.age << " slot " << c.slot;
        EXPECT_NEAR(p.opacity, c.opacity, 1e-4) << c.age << " slot " << c.slot;
    }
}

class ToastFrames : public ::testing::Test {
protected:
    test::GuiHarness gui;
    std::vector<Toast> toasts;
    // The window's area, away from the origin so every edge counts.
    const ImRect screen{100, 50, 1100, 750};
    // Midway between 336, which is 236 in from the left edge, and 736, which is 364 in from the
    // right.
    const float x_mid = (100 + 236 + 1100 - 364) / 2.0f;  // 536

    // Runs one frame of length dt. `before` is called inside the frame and ahead of show_toasts,
    // so a toast pushed there is stamped with this frame's time and handled at age 0.
    void frame(double dt, const std::function<void()>& before = [] {}) {
        gui.bare_frame(
            [&] {
                before();
                show_toasts(toasts, gui_now(), screen);
            },
            dt);
    }
    void push(const std::string& text) { push_toast(toasts, gui_now(), broadcast, text, green); }
    // The vertical centre of a drawn text.
    float centre_y(const DrawnText& t) const { return t.pos.y + text_size(t.font, t.size, t.text).y / 2; }
};

TEST_F(ToastFrames, PillSitsBetweenTheColumnsAboveTheBottom) {
    // At age 0 the toast is still invisible; the next frame brings it to 0.5, past the 0.4 of the
    // rise, so it can be compared with its resting place.
    frame(0.5, [&] { push("Sending to VRChat"); });
    frame(0.5);  // at rest, fully visible
    const DrawnText* text = gui.find_text("Sending to VRChat");
    const DrawnText* glyph = gui.find_text(glyph_text(broadcast));
    ASSERT_TRUE(text && glyph);
    EXPECT_EQ(text->font, font_of(Family::Proportional));
    EXPECT_FLOAT_EQ(text->size, 13.5f);
    EXPECT_EQ(text->colour, IM_COL32(255, 255, 255, 255));
    EXPECT_EQ(glyph->font, font_of(Family::PhFill));
    EXPECT_FLOAT_EQ(glyph->size, 16.0f);
    EXPECT_EQ(glyph->colour, to_imgui(green));

    // Both vertically centred 44 above the bottom; the glyph 18 inside the pill, the text 10 after it,
    // and the text ending 18 before the pill's right end, which centres the pair on x_mid.
    EXPECT_NEAR(centre_y(*text), 750 - 44, 1e-3);
    EXPECT_NEAR(centre_y(*glyph), 750 - 44, 1e-3);
    const float glyph_w = text_size(glyph->font, 16, glyph->text).x;
    const float text_w = text_size(text->font, 13.5f, text->text).x;
    const float width = glyph_w + text_w + 46;
    EXPECT_NEAR(glyph->pos.x, x_mid - width / 2 + 18, 1e-3);
    EXPECT_NEAR(text->pos.x, glyph->pos.x + glyph_w + 10, 1e-3);

    // The pill: (28, 28, 36) at 0.97, 42 high, as wide as its contents plus 46 (its solid part stops
    // half the anti-aliasing fringe inside its edge).
    ImRect pill = gui.bounds_of_colour(to_imgui(at_opacity(rgb(28, 28, 36), 0.97f)));
    pill.Expand(test::fill_inset);
    EXPECT_NEAR(pill.GetWidth(), width, test::edge_tolerance);
    EXPECT_NEAR(pill.GetHeight(), 42, test::edge_tolerance);
    EXPECT_NEAR(pill.GetCenter().x, x_mid, test::edge_tolerance);
    EXPECT_NEAR(pill.GetCenter().y, 750 - 44, test::edge_tolerance);
    EXPECT_GT(gui.count_vertices(to_imgui(at_opacity(green, 0.4f))), 0);  // the outline

    // Drawn above everything, clipped to the window's area, and repainted every frame.
    const ImDrawList* fg = ImGui::GetForegroundDrawList();
    ASSERT_FALSE(fg->CmdBuffer.empty());
    const ImVec4 clip = fg->CmdBuffer.back().ClipRect;
    EXPECT_EQ(clip.x, 100);
    EXPECT_EQ(clip.y, 50);
    EXPECT_EQ(clip.z, 1100);
    EXPECT_EQ(clip.w, 750);
    EXPECT_EQ(requested_repaint_after(), 0.0);
}

TEST_F(ToastFrames, FullFromPointFifteenToTwoPointSixThenFadesAndGoesAtThree) {
    frame(0.25, [&] { push("Avatar added"); });
    struct Step {
        double dt;
        bool drawn;
        ImU32 colour;
        float above_bottom;
    };
    // Ages after each frame: 0.125, 0.25, 2.5, 2.75, 2.875, 3.0.
    const Step steps[] = {
        {0.125, true, IM_COL32(255, 255, 255, 213), 44 - 36 * (1 - ease_out_back(0.3125f))},
        {0.125, true, IM_COL32(255, 255, 255, 255), 44 - 36 * (1 - ease_out_back(0.625f))},
        {2.25, true, IM_COL32(255, 255, 255, 255), 44},
        {0.25, true, IM_COL32(255, 255, 255, 159), 39.5f},
        {0.125, true, IM_COL32(255, 255, 255, 80), 35.75f},
        {0.125, false, 0, 0},
    };
    // The alpha is the opacity times 255: age 0.125 gives 0.125 / 0.15 * 255 = 212.5, stored as
    // 213, and age 2.75 gives 0.25 / 0.4 * 255 = 159.4, stored as 159. The steps are multiples of
    // 1/8 s, which binary floating point holds exactly, so they add up to 3.0 and not to just
    // short of it.
    for (const Step& s : steps) {
        frame(s.dt);
        const DrawnText* text = gui.find_text("Avatar added");
        ASSERT_EQ(text != nullptr, s.drawn) << gui.now();
        if (!text) continue;
        EXPECT_EQ(text->colour, s.colour) << gui.now();
        EXPECT_NEAR(centre_y(*text), 750 - s.above_bottom, 1e-3) << gui.now();
    }
    EXPECT_TRUE(toasts.empty());
    frame(0.1);
    EXPECT_TRUE(std::isinf(requested_repaint_after()));  // nothing left to animate
}

TEST_F(ToastFrames, FourPushesInOneFrameLeaveTheLastThreeStacked) {
    frame(0.1, [&] {
        for (const char* t : {"first", "second", "third", "fourth"}) push(t);
    });
    EXPECT_EQ(texts_of(toasts), (std::vector<std::string>{"second", "third", "fourth"}));
    // Thirty frames of 1/30 s bring the age to 1 s, after the rise ends at 0.4 and before the fade
    // starts at 2.6.
    for (int i = 0; i < 30; ++i) {
        frame(1.0 / 30);
        EXPECT_EQ(gui.find_text("first"), nullptr);
    }
    // At rest: the newest lowest, each older one 54 higher.
    const char* order[] = {"fourth", "third", "second"};
    // Slots count from the newest, the reverse of the list: "second", at the front of the list, is
    // in slot 2, 44 + 108 = 152 above the bottom.
    for (int slot = 0; slot < 3; ++slot) {
        const DrawnText* t = gui.find_text(order[slot]);
        ASSERT_NE(t, nullptr) << order[slot];
        EXPECT_NEAR(centre_y(*t), 750 - 44 - 54 * slot, 1e-3) << order[slot];
    }
}

TEST_F(ToastFrames, NewToastTakesTheLowestSlotAtOnceWhileAnOlderOneFades) {
    frame(0.25, [&] { push("Sending to VRChat"); });
    // Here o is the share of the fade already done, (age - 2.6) / 0.4, not the opacity; 0.375
    // lowers the centre by 4.5.
    frame(2.75);  // age 2.75: fading, o = 0.375
    const DrawnText* before = gui.find_text("Sending to VRChat");
    ASSERT_NE(before, nullptr);
    EXPECT_NEAR(centre_y(*before), 750 - (44 - 12 * 0.375f), 1e-3);
    frame(0.0625, [&] { push("Stopped sending"); });  // age 2.8125: o = 0.53125
    const DrawnText* older = gui.find_text("Sending to VRChat");
    ASSERT_NE(older, nullptr);
    // The older toast now has slot 1, so its base jumps from 44 to 98 within one frame while its
    // sinking goes on: 98 - 6.375 = 91.625.
    EXPECT_NEAR(centre_y(*older), 750 - (98 - 12 * 0.53125f), 1e-3);
    EXPECT_EQ(gui.find_text("Stopped sending"), nullptr);  // invisible in its first frame
    frame(0.0625);
    const DrawnText* newer = gui.find_text("Stopped sending");
    ASSERT_NE(newer, nullptr);
    EXPECT_NEAR(centre_y(*newer), 750 - (44 - 36 * (1 - ease_out_back(0.0625f / 0.4f))), 1e-3);
}

}  // namespace
}  // namespace orvane
