/*
 * Rasterises the logo's geometry into an RGBA pixel buffer without any graphics device. For each
 * pixel, make_window_icon takes a 4 x 4 grid of points and asks sample_at for the colour at each
 * one. sample_at tests the shapes from front to back and returns the first hit, so the order of
 * its tests is the paint order. The distance and inside helpers answer those tests from
 * coordinates alone, and no state is kept between points.
 */
#include "shell/window_icon.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/maths.h"
#include "shell/painters.h"

namespace orvane {

namespace {

// Channels run from 0 to 255 as floats, and the colour is not multiplied by alpha.
struct Sample {
    float r, g, b, a;
};

float distance_to_segment(ImVec2 p, ImVec2 a, ImVec2 b) {
    const ImVec2 ab = b - a, ap = p - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    // Clamping t keeps the nearest point between a and b; a zero-length segment takes t = 0 and
    // measures to a.
    const float t = len2 > 0 ? clamp01((ap.x * ab.x + ap.y * ab.y) / len2) : 0.0f;
    const ImVec2 d = ap - ab * t;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

float distance_to_polyline(ImVec2 p, const std::vector<ImVec2>& points) {
    // Fewer than two points leave the distance infinite, so every "closer than" test fails. The
    // last point is not joined back to the first here.
    float best = INFINITY;
    for (std::size_t i = 1; i < points.size(); ++i) best = std::min(best, distance_to_segment(p, points[i - 1], points[i]));
    return best;
}

bool inside_polygon(ImVec2 p, const std::vector<ImVec2>& poly) {
    bool inside = false;  // even-odd rule over every edge of the closed polygon
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const ImVec2 a = poly[i], b = poly[j];
        // The first test passes only when the edge's ends lie on different sides of p.y, which
        // also rules out a zero divisor for horizontal edges.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

bool inside_rect(ImVec2 p, const ImRect& r) { return p.x >= r.Min.x && p.x <= r.Max.x && p.y >= r.Min.y && p.y <= r.Max.y; }

// Within `r` rounded with `radius`: the distance to r shrunk by radius on every side is at most radius.
bool inside_rounded(ImVec2 p, const ImRect& r, float radius) {
    const float dx = std::max({r.Min.x + radius - p.x, 0.0f, p.x - (r.Max.x - radius)});
    const float dy = std::max({r.Min.y + radius - p.y, 0.0f, p.y - (r.Max.y - radius)});
    return dx * dx + dy * dy <= radius * radius;
}

Sample scaled(float r, float g, float b, float f, bool cap_all) {
    // Blue starts at 255, so any factor above 1 would overflow the byte range; red and green are
    // capped only on request.
    const float blue = std::min(b * f, 255.0f);
    if (cap_all) return Sample{std::min(r * f, 255.0f), std::min(g * f, 255.0f), blue, 255};
    return Sample{r * f, g * f, blue, 255};
}

std::optional<Sample> sample_at(ImVec2 p, const LogoGeometry& g) {
    // Cap.
    if (inside_rect(p, g.cap) && inside_rounded(p, g.cap, 2.0f)) {
        // The factor falls from 1.15 at the top to 0.75 at the bottom, so red goes from 105.8 to
        // 69.
        const float t = (p.y - g.cap.Min.y) / g.cap.GetHeight();
        return scaled(92, 140, 255, 1.15f - 0.4f * t, false);
    }
    // Label with its drop.
    if (inside_rect(p, g.label) && inside_rounded(p, g.label, 2.5f)) {
        const float r = 0.24f * g.label.GetHeight();
        const ImVec2 c(g.label.GetCenter().x, g.label.GetCenter().y + 2.0f);
        const float dx = p.x - c.x, dy = p.y - c.y;
        const bool in_circle = std::sqrt(dx * dx + dy * dy) <= r;
        // The tip is a triangle standing on the circle's centre line: half-width r at dy = 0, r /
        // 2 at dy = -1.15r, and nothing at -2.3r.
        const bool in_tip = -2.3f * r < dy && dy < 0 && std::fabs(dx) <= r * (1 + dy / (2.3f * r));
        if (in_circle || in_tip) return Sample{92, 140, 255, 255};
        return Sample{250, 251, 254, 255};
    }
    const bool in_body = inside_polygon(p, g.outline);
    // Rim.
    if (in_body && distance_to_polyline(p, g.outline) < 1.6f) return Sample{236, 241, 250, 255};
    // Liquid: rounded at the bottom corners only.
    if (g.liquid_left < p.x && p.x < g.liquid_right && p.y > g.liquid_top && p.y <= g.liquid_bottom) {
        const float r = g.liquid_radius;
        bool inside = true;
        if (p.y > g.liquid_bottom - r) {
            // Between the corners cx equals p.x, so only the height counts; nearer a side, it
            // stops at the corner's centre and the distance rounds it. The clamp needs the liquid
            // to be at least 2r wide.
            const float cx = std::clamp(p.x, g.liquid_left + r, g.liquid_right - r);
            const float dx = p.x - cx, dy = p.y - (g.liquid_bottom - r);
            inside = dx * dx + dy * dy <= r * r;
        }
        if (inside) {
            const float t = clamp01((p.y - g.liquid_top) / (g.liquid_bottom - g.liquid_top));
            return scaled(92, 140, 255, 1.2f - 0.65f * t, true);
        }
    }
    // Glass, neck, handle.
    if (in_body) return Sample{200, 212, 232, 150};
    if (inside_rounded(p, g.neck, 1.0f) && inside_rect(p, g.neck)) return Sample{200, 212, 232, 150};
    // Last in order, so the handle shows only where no other shape covers it.
    if (distance_to_polyline(p, g.handle) < g.handle_width / 2) return Sample{214, 222, 236, 255};
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> make_window_icon() {
    constexpr int n = window_icon_side;
    const LogoGeometry g = logo_path(ImRect(9.5f, 1.0f, 54.5f, 62.0f));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(n) * n * 4, 0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Weights are kept as alpha bytes (W * 255) so that the sums stay exact.
            double weight = 0, r = 0, gr = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                for (int i = 0; i < 4; ++i) {
                    // Points sit at the centres of the sixteen sub-squares, at offsets 0.125,
                    // 0.375, 0.625 and 0.875.
                    const ImVec2 p(x + (i + 0.5f) / 4, y + (k + 0.5f) / 4);
                    if (auto s = sample_at(p, g)) {
                        weight += s->a;
                        r += s->a * static_cast<double>(s->r);
                        gr += s->a * static_cast<double>(s->g);
                        b += s->a * static_cast<double>(s->b);
                    }
                }
            }
            // The pixel stays transparent black from the initial fill, and the divisions below
            // never see a zero weight.
            if (weight == 0) continue;
            std::uint8_t* px = &pixels[(static_cast<std::size_t>(y) * n + x) * 4];
            auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
            px[0] = byte(r / weight);
            px[1] = byte(gr / weight);
            px[2] = byte(b / weight);
            // Alpha averages over all 16 points, misses included, while colour averages over the
            // hits: 4 opaque hits give 1020 / 16 = 63 with the colour undimmed.
            px[3] = byte(weight / 16);
        }
    }
    return pixels;
}

}  // namespace orvane
