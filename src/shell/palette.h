#pragma once
// Colours of the window. Every colour here is 8-bit RGBA with the colour channels premultiplied by
// alpha; Dear ImGui blends straight alpha, so `to_imgui` is the one place where a colour changes form.
#include <cstdint>
#include <optional>

#include <imgui.h>

#include "base/config.h"

namespace orvane {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// An opaque colour.
constexpr Rgba rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Rgba{r, g, b, 255}; }
// The colour's bytes with alpha 255.
constexpr Rgba opaque(Rgba c) { return Rgba{c.r, c.g, c.b, 255}; }
inline constexpr Rgba transparent{0, 0, 0, 0};
inline constexpr Rgba white{255, 255, 255, 255};
inline constexpr Rgba black{0, 0, 0, 255};

// The colour's red, green and blue multiplied by a / 255 with rounding, and alpha a.
Rgba at_alpha(Rgba c, std::uint8_t a);
// Every byte multiplied by k (0..1), rounded and clamped.
Rgba at_opacity(Rgba c, float k);
// White at alpha a: (a, a, a, a).
constexpr Rgba white_alpha(std::uint8_t a) { return Rgba{a, a, a, a}; }
// c1 + (c2 - c1) * t per channel, alpha included, rounded half away from zero and clamped.
Rgba mix(Rgba c1, Rgba c2, float t);
// A straight-alpha colour (an image's pixel) in premultiplied form.
Rgba premultiply(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// Premultiplied to the straight-alpha packed colour that ImGui draws with. A colour of alpha 0 is
// fully transparent (an additive premultiplied colour has no straight-alpha form).
ImU32 to_imgui(Rgba c);
ImVec4 to_imgui_vec4(Rgba c);

// The preset colour of an accent.
Rgba accent_color(Accent accent);

struct Theme {
    Rgba bg, panel, card, surface, surface_hi, line, text_main, text_dim, text_faint;
    Rgba accent_color, accent_light, on_accent, red, amber, green;
    bool operator==(const Theme&) const = default;
};

// The 15 colours of a frame from the animated accent A (alpha 255).
Theme make_theme(Rgba accent);

// Replaces the style's colours and metrics with the window's look for accent A.
void build_style(ImGuiStyle& style, Rgba accent, const Theme& theme);

// Rebuilds the toolkit style only when the accent differs from the one it was last built for.
class StyleCache {
public:
    // True when the style was rebuilt.
    bool apply(ImGuiStyle& style, Rgba accent, const Theme& theme);
    const std::optional<Rgba>& style_accent() const { return style_accent_; }

private:
    std::optional<Rgba> style_accent_;
};

}  // namespace orvane
