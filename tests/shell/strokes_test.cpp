// Thin strokes on the pixel grid, read from the vertices ImGui made for them. However ImGui tessellates
// a straight stroke (a textured quad, or a core with fringes), its vertices come in pairs either side
// of the stroke's middle, so the middle is the mean of the outermost and innermost of them.
#include "shell/strokes.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/card_frames.h"
#include "shell/painters.h"
#include "shell/widgets.h"
#include "support/gui/gui_harness.h"

namespace orvane {
namespace {

const Theme theme = make_theme(accent_color(Accent::Blue));
const Rgba ink = rgb(201, 13, 77);  // a colour nothing else in the frame uses

std::vector<ImVec2> vertices_of(const test::GuiHarness& gui, ImU32 colour) {
    std::vector<ImVec2> out;
    for (const ImDrawList* list : gui.draw_data()->CmdLists) {
        for (const ImDrawVert& v : list->VtxBuffer) {
            if (v.col == colour) out.push_back(v.pos);
        }
    }
    return out;
}

// The mean of the least and the greatest value of `along` over the vertices `keep` accepts.
template <typename Along, typename Keep>
float middle(const std::vector<ImVec2>& vs, Along along, Keep keep) {
    float lo = INFINITY, hi = -INFINITY;
    for (const ImVec2& v : vs) {
        if (!keep(v)) continue;
        lo = std::min(lo, along(v));
        hi = std::max(hi, along(v));
    }
    return lo < hi ? (lo + hi) / 2 : NAN;
}

struct Sides {
    float left, top, right, bottom;
};

// The middles of the four sides of a rounded outline drawn around `rect`. Only the vertices where the
// straight sides meet the corner arcs count (corner radius at least 8, so the arcs' other points lie
// well away from those rows and columns).
Sides side_middles(const std::vector<ImVec2>& vs, const ImRect& rect, float radius) {
    const ImVec2 c = rect.GetCenter();
    const float half_w = rect.GetWidth() / 2 - radius + 1, half_h = rect.GetHeight() / 2 - radius + 1;
    auto x = [](ImVec2 v) { return v.x; };
    auto y = [](ImVec2 v) { return v.y; };
    return Sides{
        middle(vs, x, [&](ImVec2 v) { return v.x < c.x && std::abs(v.y - c.y) <= half_h; }),
        middle(vs, y, [&](ImVec2 v) { return v.y < c.y && std::abs(v.x - c.x) <= half_w; }),
        middle(vs, x, [&](ImVec2 v) { return v.x > c.x && std::abs(v.y - c.y) <= half_h; }),
        middle(vs, y, [&](ImVec2 v) { return v.y > c.y && std::abs(v.x - c.x) <= half_w; }),
    };
}

bool on_pixel_centre(float x) { return std::abs(x - std::floor(x) - 0.5f) < 0.02f; }
// The pixel boundary nearest x (halves go up).
float nearest_boundary(float x) { return std::floor(x + 0.5f); }

class Strokes : public ::testing::Test {
protected:
    test::GuiHarness gui{ImVec2(400, 300), false};
    void draw(float scale, const std::function<void()>& paint) {
        ImGui::GetIO().DisplayFramebufferScale = ImVec2(scale, scale);
        gui.frame(paint);
    }
};

TEST_F(Strokes, RectOutlineSidesLandOnFramebufferPixels) {
    struct Case {
        ImRect rect;
        float width, scale;
        Sides expected;
    };
    const Case cases[] = {
        // One pixel inside each edge: the middle runs through the outermost pixels' centres.
        {{20, 30, 220, 130}, 1, 1, {20.5f, 30.5f, 219.5f, 129.5f}},
        // Edges between pixels go to the nearest boundary first.
        {{20.3f, 30.6f, 220.4f, 129.5f}, 1, 1, {20.5f, 31.5f, 219.5f, 129.5f}},
        {{20, 30, 220, 130}, 2, 1, {21, 31, 219, 129}},
        // Widths that cannot be crisp keep their outer edge on a boundary.
        {{20, 30, 220, 130}, 1.5f, 1, {20.75f, 30.75f, 219.25f, 129.25f}},
        // Two framebuffer pixels per point: one point is two pixels, snapped at half points.
        {{20.3f, 30.6f, 220.4f, 129.5f}, 1, 2, {21, 31, 220, 129}},
        // 1.5 pixels per point: 20.2 points is pixel 30.3, snapped to 30 = 20 points.
        {{20.2f, 30.2f, 220.2f, 130.2f}, 1, 1.5f, {20.5f, 30.5f, 219.5f, 129.5f}},
    };
    for (const Case& c : cases) {
        draw(c.scale, [&] { stroke_rect_inside(ImGui::GetWindowDrawList(), c.rect, 16, c.width, ink); });
        const Sides got = side_middles(vertices_of(gui, to_imgui(ink)), c.rect, 16);
        const std::string at = "rect (" + std::to_string(c.rect.Min.x) + ", " + std::to_string(c.rect.Min.y) +
                               ") width " + std::to_string(c.width) + " scale " + std::to_string(c.scale);
        EXPECT_NEAR(got.left, c.expected.left, 0.02f) << at;
        EXPECT_NEAR(got.top, c.expected.top, 0.02f) << at;
        EXPECT_NEAR(got.right, c.expected.right, 0.02f) << at;
        EXPECT_NEAR(got.bottom, c.expected.bottom, 0.02f) << at;
    }
}

TEST_F(Strokes, StraightLinesLandOnFramebufferPixels) {
    struct Case {
        ImVec2 a, b;
        float scale;
        float across, from, to;  // the middle across the line, and its ends along it
    };
    const Case cases[] = {
        {{20, 50}, {220, 50}, 1, 50.5f, 20, 220},  // a line at y covers the pixel row below y
        {{20, 50.5f}, {220, 50.5f}, 1, 50.5f, 20, 220},
        {{20.4f, 50.3f}, {219.6f, 50.3f}, 1, 50.5f, 20, 220},
        {{40.7f, 10}, {40.7f, 60.2f}, 1, 40.5f, 10, 60},
        {{40, 60.2f}, {40, 10.4f}, 1, 40.5f, 10, 60},
        {{20.4f, 50.3f}, {219.6f, 50.3f}, 2, 50.5f, 20.5f, 219.5f},
    };
    for (const Case& c : cases) {
        draw(c.scale, [&] { stroke_line(ImGui::GetWindowDrawList(), c.a, c.b, 1, ink); });
        const std::vector<ImVec2> vs = vertices_of(gui, to_imgui(ink));
        ASSERT_FALSE(vs.empty());
        const bool horizontal = c.a.y == c.b.y;
        auto across = [&](ImVec2 v) { return horizontal ? v.y : v.x; };
        auto along = [&](ImVec2 v) { return horizontal ? v.x : v.y; };
        float from = INFINITY, to = -INFINITY;
        for (const ImVec2& v : vs) {
            from = std::min(from, along(v));
            to = std::max(to, along(v));
        }
        const std::string at = "line (" + std::to_string(c.a.x) + ", " + std::to_string(c.a.y) + ") scale " +
                               std::to_string(c.scale);
        EXPECT_NEAR(middle(vs, across, [](ImVec2) { return true; }), c.across, 0.02f) << at;
        EXPECT_NEAR(from, c.from, 0.02f) << at;
        EXPECT_NEAR(to, c.to, 0.02f) << at;
    }
}

TEST_F(Strokes, SlantedLinesAreDrawnAsGiven) {
    draw(1, [&] { stroke_line(ImGui::GetWindowDrawList(), ImVec2(20.3f, 20.3f), ImVec2(60.3f, 60.3f), 1, ink); });
    // The ends' vertices lie across the diagonal through the given ends, x + y = 40.6 and 120.6.
    const std::vector<ImVec2> vs = vertices_of(gui, to_imgui(ink));
    ASSERT_FALSE(vs.empty());
    for (const ImVec2& v : vs) {
        const float sum = v.x + v.y;
        EXPECT_TRUE(std::abs(sum - 40.6f) < 0.02f || std::abs(sum - 120.6f) < 0.02f) << v.x << ", " << v.y;
    }
}

TEST_F(Strokes, CardBorderAndDividerAreOnePixelOnPixelCentres) {
    for (const ImVec2 at : {ImVec2(20, 30), ImVec2(20.4f, 30.6f)}) {
        ImRect frame;
        draw(1, [&] {
            ImGui::SetCursorScreenPos(at);
            frame = card_frame(theme, no_fade, [] { ImGui::Dummy(ImVec2(100, 40)); });
        });
        const Sides s = side_middles(vertices_of(gui, to_imgui(theme.line)), frame, 16);
        const std::string where = "card at " + std::to_string(at.x) + ", " + std::to_string(at.y);
        for (const float m : {s.left, s.top, s.right, s.bottom}) EXPECT_TRUE(on_pixel_centre(m)) << where << ": " << m;
        // In the frame's outermost pixels: those inside the pixel boundary nearest each edge.
        EXPECT_NEAR(s.left, nearest_boundary(frame.Min.x) + 0.5f, 0.02f) << where;
        EXPECT_NEAR(s.top, nearest_boundary(frame.Min.y) + 0.5f, 0.02f) << where;
        EXPECT_NEAR(s.right, nearest_boundary(frame.Max.x) - 0.5f, 0.02f) << where;
        EXPECT_NEAR(s.bottom, nearest_boundary(frame.Max.y) - 0.5f, 0.02f) << where;
    }

    ImRect space;
    draw(1, [&] {
        divider(theme);
        space = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    });
    const std::vector<ImVec2> vs = vertices_of(gui, to_imgui(theme.line));
    const float y = middle(vs, [](ImVec2 v) { return v.y; }, [](ImVec2) { return true; });
    EXPECT_TRUE(on_pixel_centre(y)) << y;
    EXPECT_NEAR(y, std::floor(space.GetCenter().y) + 0.5f, 0.02f);  // the pixel row holding the space's middle
}

TEST_F(Strokes, ProgressRingTrackAndArcShareTheirMiddle) {
    // ImGui's AddCircle draws half a point inside the radius; the arc is drawn at the radius itself.
    const Rgba track = rgb(10, 200, 10), arc = rgb(10, 10, 200);
    const ImVec2 centre(100.5f, 100.5f);
    draw(1, [&] { paint_progress_ring(ImGui::GetWindowDrawList(), centre, 17, 0.5f, track, arc, 3.5f); });
    auto distance = [&](ImVec2 v) { return std::hypot(v.x - centre.x, v.y - centre.y); };
    auto everywhere = [](ImVec2) { return true; };
    EXPECT_NEAR(middle(vertices_of(gui, to_imgui(track)), distance, everywhere), 17, 0.05f);
    EXPECT_NEAR(middle(vertices_of(gui, to_imgui(arc)), distance, everywhere), 17, 0.05f);
}

}  // namespace
}  // namespace orvane
