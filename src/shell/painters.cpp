/*
 * Paints the window's shapes into ImGui draw lists: gradients, shadows, glyphs, the animated logo,
 * a glow texture and small graphs. Point lists are computed by functions that touch no draw list,
 * and the paint functions fill, stroke or mesh them. Gradients start as a white fill whose new
 * vertices are recoloured afterwards, while meshes reserve their space and write vertices and
 * indices by hand. Animated shapes take the time as an argument and keep no state between frames,
 * so the same input gives the same picture.
 */
#include "shell/painters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/maths.h"
#include "base/text.h"
#include "shell/icons.h"
#include "shell/shown_text.h"
#include "shell/strokes.h"

// Anti-aliased edges must come out the same on every processor: with SSE, ImGui's reciprocal square
// root is rsqrtss, whose last bits differ between processor makers (cmake/gui.cmake).
#ifndef IMGUI_DISABLE_SSE
#error "Dear ImGui must be built with IMGUI_DISABLE_SSE, so that ImRsqrt is the exact 1/sqrtf"
#endif

namespace orvane {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Recolours the vertices [begin, end) of the draw list: colour(pos) scaled by each vertex's coverage.
template <typename ColourAt>
void shade_vertices(ImDrawList* dl, int begin, ColourAt colour_at) {
    // The shape must have been filled in opaque white: a vertex's alpha is then its coverage, 255
    // inside and 0 on the outer fringe. The loop runs to the end of the buffer, so nothing else
    // may be added between taking begin and this call.
    for (int i = begin; i < dl->VtxBuffer.Size; ++i) {
        ImDrawVert& v = dl->VtxBuffer[i];
        const float k = static_cast<float>((v.col >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
        const Rgba c = colour_at(v.pos);
        // Adding 0.5 before truncating rounds to the nearest byte.
        auto ch = [k](std::uint8_t x) { return trunc_byte(x * k + 0.5f); };
        v.col = to_imgui(Rgba{ch(c.r), ch(c.g), ch(c.b), ch(c.a)});
    }
}

void fill_gradient_points(ImDrawList* dl, const ImRect& rect, const std::vector<ImVec2>& points, Rgba a, Rgba b,
                          bool horizontal) {
    // Fewer than three points enclose no area.
    if (points.size() < 3) return;
    const int begin = dl->VtxBuffer.Size;
    dl->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), IM_COL32_WHITE);
    // At least 1, so a flat rectangle doesn't divide by zero.
    const float w = std::max(rect.GetWidth(), 1.0f), h = std::max(rect.GetHeight(), 1.0f);
    shade_vertices(dl, begin, [&](ImVec2 p) {
        // For a rectangle that starts at x = 100 and is 200 wide, a vertex at 150 gives t = 0.25.
        // Fringe vertices lie slightly outside and are clamped to the end colours. As t is linear
        // in the position, interpolating between the outline's vertices gives the gradient without
        // any inner ones.
        const float t = clamp01(horizontal ? (p.x - rect.Min.x) / w : (p.y - rect.Min.y) / h);
        return mix(a, b, t);
    });
}

// One segment for each 1.5 px of radius, within 2 to 16: a radius of 12 gives 8, and anything
// above 22.5 gives 16.
int arc_segments(float radius) { return std::clamp(static_cast<int>(std::ceil(radius / 1.5f)), 2, 16); }

// Quadratic curve from p0 via p1 to p2, sampled at s = step, 2 step, ..., 1 (p0 not repeated).
void push_curve(std::vector<ImVec2>& out, ImVec2 p0, ImVec2 p1, ImVec2 p2, int samples) {
    // The caller has to push p0 itself, which lets curves be chained without doubled points. The
    // last sample has s = 1 and lands on p2. Halfway, at s = 0.5, the points weigh 0.25, 0.5 and
    // 0.25.
    for (int k = 1; k <= samples; ++k) {
        const float s = static_cast<float>(k) / samples;
        const float u = 1.0f - s;
        out.emplace_back(u * u * p0.x + 2 * s * u * p1.x + s * s * p2.x, u * u * p0.y + 2 * s * u * p1.y + s * s * p2.y);
    }
}

void add_mesh_vertex(ImDrawList* dl, ImVec2 pos, Rgba colour) {
    // Needs space from PrimReserve. The white pixel's texture position leaves the vertex colour
    // unchanged by the font atlas.
    dl->PrimWriteVtx(pos, dl->_Data->TexUvWhitePixel, to_imgui(colour));
}

void add_tri(ImDrawList* dl, unsigned base, unsigned a, unsigned b, unsigned c) {
    // The corners count from base, the index of the mesh's first vertex. Read base after
    // PrimReserve, which can restart the numbering, and before the first vertex is written, which
    // advances it.
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + a));
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + b));
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + c));
}

}  // namespace

