// The standard card frame and the module card's frame: geometry, fade and the lift of a drag.
#include "shell/card_frames.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/osc.h"
#include "engine/settings_file.h"
#include "shell/card_frames.h"
#include "support/gui/app_fixture.h"
#include "support/osc_peer.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

const Theme theme = make_theme(accent_color(Accent::Blue));

// Clears the alpha byte and puts the new value in its place, leaving red, green and blue alone.
// The value must lie within 0 to 255, since anything larger would be shifted out of the 32-bit
// colour.
ImU32 with_alpha(ImU32 colour, int alpha) {
    return (colour & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
}

TEST(CardFrame, OpacityStepEasesTheFadeValue) {
    // The pair at 0.5 tells the curve from a straight line: 1 - (1 - 0.5)^3 gives 0.875. Values
    // outside 0 to 1 are held at the nearer end, and both no_fade and infinity mean fully opaque.
    const std::pair<CardFade, float> cases[] = {{0.0f, 0.0f}, {0.5f, 0.875f},  {1.0f, 1.0f},       {-3.0f, 0.0f},
                                                {7.0f, 1.0f}, {no_fade, 1.0f}, {INFINITY, 1.0f}};
    for (const auto& [t, k] : cases) EXPECT_FLOAT_EQ(card_opacity(t), k) << t.value_or(-1.0f);
}

TEST(CardFrame, StandardFrameAroundItsBodyAndFadedAsAWhole) {
    test::GuiHarness gui(ImVec2(800, 600), false);
    ImRect frame;
    ImVec2 body_at;
    float body_width = 0;
    auto draw = [&](float t) {
        gui.frame([&] {
            ImGui::SetCursorScreenPos(ImVec2(50, 50));
            frame = card_frame(theme, t, [&] {
                body_at = ImGui::GetCursorScreenPos();
                body_width = ImGui::GetContentRegionAvail().x;
                ImGui::Dummy(ImVec2(100, 40));
            });
        });
    };
    draw(1.0f);
    const float right = 800 - ImGui::GetStyle().WindowPadding.x;
    EXPECT_EQ(frame.Min, ImVec2(50, 50));
    // The body's 40 lies between paddings of 18, so the height is 76 and the bottom edge is at
    // 126. Item spacing after the last body item must not be counted in.
    EXPECT_EQ(frame.Max, ImVec2(right, 50 + 18 + 40 + 18));
    EXPECT_EQ(body_at, ImVec2(68, 68));
    EXPECT_EQ(body_width, right - 18 - 68);
    // The fill reaches the frame's edge all round: its solid part stops half the anti-aliasing fringe
    // inside it.
    ImRect solid = frame;
    solid.Expand(-test::fill_inset);
    EXPECT_TRUE(test::rect_near(gui.bounds_of_colour(to_imgui(theme.card)), solid, test::edge_tolerance));
    EXPECT_GT(gui.count_vertices(to_imgui(theme.line)), 0);
    // The shadow reaches below the frame: offset 10, blurred over 28.
    float lowest = 0;
    // The lowest vertex over all draw lists must lie below 136, which the offset of 10 alone would
    // not reach; the blur has to spread further.
    for (ImDrawList* list : gui.draw_data()->CmdLists) {
        for (const ImDrawVert& v : list->VtxBuffer) lowest = std::max(lowest, v.pos.y);
    }
    EXPECT_GT(lowest, frame.Max.y + 10);

    draw(0.5f);  // opacity 0.875: the fill's alpha 210 becomes 184
    // No vertex may keep the unfaded fill, so a frame that faded only in part would fail here. The
    // product 210 * 0.875 is 183.75, hence the rounded 184 below.
    EXPECT_EQ(gui.count_vertices(to_imgui(theme.card)), 0);
    EXPECT_GT(gui.count_vertices(with_alpha(to_imgui(theme.card), 184)), 0);
}

TEST(CardFrame, ModuleFrameLiftsWithTheDragAmount) {
    const FrameStyle rest = module_card_style(theme, 0.0f, true);
    EXPECT_EQ(rest.fill, theme.card);
    EXPECT_EQ(rest.border, at_alpha(theme.accent_color, 45));
    EXPECT_EQ(rest.border_width, 1.0f);
    EXPECT_EQ(rest.radius, 14.0f);
    EXPECT_EQ(rest.margin_left, 6.0f);
    EXPECT_EQ(rest.margin_right, 14.0f);
    EXPECT_EQ(rest.margin_top, 10.0f);
    EXPECT_EQ(rest.margin_bottom, 10.0f);
    EXPECT_EQ(rest.shadow, at_alpha(black, 60));
    EXPECT_EQ(rest.shadow_offset, ImVec2(0, 6));
    EXPECT_EQ(rest.shadow_blur, 18.0f);
    EXPECT_EQ(module_card_style(theme, 0.0f, false).border, theme.line);

    // Half a lift gives the midpoints between rest and full lift: shadow alpha (60 + 140) / 2 =
    // 100 and blur (18 + 40) / 2 = 29.
    const FrameStyle half = module_card_style(theme, 0.5f, false);
    EXPECT_EQ(half.fill, mix(theme.card, theme.surface_hi, 0.5f));
    EXPECT_EQ(half.border, mix(theme.line, at_alpha(theme.accent_color, 200), 0.5f));
    EXPECT_EQ(half.border_width, 1.5f);
    EXPECT_EQ(half.shadow, at_alpha(black, 100));
    EXPECT_EQ(half.shadow_offset, ImVec2(0, 11));
    EXPECT_EQ(half.shadow_blur, 29.0f);

    // The last argument matters at rest, where it chooses between the faint accent border and the
    // theme's line. At full lift the border is the accent at 200, the same target that the
    // half-lifted card without the flag moves towards.
    const FrameStyle lifted = module_card_style(theme, 1.0f, true);
    EXPECT_EQ(lifted.fill, theme.surface_hi);
    EXPECT_EQ(lifted.border, at_alpha(theme.accent_color, 200));
    EXPECT_EQ(lifted.shadow, at_alpha(black, 140));
    EXPECT_EQ(lifted.shadow_blur, 40.0f);
}

}  // namespace
}  // namespace orvane
