#pragma once
// Thin strokes on the pixel grid. An anti-aliased line of whole-pixel width is crisp only when its
// edges fall on pixel boundaries, that is when its middle runs through pixel centres. ImGui's AddRect
// and AddLine add half a point to what they get, so a border already inset by half its width landed
// between two pixels and came out two pixels wide and faint. These helpers build the path themselves
// and move straight edges to the nearest framebuffer pixel boundary (io.DisplayFramebufferScale), so
// strokes are crisp at scale 1 and move by less than half a pixel at other scales. Fills are left
// where they are.
#include <imgui.h>
#include <imgui_internal.h>

#include "shell/palette.h"

namespace orvane {

// The framebuffer's pixel grid in points: where pixel (0, 0) starts and pixels per point.
struct PixelGrid {
    ImVec2 origin{0, 0};
    ImVec2 scale{1, 1};
};
// The grid of the frame being drawn (the main viewport at the framebuffer scale).
PixelGrid pixel_grid();

// A border `width` wide inside `rect`, its outer edge rounded with `radius`; the edges are snapped.
void stroke_rect_inside(ImDrawList* dl, const ImRect& rect, float radius, float width, Rgba colour);
// A line centred on a–b. Horizontal and vertical lines are snapped across and their ends to pixel
// boundaries; slanted lines are drawn as given.
void stroke_line(ImDrawList* dl, ImVec2 a, ImVec2 b, float width, Rgba colour);
// A circle outline whose middle runs at `radius` around `centre`. Not snapped: a curve has no edge to
// align, rings share their centre with fills and arcs drawn unsnapped, and moving rings would step.
void stroke_circle(ImDrawList* dl, ImVec2 centre, float radius, float width, Rgba colour);

}  // namespace orvane