// --- gradient fills -------------------------------------------------------------------------------

std::vector<ImVec2> rounded_rect_points(const ImRect& r, float r_nw, float r_ne, float r_sw, float r_se) {
    // No radius exceeds half the shorter side, or neighbouring arcs would overlap: a 40 by 10
    // rectangle with radius 8 gets 5. An inverted rectangle gets 0.
    const float limit = std::max(0.0f, std::min(r.GetWidth(), r.GetHeight()) / 2.0f);
    std::vector<ImVec2> points;
    auto corner = [&](float radius, float cx_off, float cy_off, ImVec2 corner_point, float a0) {
        radius = std::min(std::max(radius, 0.0f), limit);
        // A square corner is a single point, since an arc of radius 0 would repeat it several
        // times.
        if (radius <= 0.0f) {
            points.push_back(corner_point);
            return;
        }
        // The two offsets are signs that point from the corner into the rectangle, towards the
        // arc's centre.
        const ImVec2 c(corner_point.x + cx_off * radius, corner_point.y + cy_off * radius);
        const int n = arc_segments(radius);
        // Both ends of the quarter circle are included, so n segments give n + 1 points. The
        // straight sides come from joining one corner's last point to the next one's first.
        for (int k = 0; k <= n; ++k) {
            const float a = a0 + (pi / 2) * k / n;
            points.emplace_back(c.x + radius * std::cos(a), c.y + radius * std::sin(a));
        }
    };
    // Clockwise on screen (y down): north-west, north-east, south-east, south-west.
    corner(r_nw, 1, 1, r.Min, pi);
    corner(r_ne, -1, 1, ImVec2(r.Max.x, r.Min.y), 1.5f * pi);
    corner(r_se, -1, -1, r.Max, 0.0f);
    corner(r_sw, 1, -1, ImVec2(r.Min.x, r.Max.y), 0.5f * pi);
    return points;
}

void paint_gradient_rect(ImDrawList* dl, const ImRect& rect, float radius, Rgba a, Rgba b, bool horizontal) {
    const float r = round_byte(radius);
    fill_gradient_points(dl, rect, rounded_rect_points(rect, r, r, r, r), a, b, horizontal);
}

void paint_gradient_shape(ImDrawList* dl, const ImRect& rect, const std::uint8_t radii[4], Rgba a, Rgba b,
                          bool horizontal) {
    // The radii are in the order north-west, north-east, south-west, south-east, which differs
    // from the clockwise order in which the points are made.
    fill_gradient_points(dl, rect, rounded_rect_points(rect, radii[0], radii[1], radii[2], radii[3]), a, b,
                         horizontal);
}

// --- small shapes -----------------------------------------------------------------------------------

OpacityScope::OpacityScope(float k)
    : list_(ImGui::GetWindowDrawList()), start_(list_->VtxBuffer.Size), k_(clamp01(k)) {}

OpacityScope::~OpacityScope() {
    if (k_ >= 1.0f) return;
    // The start is kept as an index, because the buffer may move when it grows.
    for (int i = start_; i < list_->VtxBuffer.Size; ++i) {
        ImU32& col = list_->VtxBuffer[i].col;
        const auto a = static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xFF);
        const auto scaled = static_cast<ImU32>(std::lround(a * k_));
        col = (col & ~IM_COL32_A_MASK) | (scaled << IM_COL32_A_SHIFT);
    }
}

void fill_rect(ImDrawList* dl, const ImRect& rect, float radius, Rgba colour) {
    if (colour.a == 0) return;
    dl->AddRectFilled(rect.Min, rect.Max, to_imgui(colour), radius);
}

void fill_circle(ImDrawList* dl, ImVec2 centre, float radius, Rgba colour) {
    if (colour.a == 0 || radius <= 0) return;
    dl->AddCircleFilled(centre, radius, to_imgui(colour));
}

void paint_shadow(ImDrawList* dl, const ImRect& rect, float radius, ImVec2 offset, float blur, Rgba colour) {
    if (colour.a == 0) return;
    ImRect r(rect.Min + offset, rect.Max + offset);
    // Too small a blur to show layers, so a single fill does.
    if (blur <= 0.5f) {
        fill_rect(dl, r, radius, colour);
        return;
    }
    // Layers from the widest and faintest inwards approximate a Gaussian edge.
    constexpr int layers = 6;
    // With a blur of 6 the outermost layer has grow = 3 and is expanded by 1.5 px, and the
    // innermost has grow = 0.5 and is shrunk by 1 px. The layers overlap, so the middle adds up to
    // the strongest tone while the rim gets a single faint layer.
    for (int i = layers; i >= 1; --i) {
        const float grow = blur / 2 * static_cast<float>(i) / layers;
        const float share = 1.0f / (layers + 1);
        ImRect layer = r;
        layer.Expand(grow - blur / 4);
        fill_rect(dl, layer, radius + grow, at_opacity(colour, share * 1.6f));
    }
}

