/*
 * Checks the app's painted shapes at two levels. The first tests call functions that return
 * points, pixels or ranges and compare them as plain numbers, with no GUI running. The
 * PaintersDrawn tests paint inside a GuiHarness frame and then look in the result for vertices,
 * text or textures, often by a colour that tells one shape from another. Textures need an order of
 * frames: one in which the renderer uploads them, one in which it destroys its copy, and one in
 * which the record leaves ImGui's list.
 */
#include "shell/painters.h"

#include <cmath>

#include <gtest/gtest.h>

#include "shell/icons.h"
#include "support/gui/gui_harness.h"

namespace orvane {
namespace {

TEST(LogoPath, IconRectangleGivesTheKnownGeometry) {
    // The rectangle is 45 wide and 61 high, and the points are fractions of it: the cap's left
    // edge at 19.4 is 9.5 + 0.22 * 45 and its right edge at 36.5 is 9.5 + 0.6 * 45.
    const LogoGeometry g = logo_path(ImRect(9.5f, 1.0f, 54.5f, 62.0f));
    EXPECT_EQ(g.outline.size(), 40u);
    EXPECT_EQ(g.handle.size(), 19u);
    EXPECT_FLOAT_EQ(g.liquid_radius, 3.825f);
    EXPECT_FLOAT_EQ(g.handle_width, 4.5f);
    EXPECT_NEAR(g.cap.Min.x, 19.4f, 1e-4);
    EXPECT_NEAR(g.cap.Max.x, 36.5f, 1e-4);
    EXPECT_NEAR(g.cap.Max.y, 1.0f + 0.125f * 61, 1e-4);
    EXPECT_NEAR(g.liquid_top, 1.0f + 0.43f * 61, 1e-4);
    // The outline starts at the mouth's right end and closes at its left end.
    EXPECT_NEAR(g.outline.front().x, 9.5f + 0.55f * 45, 1e-4);
    EXPECT_NEAR(g.outline.back().x, 9.5f + 0.27f * 45, 1e-4);
    EXPECT_NEAR(g.handle.back().y, 1.0f + 0.58f * 61, 1e-4);
    // A tiny logo keeps a positive liquid radius.
    EXPECT_FLOAT_EQ(logo_path(ImRect(0, 0, 4, 6)).liquid_radius, 1.0f);
}

TEST(LogoPath, ArcAppendsEightPointsEndingAtTheEndAngle) {
    std::vector<ImVec2> points;
    // A quarter turn from angle 0 runs from (15, 10) to (10, 15), clockwise on screen as y grows
    // downwards. Leaving the start out lets an arc be added to an outline that already ends there
    // without a double point.
    push_arc(points, 10, 10, 5, 0, std::numbers::pi_v<float> / 2);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_NEAR(points.back().x, 10, 1e-4);
    EXPECT_NEAR(points.back().y, 15, 1e-4);
    EXPECT_GT(points.front().y, 10);  // the start point itself is not repeated
}

TEST(Glow, RadialAlphaFadingToTransparentCorners) {
    const std::vector<std::uint8_t> px = glow_pixels();
    ASSERT_EQ(px.size(), 128u * 128u * 4u);
    // Pixels lie row by row, four bytes each with alpha last. The centre falls between pixels 63
    // and 64, so those two on the diagonal are equally far from it and have the same alpha.
    auto alpha = [&](int i, int j) { return px[(static_cast<std::size_t>(j) * 128 + i) * 4 + 3]; };
    EXPECT_EQ(alpha(64, 64), 248);
    EXPECT_EQ(alpha(63, 63), 248);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(127, 127), 0);
    EXPECT_EQ(alpha(0, 64), 0);  // d >= 1 at the edge's middle
    EXPECT_EQ(px[0], 255);       // white everywhere, straight alpha
    EXPECT_GT(alpha(64, 40), alpha(64, 20));
}

TEST(ProgressRing, SegmentsFollowTheFraction) {
    struct Case {
        float fraction;
        std::size_t points;  // segments + 1
    };
    // A full ring has 64 segments and a part of one a matching share, so 0.5 gives 32 segments and
    // 33 points. 0.01 would be less than one segment, but it still gets two. Zero, negative and
    // NaN fractions give no points, and 7 is clamped to 1.
    const Case cases[] = {{0.0f, 0}, {-1.0f, 0}, {NAN, 0}, {0.01f, 3}, {0.5f, 33}, {1.0f, 65}, {7.0f, 65}};
    for (const Case& c : cases) {
        EXPECT_EQ(progress_ring_points(ImVec2(0, 0), 10, c.fraction).size(), c.points) << c.fraction;
    }
    const auto full = progress_ring_points(ImVec2(50, 50), 10, 1.0f);
    EXPECT_NEAR(full.front().x, 50, 1e-4);
    EXPECT_NEAR(full.front().y, 40, 1e-4);  // starts at 12 o'clock
    EXPECT_NEAR(full.back().x, full.front().x, 1e-3);
    EXPECT_NEAR(full.back().y, full.front().y, 1e-3);
    EXPECT_GT(full[1].x, 50);  // clockwise
}

TEST(Sparkline, RangeWidensFlatAndLowHistories) {
    struct Case {
        std::vector<float> values;
        float low, high;
    };
    // The flat case is 0.156 wide, which is 0.12 plus 15 % on each side: 0.5 plus and minus 0.078.
    // Zeros keep that width by moving it up from 0, while 0.99 to 1 is cut off at 1. Wider data
    // gets the same 15 %, so 0.2 to 0.4 becomes 0.17 to 0.43, and NaN is skipped.
    const Case cases[] = {
        {{0.5f, 0.5f}, 0.422f, 0.578f},
        {{0.0f, 0.0f, 0.0f}, 0.0f, 0.156f},
        {{0.0f, 1.0f}, 0.0f, 1.0f},
        {{0.2f, NAN, 0.4f}, 0.17f, 0.43f},
        {{0.99f, 1.0f}, 0.917f, 1.0f},
    };
    for (const Case& c : cases) {
        const SparkRange r = sparkline_range(c.values);
        EXPECT_NEAR(r.low, c.low, 1e-4);
        EXPECT_NEAR(r.high, c.high, 1e-4);
    }
    const auto points = sparkline_points(ImRect(0, 0, 100, 50), {0.5f, 0.5f}, 0.422f, 0.578f);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].y, 25, 1e-3);
    EXPECT_NEAR(points[1].x, 100, 1e-4);
    EXPECT_TRUE(sparkline_points(ImRect(0, 0, 100, 50), {0.5f}, 0, 1).empty());
}

