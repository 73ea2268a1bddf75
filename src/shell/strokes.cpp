#include "shell/strokes.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The nearest pixel boundary to x on one axis (halves go up, the same on both sides of the origin).
float snap(float x, float origin, float scale) {
    if (!(scale > 0)) return x;
    return origin + std::floor((x - origin) * scale + 0.5f) / scale;
}

ImVec2 snap(ImVec2 p, const PixelGrid& g) {
    return ImVec2(snap(p.x, g.origin.x, g.scale.x), snap(p.y, g.origin.y, g.scale.y));
}

// ImGui draws anti-aliased lines thinner than one point one point wide; the snap must use what is drawn.
float drawn_width(const ImDrawList* dl, float width) {
    return (dl->Flags & ImDrawListFlags_AntiAliasedLines) ? std::max(width, 1.0f) : width;
}

}  // namespace

PixelGrid pixel_grid() {
    PixelGrid g;
    if (ImGui::GetCurrentContext() == nullptr) return g;
    g.origin = ImGui::GetMainViewport()->Pos;
    g.scale = ImGui::GetIO().DisplayFramebufferScale;
    return g;
}

void stroke_rect_inside(ImDrawList* dl, const ImRect& rect, float radius, float width, Rgba colour) {
    if (colour.a == 0 || width <= 0) return;
    const PixelGrid g = pixel_grid();
    const float h = drawn_width(dl, width) / 2;
    // The outer edges on pixel boundaries, the path half the stroke inside them.
    const ImVec2 min = snap(rect.Min, g) + ImVec2(h, h);
    const ImVec2 max = ImMax(snap(rect.Max, g) - ImVec2(h, h), min);
    dl->PathRect(min, max, std::max(radius - width / 2, 0.0f));
    dl->PathStroke(to_imgui(colour), ImDrawFlags_Closed, width);
}

void stroke_line(ImDrawList* dl, ImVec2 a, ImVec2 b, float width, Rgba colour) {
    if (colour.a == 0 || width <= 0) return;
    const PixelGrid g = pixel_grid();
    const float h = drawn_width(dl, width) / 2;
    if (a.y == b.y) {
        const float y = snap(a.y - h, g.origin.y, g.scale.y) + h;
        a = ImVec2(snap(a.x, g.origin.x, g.scale.x), y);
        b = ImVec2(snap(b.x, g.origin.x, g.scale.x), y);
    } else if (a.x == b.x) {
        const float x = snap(a.x - h, g.origin.x, g.scale.x) + h;
        a = ImVec2(x, snap(a.y, g.origin.y, g.scale.y));
        b = ImVec2(x, snap(b.y, g.origin.y, g.scale.y));
    }
    dl->PathLineTo(a);
    dl->PathLineTo(b);
    dl->PathStroke(to_imgui(colour), 0, width);
}

void stroke_circle(ImDrawList* dl, ImVec2 centre, float radius, float width, Rgba colour) {
    if (colour.a == 0 || width <= 0 || radius <= 0) return;
    dl->PathArcToFast(centre, radius, 0, 12);
    dl->_Path.pop_back();  // the full turn ends where it began; the closed stroke joins them
    dl->PathStroke(to_imgui(colour), ImDrawFlags_Closed, width);
}

}  // namespace orvane