std::string glyph_text(char32_t codepoint) {
    std::string s;
    append_utf8(s, codepoint);
    return s;
}

void paint_glyph_centered(ImDrawList* dl, ImFont* font, float size, char32_t codepoint, ImVec2 centre, Rgba colour) {
    if (!font || colour.a == 0) return;
    ImFontBaked* baked = font->GetFontBaked(size);
    // The lookup without fallback gives null for a missing glyph, so the box of a replacement
    // character is never used for centring.
    const ImFontGlyph* glyph = baked ? baked->FindGlyphNoFallback(static_cast<ImWchar>(codepoint)) : nullptr;
    const std::string text = glyph_text(codepoint);
    ImVec2 pos;
    if (glyph && glyph->Visible) {
        // Centres the visible ink and not the advance box, whose side margins would shift an icon.
        // With ink from 2 to 14 and a centre at x = 100, the text starts at 92 and the ink covers
        // 94 to 106.
        pos = ImVec2(centre.x - (glyph->X0 + glyph->X1) / 2, centre.y - (glyph->Y0 + glyph->Y1) / 2);
    } else {
        const ImVec2 s = text_size(font, size, text);
        pos = ImVec2(centre.x - s.x / 2, centre.y - s.y / 2);
    }
    // One glyph, drawn as it is: icons and marks need no shaping.
    probe_text(text, pos, size, to_imgui(colour), font, text);
    dl->AddText(font, size, pos, to_imgui(colour), text.data(), text.data() + text.size());
}

ImVec2 text_size(ImFont* font, float size, std::string_view text) {
    if (!font) return ImVec2(0, 0);
    // The size belongs to the form shown_text returns for this font, which can differ from the
    // text passed in.
    const std::string_view shown = shown_text(font, text);
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, shown.data(), shown.data() + shown.size());
}

// --- logo -------------------------------------------------------------------------------------------