TEST(Chevron, TurnChoosesTheDirection) {
    struct Case {
        float turn;
        ImVec2 tip;  // the middle point, relative to the centre
    };
    // The turn runs clockwise from down through left to up. With size 10 the tip is 5 from the
    // centre, and it is p[1].
    const Case cases[] = {{0.0f, ImVec2(0, 5)}, {0.5f, ImVec2(-5, 0)}, {1.0f, ImVec2(0, -5)}};
    for (const Case& c : cases) {
        const auto p = triangle_points(ImVec2(100, 100), 10, c.turn);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_NEAR(p[1].x - 100, c.tip.x, 1e-3) << c.turn;
        EXPECT_NEAR(p[1].y - 100, c.tip.y, 1e-3) << c.turn;
    }
}

TEST(Equalizer, LevelsStayInRange) {
    for (int k = 0; k < 4; ++k) {
        for (double t = 0; t < 10; t += 0.37) {
            const float level = equalizer_level(k, t);
            EXPECT_GE(level, 0.0f);
            EXPECT_LE(level, 1.0f);
        }
    }
    // At time 0 each of bar 0's two waves is at its middle, 0.5, and the weights 0.75 and 0.25 add
    // to 1, so the level is 0.5.
    EXPECT_NEAR(equalizer_level(0, 0), 0.75f * 0.5f + 0.25f * 0.5f, 1e-6);
}

class PaintersDrawn : public ::testing::Test {
protected:
    test::GuiHarness gui;
};

TEST_F(PaintersDrawn, EqualizerAtRestAndBarFillAtZero) {
    const Rgba bar_colour = rgb(1, 2, 3), end = rgb(200, 10, 10);
    gui.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Without anti-aliasing a fill's vertices are its outline itself: where ImGui puts the fringe
        // around round ends depends on how many points their arcs have.
        dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
        paint_equalizer(dl, ImRect(100, 100, 130, 150), 12.34, 0.0f, bar_colour);
        paint_progress_bar(dl, ImRect(300, 100, 500, 106), 0.0f, end, end, false);
    });
    // Amplitude 0: every bar is 18 % of 50 high, standing on the bottom.
    EXPECT_TRUE(test::rect_near(gui.bounds_of_colour(to_imgui(bar_colour)), ImRect(100, 150 - 9, 130, 150), 1e-3f));
    // Fraction 0 still shows a round end as wide as the bar is tall.
    EXPECT_TRUE(test::rect_near(gui.bounds_of_colour(to_imgui(end)), ImRect(300, 100, 306, 106), 1e-3f));
}

