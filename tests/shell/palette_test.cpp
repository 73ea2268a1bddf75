/*
 * Pins the exact bytes that the colour functions, the theme and the ImGui style give. Rgba holds
 * premultiplied colours while ImGui takes straight ones, so to_imgui divides by the alpha, and
 * rounding done earlier shows up in the result. An accent goes through make_theme, and StyleCache
 * then writes accent and theme into the style if the accent differs from the last one.
 */
#include "shell/palette.h"

#include <gtest/gtest.h>

#include "support/gui/gui_harness.h"

namespace orvane {
namespace {

TEST(Colour, AlphaOpacityAndMixRoundAsDefined) {
    EXPECT_EQ(at_alpha(white, 22), (Rgba{22, 22, 22, 22}));
    // For red, 92 * 45 + 127 = 4267, and 4267 / 255 without its fraction is 16.
    EXPECT_EQ(at_alpha(rgb(92, 140, 255), 45), (Rgba{16, 25, 45, 45}));  // (x*a + 127) / 255
    EXPECT_EQ(at_alpha(rgb(1, 1, 1), 128), (Rgba{1, 1, 1, 128}));        // 128.5 / 255 rounds up
    EXPECT_EQ(at_opacity(Rgba{200, 100, 50, 200}, 0.5f), (Rgba{100, 50, 25, 100}));
    EXPECT_EQ(mix(Rgba{0, 0, 0, 0}, Rgba{255, 255, 255, 255}, 0.5f), (Rgba{128, 128, 128, 128}));  // half away from 0
    // mix does not limit its factor, so 2 goes past the second colour: 10 + (20 - 10) * 2 = 30.
    EXPECT_EQ(mix(rgb(10, 20, 30), rgb(20, 40, 60), 2.0f), rgb(30, 60, 90));
    EXPECT_EQ(mix(rgb(10, 20, 30), rgb(250, 250, 250), 2.0f), rgb(255, 255, 255));  // clamped
    EXPECT_EQ(mix(rgb(10, 20, 30), rgb(0, 0, 0), 2.0f), rgb(0, 0, 0));
}

TEST(Colour, PremultipliedBecomesStraightAlphaForImGui) {
    struct Case {
        Rgba in;
        ImU32 out;
    };
    // Dividing by a small alpha enlarges the rounding error. In the last case, green 90 at alpha
    // 24 is stored as 8, and 8 * 255 / 24 gives 85.
    const Case cases[] = {
        {rgb(92, 140, 255), IM_COL32(92, 140, 255, 255)},
        {Rgba{22, 22, 22, 22}, IM_COL32(255, 255, 255, 22)},  // white at alpha 22
        {Rgba{18, 18, 24, 210}, IM_COL32(22, 22, 29, 210)},   // the card fill
        {transparent, 0},
        {Rgba{40, 0, 0, 0}, 0},  // additive colours have no straight form
        {at_alpha(rgb(244, 90, 96), 24), IM_COL32(244, 85, 96, 24)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_imgui(c.in), c.out) << int(c.in.r) << "," << int(c.in.a);
    }
}

TEST(Theme, ComputedColoursFollowTheAccent) {
    const Theme blue = make_theme(accent_color(Accent::Blue));
    EXPECT_EQ(blue.accent_color, rgb(92, 140, 255));
    EXPECT_EQ(blue.accent_light, rgb(149, 180, 255));  // c + (255 - c) * 0.35
    EXPECT_EQ(blue.on_accent, white);
    EXPECT_EQ(blue.card, (Rgba{18, 18, 24, 210}));
    EXPECT_EQ(blue.line, (Rgba{22, 22, 22, 22}));

    const Theme light = make_theme(rgb(237, 237, 237));
    EXPECT_EQ(light.accent_light, rgb(243, 243, 243));
    EXPECT_EQ(light.on_accent, rgb(16, 16, 20));
}

TEST(Theme, TextOnAccentTurnsDarkOnlyAboveLuma170) {
    for (Accent a : all_accents) {
        EXPECT_EQ(make_theme(accent_color(a)).on_accent, white) << accent_name(a);
    }
    // The switch needs a luma above 170, so a grey of 170 keeps white text and 171 turns it dark.
    EXPECT_EQ(make_theme(rgb(170, 170, 170)).on_accent, white);  // luma exactly 170
    EXPECT_EQ(make_theme(rgb(171, 171, 171)).on_accent, rgb(16, 16, 20));
}

TEST(Style, RebuiltOnlyWhenTheAccentChanges) {
    test::GuiHarness gui(ImVec2(800, 600), false);
    StyleCache cache;
    ImGuiStyle& style = ImGui::GetStyle();
    const Rgba blue = accent_color(Accent::Blue), orange = accent_color(Accent::Orange);
    EXPECT_TRUE(cache.apply(style, blue, make_theme(blue)));
    // apply tells whether it rebuilt the style, and the same accent again gives false.
    EXPECT_FALSE(cache.apply(style, blue, make_theme(blue)));
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_TextSelectedBg]), IM_COL32(92, 140, 255, 100));
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Text]), IM_COL32(242, 242, 248, 255));
    EXPECT_EQ(style.FrameRounding, 9.0f);
    EXPECT_EQ(style.FontSizeBase, 14.0f);
    EXPECT_TRUE(cache.apply(style, orange, make_theme(orange)));
    // Stored premultiplied, the blue byte comes back as 61.
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_TextSelectedBg]), IM_COL32(250, 145, 61, 100));
    EXPECT_EQ(cache.style_accent(), orange);
}

}  // namespace
}  // namespace orvane