void push_arc(std::vector<ImVec2>& points, float cx, float cy, float radius, float start, float end) {
    // Starts at k = 1 and so leaves out the arc's first point, which the caller has already
    // pushed.
    for (int k = 1; k <= 8; ++k) {
        const float a = start + static_cast<float>(k) * (end - start) / 8.0f;
        points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
}

LogoGeometry logo_path(const ImRect& rect) {
    const float w = rect.GetWidth(), h = rect.GetHeight();
    const ImVec2 p = rect.Min;
    auto at = [&](float x, float y) { return ImVec2(p.x + x, p.y + y); };
    LogoGeometry g;

    // Runs clockwise on screen from the right of the neck to its left, and the closing edge spans
    // the opening. The bottom corners use a radius of 0.16 w in both directions, so they stay
    // round when the rectangle isn't square. For w = 100 and h = 200 the right corner is centred
    // on (68, 181), starts at (84, 181) and ends at (68, 197).
    auto& o = g.outline;
    o.push_back(at(0.55f * w, 0.20f * h));
    push_curve(o, at(0.55f * w, 0.20f * h), at(0.84f * w, 0.21f * h), at(0.84f * w, 0.36f * h), 10);
    o.push_back(at(0.84f * w, 0.985f * h - 0.16f * w));
    push_arc(o, p.x + 0.68f * w, p.y + 0.985f * h - 0.16f * w, 0.16f * w, 0.0f, pi / 2);
    o.push_back(at(0.19f * w, 0.985f * h));
    push_arc(o, p.x + 0.19f * w, p.y + 0.985f * h - 0.16f * w, 0.16f * w, pi / 2, pi);
    o.push_back(at(0.03f * w, 0.36f * h));
    push_curve(o, at(0.03f * w, 0.36f * h), at(0.03f * w, 0.21f * h), at(0.27f * w, 0.20f * h), 10);

    auto& hd = g.handle;
    hd.push_back(at(0.56f * w, 0.15f * h));
    // The first curve ends where the second begins, so the handle is one unbroken line.
    push_curve(hd, at(0.56f * w, 0.15f * h), at(0.97f * w, 0.25f * h), at(0.955f * w, 0.38f * h), 10);
    push_curve(hd, at(0.955f * w, 0.38f * h), at(0.95f * w, 0.52f * h), at(0.78f * w, 0.58f * h), 8);

    g.cap = ImRect(at(0.22f * w, 0.0f), at(0.60f * w, 0.125f * h));
    g.neck = ImRect(at(0.26f * w, 0.10f * h), at(0.56f * w, 0.215f * h));
    g.label = ImRect(at(0.16f * w, 0.56f * h), at(0.71f * w, 0.86f * h));
    // The liquid is inset by 0.075 w from the sides and bottom of the outline: 0.03 + 0.075 =
    // 0.105 on the left and 0.84 - 0.075 = 0.765 on the right. Its corner radius shrinks by the
    // same amount, 0.16 - 0.075 = 0.085, which keeps the two curves parallel. A change to the
    // outline has to be carried over to these numbers.
    g.liquid_left = p.x + 0.105f * w;
    g.liquid_right = p.x + 0.765f * w;
    g.liquid_bottom = p.y + 0.985f * h - 0.075f * w;
    g.liquid_radius = std::max(0.085f * w, 1.0f);
    g.handle_width = 0.1f * w;
    g.liquid_top = p.y + 0.43f * h;
    return g;
}

namespace {

Rgba toward_white(Rgba c, float k) {
    // Moves each channel the share k of its way to 255: 100 with k = 0.4 becomes 162. The result
    // is built from three channels, so the alpha of c is not passed on.
    auto ch = [k](std::uint8_t x) { return round_byte(x + (255.0f - x) * k); };
    return rgb(ch(c.r), ch(c.g), ch(c.b));
}

Rgba darker(Rgba c, float k) {
    auto ch = [k](std::uint8_t x) { return round_byte(x * k); };
    return rgb(ch(c.r), ch(c.g), ch(c.b));
}

float liquid_surface(const LogoGeometry& g, float u, float amplitude, float t, float activity) {
    // Two waves travel in opposite directions, because t enters them with opposite signs. The
    // division by 1.5, the sum of their weights, keeps the surface within one amplitude of
    // liquid_top. Activity speeds up the first wave.
    return g.liquid_top +
           amplitude * (std::sin(5 * u + (2 * activity + 2.2f) * t) + 0.5f * std::sin(9 * u - 3.1f * t)) / 1.5f;
}

float liquid_floor(const LogoGeometry& g, float x) {
    const float r = g.liquid_radius;
    // Between the corners xc equals x and the floor is flat at liquid_bottom. In a corner xc stays
    // at the arc's centre and the floor follows the circle, up to liquid_bottom - r at the very
    // side.
    const float xc = std::clamp(x, g.liquid_left + r, g.liquid_right - r);
    return (g.liquid_bottom - r) + std::sqrt(std::max(r * r - (x - xc) * (x - xc), 0.0f));
}

}  // namespace

void paint_logo(ImDrawList* dl, const ImRect& rect, Rgba c, double time, float activity) {
    // The blocks below paint from back to front, so their order matters: the liquid goes over the
    // glass, the rim over the liquid, the cap over the neck, and the label over the body.
    const LogoGeometry g = logo_path(rect);
    const float w = rect.GetWidth(), h = rect.GetHeight();
    const ImVec2 p = rect.Min;
    const float t = static_cast<float>(time);
    const float a = activity;
    const Rgba light = toward_white(c, 0.4f), dark = darker(c, 0.7f);
    const Rgba cap_light = toward_white(c, 0.35f), cap_dark = darker(c, 0.65f), foam = toward_white(c, 0.65f);

    // Ground shadow.
    const ImVec2 sc((rect.Min.x + rect.Max.x) / 2 - 0.04f * w, rect.Max.y + 0.01f * h);
    // The radius is far larger than the bar is high, so ImGui limits it and the ends come out
    // fully round.
    fill_rect(dl, ImRect(sc.x - 0.45f * w, sc.y - 0.03f * h, sc.x + 0.45f * w, sc.y + 0.03f * h), round_byte(w),
              at_alpha(black, 90));

    // Handle.
    dl->AddPolyline(g.handle.data(), static_cast<int>(g.handle.size()), to_imgui(Rgba{161, 168, 180, 200}), 0,
                    g.handle_width);
    // The same path again, narrower and lighter, gives the handle its shine.
    dl->AddPolyline(g.handle.data(), static_cast<int>(g.handle.size()), to_imgui(white_alpha(150)), 0,
                    0.35f * g.handle_width);

    // Glass, shaded across by the colour stops.
    {
        // The colour stops span the outline's own width. It is narrower than the rectangle, so
        // measuring by the rectangle would cut off the end stops.
        float min_x = g.outline[0].x, max_x = g.outline[0].x;
        for (const ImVec2& q : g.outline) {
            min_x = std::min(min_x, q.x);
            max_x = std::max(max_x, q.x);
        }
        const int begin = dl->VtxBuffer.Size;
        dl->AddConvexPolyFilled(g.outline.data(), static_cast<int>(g.outline.size()), IM_COL32_WHITE);
        struct Stop {
            float u;
            Rgba c;
        };
        static constexpr Stop stops[] = {{0.0f, {58, 60, 66, 70}},
                                         {0.22f, {46, 46, 46, 46}},
                                         {0.70f, {18, 19, 22, 26}},
                                         {1.0f, {34, 36, 42, 54}}};
        shade_vertices(dl, begin, [&](ImVec2 q) {
            const float u = clamp01((q.x - min_x) / std::max(max_x - min_x, 1.0f));
            for (int i = 1; i < 4; ++i) {
                // Takes the first stop at or beyond u and mixes from the one before it: u = 0.46
                // lies between 0.22 and 0.70 and mixes them half and half.
                if (u <= stops[i].u) return mix(stops[i - 1].c, stops[i].c, (u - stops[i - 1].u) / (stops[i].u - stops[i - 1].u));
            }
            return stops[3].c;
        });
    }

    // Liquid: 29 columns, surface and floor.
    const float amplitude = (0.018f * a + 0.01f) * h;
    const float depth = g.liquid_bottom - g.liquid_top;
    auto liquid_colour = [&](float y, float u) {
        // Zero is the resting level, so a wave crest above it keeps the lightest colour.
        const float v = clamp01((y - g.liquid_top) / depth);
        // The upper 35 percent goes from light to c, the rest from c to dark. At v = 0.675 the
        // colour is halfway between c and dark.
        const Rgba base = v < 0.35f ? mix(light, c, v / 0.35f) : mix(c, dark, (v - 0.35f) / 0.65f);
        // Darkens towards the sides to make the body look round: 0.35 at either edge, about 0.04 a
        // quarter of the way in and 0 in the middle.
        const float k = clamp01(0.35f * std::pow(std::fabs(2 * u - 1), 3.0f));
        return mix(base, black, k);
    };
    std::vector<ImVec2> surface;
    {
        constexpr int columns = 29;
        // The reserved counts must match what is written: 28 strips of two triangles take 168
        // indices, and 29 columns of two vertices take 58.
        dl->PrimReserve((columns - 1) * 6, columns * 2);
        const unsigned base = dl->_VtxCurrentIdx;
        for (int i = 0; i < columns; ++i) {
            const float u = static_cast<float>(i) / (columns - 1);
            const float x = g.liquid_left + i * (g.liquid_right - g.liquid_left) / (columns - 1);
            const float ys = liquid_surface(g, u, amplitude, t, a);
            const float yb = liquid_floor(g, x);
            // Kept so that the surface lines further down follow the edge of this mesh exactly.
            surface.emplace_back(x, ys);
            add_mesh_vertex(dl, ImVec2(x, ys), at_alpha(liquid_colour(ys, u), 235));
            add_mesh_vertex(dl, ImVec2(x, yb), at_alpha(liquid_colour(yb, u), 245));
        }
        for (unsigned i = 1; i < columns; ++i) {
            // Column i has its surface at vertex 2i and its floor at 2i + 1, so these two
            // triangles fill the strip between columns i - 1 and i.
            add_tri(dl, base, 2 * i - 2, 2 * i - 1, 2 * i);
            add_tri(dl, base, 2 * i - 1, 2 * i + 1, 2 * i);
        }
    }

    // Bubbles.
    struct Bubble {
        float x, speed, radius;
    };
    static constexpr Bubble bubbles[] = {{0.30f, 0.45f, 0.032f}, {0.62f, 0.60f, 0.024f}, {0.47f, 0.38f, 0.020f},
                                         {0.78f, 0.52f, 0.018f}};
    const float ppp = dl->_Data->InitialFringeScale > 0 ? 1.0f / dl->_Data->InitialFringeScale : 1.0f;
    for (int n = 0; n < 4; ++n) {
        const float span = g.liquid_right - g.liquid_left;
        const float x = g.liquid_left + bubbles[n].x * span + 0.02f * w * std::sin(3 * t + n);
        // The offset of 0.31 for each bubble keeps them from rising together. The fractional part
        // f runs from 0 near the floor to 1 at the surface and then starts again.
        const float phase_raw = 0.31f * n + bubbles[n].speed * t * (a + 0.6f);
        const float f = phase_raw - std::floor(phase_raw);
        const float y0 = liquid_floor(g, x) - 0.04f * h;
        const float y1 = liquid_surface(g, (x - g.liquid_left) / span, amplitude, t, a);
        const float y = y0 - (y0 - y1) * f;
        // Fades in over the first sixth of the rise and out over the last fifth, with a peak of
        // 0.55. The jump back to the floor therefore happens while the bubble is invisible.
        const float alpha = clamp01(std::min(5 * (1 - f), 1.0f) * std::min(6 * f, 1.0f) * 0.55f);
        const Rgba ring = white_alpha(trunc_byte(255 * alpha));
        if (ring.a > 0) {
            // The line width follows the pixel density but has a lower bound: a fringe scale of 1
            // gives 0.8, and 0.5 gives 0.48.
            stroke_circle(dl, ImVec2(x, y), bubbles[n].radius * w, 0.8f * std::max(1.0f / ppp, 0.6f), ring);
        }
    }

    // Surface lines.
    {
        std::vector<ImVec2> lowered = surface;
        for (ImVec2& q : lowered) q.y += 1.5f;
        dl->AddPolyline(lowered.data(), static_cast<int>(lowered.size()), to_imgui(at_alpha(light, 90)), 0, 2.0f);
        dl->AddPolyline(surface.data(), static_cast<int>(surface.size()), to_imgui(at_alpha(foam, 235)), 0, 1.1f);
    }

    // Body rim.
    dl->AddPolyline(g.outline.data(), static_cast<int>(g.outline.size()), to_imgui(white_alpha(185)),
                    ImDrawFlags_Closed, 1.2f);

    // Neck.
    paint_gradient_rect(dl, g.neck, 1.5f, white_alpha(120), Rgba{60, 63, 69, 80}, true);
    stroke_rect_inside(dl, g.neck, 2.0f, 0.8f, white_alpha(120));

    // Cap with grooves and a highlight.
    {
        const std::uint8_t r = round_byte(0.06f * w);
        const std::uint8_t radii[4] = {r, r, r, r};
        paint_gradient_shape(dl, g.cap, radii, cap_light, cap_dark, true);
        const float cw = g.cap.GetWidth(), ch = g.cap.GetHeight();
        for (int k = 1; k <= 4; ++k) {
            // Four grooves split the cap into five equal parts.
            const float x = g.cap.Min.x + k * cw / 5;
            stroke_line(dl, ImVec2(x, g.cap.Min.y + 0.2f * ch), ImVec2(x, g.cap.Max.y - 0.15f * ch), 0.8f,
                        at_alpha(black, 60));
        }
        stroke_line(dl, ImVec2(g.cap.Min.x + 1.5f, g.cap.Min.y + 0.8f), ImVec2(g.cap.Max.x - 1.5f, g.cap.Min.y + 0.8f),
                    0.9f, white_alpha(150));
    }

    // Label with its drop.
    {
        // Painted before the label so that only the part reaching past its edges is seen.
        paint_shadow(dl, g.label, round_byte(0.08f * w), ImVec2(0, 1), 6.0f, at_alpha(black, 70));
        const std::uint8_t r = round_byte(0.07f * w);
        const std::uint8_t radii[4] = {r, r, r, r};
        paint_gradient_shape(dl, g.label, radii, rgb(252, 253, 255), rgb(222, 228, 238), true);
        const float s = 0.72f * g.label.GetHeight();
        const ImVec2 dc(g.label.GetCenter().x, g.label.GetCenter().y - 0.02f * g.label.GetHeight());
        // Uses the logo's own colour, so the mark changes with it.
        paint_glyph_centered(dl, font_of(Family::PhFill), s, icon::drop, dc, c);
        fill_circle(dl, ImVec2(dc.x - 0.12f * s, dc.y + 0.1f * s), 0.07f * s, white_alpha(200));
    }

    // Glass highlights.
    {
        const std::uint8_t r = round_byte(0.03f * w);
        const std::uint8_t radii[4] = {r, r, r, r};
        paint_gradient_shape(dl, ImRect(p.x + 0.085f * w, p.y + 0.38f * h, p.x + 0.135f * w, p.y + 0.90f * h), radii,
                             white_alpha(170), transparent, false);
        fill_circle(dl, ImVec2(p.x + 0.11f * w, p.y + 0.315f * h), 0.03f * w, white_alpha(190));
        paint_gradient_rect(dl, ImRect(p.x + 0.75f * w, p.y + 0.42f * h, p.x + 0.78f * w, p.y + 0.80f * h), 1.0f,
                            transparent, white_alpha(60), false);
    }
}

// --- glow texture -----------------------------------------------------------------------------------

UserTexture::UserTexture(std::string name, int width, int height, const std::vector<std::uint8_t>& rgba)
    : name_(std::move(name)), data_(IM_NEW(ImTextureData)()) {
    data_->Create(ImTextureFormat_RGBA32, width, height);
    // Copies no more than the smaller of the two sizes, so a vector that doesn't match the
    // dimensions can't be read or written past its end.
    const std::size_t bytes = std::min(rgba.size(), static_cast<std::size_t>(data_->GetSizeInBytes()));
    std::copy(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(bytes), static_cast<unsigned char*>(data_->GetPixels()));
    data_->UseColors = true;
    // Comes last, when the pixels are already in place.
    ImGui::RegisterUserTexture(data_);
}

// The data is handed over and not deleted, because draw commands and the renderer can still refer
// to the texture at this point.
UserTexture::~UserTexture() { retire_user_texture(data_); }

std::vector<std::uint8_t> glow_pixels() {
    constexpr int n = glow_texture_side;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * n * 4);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Maps pixel centres to the range -1 to 1, which makes the glow symmetric.
            const float x = (i + 0.5f) / n * 2 - 1, y = (j + 0.5f) / n * 2 - 1;
            // The limit of 1 makes the corners outside the circle fully transparent.
            const float d = std::min(std::sqrt(x * x + y * y), 1.0f);
            // The power makes the glow fall off quickly: halfway out, 0.5 to the power 2.2 is
            // about 0.22, an alpha of 55.
            const auto alpha = trunc_byte(std::pow(1 - d, 2.2f) * 255);
            std::uint8_t* q = &px[(static_cast<std::size_t>(j) * n + i) * 4];
            // Straight alpha, as ImGui blends it.
            q[0] = q[1] = q[2] = 255;
            q[3] = alpha;
        }
    }
    return px;
}