TEST_F(PaintersDrawn, GradientShadesAcrossAndKeepsEdgeCoverage) {
    const Rgba a = rgb(0, 0, 200), b = rgb(200, 0, 0);
    int begin = 0, end = 0;
    ImDrawList* list = nullptr;
    gui.frame([&] {
        list = ImGui::GetWindowDrawList();
        // The window's list can already hold other vertices, so the two sizes mark off those of
        // the gradients.
        begin = list->VtxBuffer.Size;
        paint_gradient_rect(list, ImRect(10, 10, 10.5f, 30), 0, a, b, true);  // narrower than 1 px
        paint_gradient_rect(list, ImRect(100, 10, 200, 30), 6, a, b, true);
        end = list->VtxBuffer.Size;
    });
    ASSERT_GT(end, begin);
    bool saw_edge = false, saw_solid = false;
    for (int i = begin; i < end; ++i) {
        const ImDrawVert& v = list->VtxBuffer[i];
        const int alpha = (v.col >> IM_COL32_A_SHIFT) & 0xFF;
        const int red = (v.col >> IM_COL32_R_SHIFT) & 0xFF, blue = (v.col >> IM_COL32_B_SHIFT) & 0xFF;
        if (alpha == 0) {
            saw_edge = true;  // the anti-aliasing fringe stays transparent
            continue;
        }
        saw_solid = true;
        EXPECT_EQ(alpha, 255);
        EXPECT_NEAR(red + blue, 200, 1);  // always a mix of the two ends
        if (v.pos.x > 150) {
            EXPECT_GT(red, blue) << "right half leans to b";
        }
    }
    EXPECT_TRUE(saw_edge);
    EXPECT_TRUE(saw_solid);
}

TEST_F(PaintersDrawn, LogoPaintsItsDropGlyphFromTheFilledIcons) {
    gui.frame([&] { paint_logo(ImGui::GetWindowDrawList(), ImRect(20, 20, 58, 70), rgb(92, 140, 255), 3.0, 0.5f); });
    const DrawnText* drop = gui.find_text(glyph_text(icon::drop));
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->font, font_of(Family::PhFill));
    EXPECT_EQ(drop->colour, IM_COL32(92, 140, 255, 255));
    EXPECT_GT(gui.count_vertices(to_imgui(white_alpha(185))), 40);  // the rim
}

TEST_F(PaintersDrawn, GlowTextureIsRegisteredWithImGui) {
    auto glow = make_glow_texture();
    gui.frame([&] { paint_texture(ImGui::GetWindowDrawList(), *glow, ImRect(0, 0, 300, 300), rgb(92, 140, 255)); });
    EXPECT_EQ(glow->name(), "glow");
    EXPECT_EQ(glow->data().Width, 128);
    EXPECT_EQ(glow->data().Status, ImTextureStatus_OK);
    bool found = false;
    for (ImTextureData* tex : ImGui::GetPlatformIO().Textures) found |= tex == &glow->data();
    EXPECT_TRUE(found);
}

TEST_F(PaintersDrawn, ReleasedTextureIsFreedByTheRendererBeforeItsRecordGoes) {
    // This compares addresses and does not read through t, so it can be asked about a record that
    // has been freed.
    auto registered = [](const ImTextureData* t) {
        const auto& list = ImGui::GetCurrentContext()->UserTextures;
        return std::find(list.begin(), list.end(), t) != list.end();
    };
    // Never uploaded: gone at once.
    auto unused = std::make_unique<UserTexture>("unused", 2, 2, std::vector<std::uint8_t>(16, 255));
    const ImTextureData* unused_data = &unused->data();
    unused.reset();
    EXPECT_FALSE(registered(unused_data));

    // Uploaded: the renderer is asked to destroy its copy in the frame it is let go, and the record
    // leaves the list in the next frame.
    auto texture = std::make_unique<UserTexture>("cover", 2, 2, std::vector<std::uint8_t>(16, 255));
    const ImTextureData* data = &texture->data();
    gui.frame([] {});
    ASSERT_EQ(data->Status, ImTextureStatus_OK);
    gui.frame([&] { texture.reset(); });
    // The record outlives its UserTexture until the renderer is done with it. This has to be an
    // ASSERT, since data may be read below only while the record is still in the list.
    ASSERT_TRUE(registered(data));
    EXPECT_EQ(data->Status, ImTextureStatus_Destroyed);  // done by the harness's null renderer
    EXPECT_EQ(data->TexID, ImTextureID_Invalid);
    gui.frame([] {});
    EXPECT_FALSE(registered(data));
    EXPECT_TRUE(gui_memory().retired_textures.empty());
}

}  // namespace
}  // namespace orvane