std::unique_ptr<UserTexture> make_glow_texture() {
    return std::make_unique<UserTexture>("glow", glow_texture_side, glow_texture_side, glow_pixels());
}

void paint_texture(ImDrawList* dl, UserTexture& texture, const ImRect& rect, Rgba tint) {
    if (tint.a == 0) return;
    dl->AddImage(texture.ref(), rect.Min, rect.Max, ImVec2(0, 0), ImVec2(1, 1), to_imgui(tint));
}

// --- graphs and marks -------------------------------------------------------------------------------

void paint_vertical_gradient(ImDrawList* dl, const ImRect& rect, Rgba top, Rgba bottom) {
    // Four vertices and two triangles that share the diagonal from top right to bottom left. There
    // is no fringe, so the edges are not anti-aliased.
    dl->PrimReserve(6, 4);
    const unsigned base = dl->_VtxCurrentIdx;
    add_mesh_vertex(dl, rect.Min, top);
    add_mesh_vertex(dl, ImVec2(rect.Max.x, rect.Min.y), top);
    add_mesh_vertex(dl, ImVec2(rect.Min.x, rect.Max.y), bottom);
    add_mesh_vertex(dl, rect.Max, bottom);
    add_tri(dl, base, 0, 1, 2);
    add_tri(dl, base, 1, 2, 3);
}

std::vector<ImVec2> progress_ring_points(ImVec2 centre, float radius, float fraction) {
    const float f = clamp01(fraction);
    std::vector<ImVec2> points;
    // The negated test also returns no points for NaN.
    if (!(f > 0)) return points;
    // A full ring has 64 segments, a quarter has 16, and a tiny fraction still has 2.
    const int n = std::max(static_cast<int>(std::ceil(64 * f)), 2);
    for (int k = 0; k <= n; ++k) {
        // Starts at the top and runs clockwise, since y points down. A fraction of 0.25 ends at
        // angle 0, on the right.
        const float angle = -pi / 2 + 2 * pi * f * k / n;
        points.emplace_back(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    }
    return points;
}

void paint_progress_ring(ImDrawList* dl, ImVec2 centre, float radius, float fraction, Rgba track, Rgba arc,
                         float stroke_width) {
    // The track is drawn before the early return, so an empty ring still shows.
    stroke_circle(dl, centre, radius, stroke_width, track);
    const std::vector<ImVec2> points = progress_ring_points(centre, radius, fraction);
    if (points.empty() || stroke_width <= 0 || arc.a == 0) return;
    dl->AddPolyline(points.data(), static_cast<int>(points.size()), to_imgui(arc), 0, stroke_width);
}

void paint_progress_bar(ImDrawList* dl, const ImRect& rect, float fraction, Rgba start, Rgba end, bool knob) {
    const float h = rect.GetHeight();
    fill_rect(dl, rect, std::round(h / 2), white_alpha(34));
    // The filled part is never shorter than the bar is high, which leaves room for its round ends:
    // at 200 by 6, a fraction of 0.01 gives 6 px and not 2.
    const float x_e = rect.Min.x + std::max(rect.GetWidth() * clamp01(fraction), h);
    paint_gradient_rect(dl, ImRect(rect.Min, ImVec2(x_e, rect.Max.y)), h / 2, start, end, true);
    if (knob) {
        const ImVec2 k(x_e, (rect.Min.y + rect.Max.y) / 2);
        fill_circle(dl, k, h + 4, at_alpha(end, 50));
        fill_circle(dl, k, h + 1.5f, white);
    }
}

float equalizer_level(int k, double t) {
    static constexpr double params[4][4] = {
        {7.3, 0, 3.72, 0}, {9.1, 1.7, 5.04, 1}, {6.2, 3.4, 4.38, 2}, {8.4, 5.1, 5.46, 3}};
    const double* q = params[k];
    // k must be 0 to 3. Each row holds the speed and phase of two sines. Both are scaled to 0..1
    // and weighted 0.75 and 0.25, so the level stays within 0..1.
    return static_cast<float>(0.75 * (std::sin(q[0] * t + q[1]) + 1) / 2 + 0.25 * (std::sin(q[2] * t + q[3]) + 1) / 2);
}

void paint_equalizer(ImDrawList* dl, const ImRect& rect, double time, float amplitude, Rgba colour) {
    // Three gaps of 2 px separate the four bars: a width of 26 gives bars of 5.
    const float b = (rect.GetWidth() - 6) / 4;
    const float radius = round_byte(b / 2);
    for (int k = 0; k < 4; ++k) {
        const float x = rect.Min.x + k * (b + 2);
        // With an amplitude of 0 the bars rest at 18 percent of the height, and with 1 they reach
        // up to the full height.
        const float height = (equalizer_level(k, time) * 0.82f * amplitude + 0.18f) * rect.GetHeight();
        fill_rect(dl, ImRect(x, rect.Max.y - height, x + b, rect.Max.y), radius, colour);
    }
}

SparkRange sparkline_range(const std::vector<float>& values) {
    float hi = -INFINITY, lo = INFINITY;
    for (float v : values) {
        if (std::isnan(v)) continue;
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    }
    // An empty list ends up here as well, since hi and lo keep their infinite start values.
    if (hi < lo) hi = lo = 0;  // nothing but NaN
    // The least span of 0.12 keeps small noise from filling the whole graph.
    const float span = std::max(hi - lo, 0.12f);
    // The window is 1.3 spans high and centred on the values: 0.40 to 0.60 gives low = 0.37 and
    // high = 0.63. When low is held at 0 the window moves up instead of shrinking.
    const float low = std::max((hi + lo) / 2 - 0.65f * span, 0.0f);
    // Limited to 1, but at least 0.01 above low, because sparkline_points divides by the
    // difference.
    const float high = std::max(std::min(low + 1.3f * span, 1.0f), low + 0.01f);
    return SparkRange{low, high};
}

std::vector<ImVec2> sparkline_points(const ImRect& rect, const std::vector<float>& values, float low, float high) {
    std::vector<ImVec2> points;
    const std::size_t n = values.size();
    // One value makes no line, and the step below would divide by zero.
    if (n < 2) return points;
    for (std::size_t i = 0; i < n; ++i) {
        const float x = rect.Min.x + rect.GetWidth() * static_cast<float>(i) / static_cast<float>(n - 1);
        // NaN is drawn on the bottom edge, so each value keeps its place along x.
        const float level = std::isnan(values[i]) ? 0.0f : clamp01((values[i] - low) / (high - low));
        points.emplace_back(x, rect.Max.y - level * rect.GetHeight());
    }
    return points;
}

void paint_sparkline(ImDrawList* dl, const ImRect& rect, const std::vector<float>& values, Rgba colour) {
    if (values.size() < 2) return;
    const SparkRange range = sparkline_range(values);
    const std::vector<ImVec2> points = sparkline_points(rect, values, range.low, range.high);
    const int n = static_cast<int>(points.size());
    dl->PrimReserve((n - 1) * 6, n * 2);
    const unsigned base = dl->_VtxCurrentIdx;
    for (const ImVec2& q : points) {
        // Each point gives a pair of vertices, tinted on the line and transparent at the bottom,
        // so the area under the line fades downwards.
        add_mesh_vertex(dl, q, at_alpha(colour, 70));
        add_mesh_vertex(dl, ImVec2(q.x, rect.Max.y), transparent);
    }
    for (unsigned i = 1; i < static_cast<unsigned>(n); ++i) {
        add_tri(dl, base, 2 * i - 2, 2 * i - 1, 2 * i);
        add_tri(dl, base, 2 * i - 1, 2 * i, 2 * i + 1);
    }
    dl->AddPolyline(points.data(), n, to_imgui(colour), 0, 1.6f);
    // Marks the last value in the list.
    fill_circle(dl, points.back(), 2.6f, colour);
}

std::vector<ImVec2> triangle_points(ImVec2 centre, float s, float turn) {
    // One unit of turn is half a circle. At 0 the tip points down, at 0.5 left and at 1 up, so
    // animating from 0 to 1 flips the mark.
    const float theta = turn * pi;
    const float c = std::cos(theta), sn = std::sin(theta);
    const ImVec2 raw[3] = {ImVec2(-s, -s / 2), ImVec2(0, s / 2), ImVec2(s, -s / 2)};
    std::vector<ImVec2> points;
    for (const ImVec2& q : raw) points.emplace_back(centre.x + q.x * c - q.y * sn, centre.y + q.x * sn + q.y * c);
    return points;
}

void paint_triangle(ImDrawList* dl, ImVec2 centre, float size, float turn, Rgba colour) {
    if (colour.a == 0) return;
    const std::vector<ImVec2> points = triangle_points(centre, size, turn);
    // The path is left open, so two strokes meet at the tip and no base line is drawn.
    dl->AddPolyline(points.data(), 3, to_imgui(colour), 0, 1.8f);
}

}  // namespace orvane
