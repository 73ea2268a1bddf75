#pragma once
// The widget kit's painters: the logo and its geometry, the glow texture, gradients, rings, bars, the
// equalizer, the history graph and the chevron. They take a draw list and add shapes; none of them
// takes layout space. Colours are premultiplied (shell/palette.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "shell/fonts.h"
#include "shell/palette.h"

namespace orvane {

// --- gradient fills -------------------------------------------------------------------------------

// A rounded rectangle shaded from a (left or top) to b (right or bottom); edge vertices keep their
// anti-aliasing coverage.
void paint_gradient_rect(ImDrawList* dl, const ImRect& rect, float radius, Rgba a, Rgba b, bool horizontal);
// The same with four corner radii: north-west, north-east, south-west, south-east.
void paint_gradient_shape(ImDrawList* dl, const ImRect& rect, const std::uint8_t radii[4], Rgba a, Rgba b,
                          bool horizontal);
// The outline of a rounded rectangle with corners of radius r_nw, r_ne, r_sw, r_se, clockwise.
std::vector<ImVec2> rounded_rect_points(const ImRect& rect, float r_nw, float r_ne, float r_sw, float r_se);

// Multiplies the opacity of everything drawn into the current window while it lives by k (0..1).
class OpacityScope {
public:
    explicit OpacityScope(float k);
    ~OpacityScope();
    OpacityScope(const OpacityScope&) = delete;
    OpacityScope& operator=(const OpacityScope&) = delete;

private:
    ImDrawList* list_;
    int start_;
    float k_;
};

// --- small shapes shared by the controls -----------------------------------------------------------

void fill_rect(ImDrawList* dl, const ImRect& rect, float radius, Rgba colour);
void fill_circle(ImDrawList* dl, ImVec2 centre, float radius, Rgba colour);
// A soft shadow: the rounded rectangle moved by `offset` and blurred over `blur` points.
void paint_shadow(ImDrawList* dl, const ImRect& rect, float radius, ImVec2 offset, float blur, Rgba colour);
// One code point of `font` at `size`, its ink box centred on `centre`.
void paint_glyph_centered(ImDrawList* dl, ImFont* font, float size, char32_t codepoint, ImVec2 centre, Rgba colour);
// A text's size in `font` at `size`, measured in the form it is drawn in (shell/shown_text.h).
ImVec2 text_size(ImFont* font, float size, std::string_view text);
// UTF-8 of one code point.
std::string glyph_text(char32_t codepoint);

// --- logo -------------------------------------------------------------------------------------------

struct LogoGeometry {
    std::vector<ImVec2> outline;  // closed polygon, 40 points
    std::vector<ImVec2> handle;   // open polyline, 19 points
    ImRect cap, neck, label;
    float liquid_left = 0, liquid_right = 0, liquid_bottom = 0, liquid_radius = 0, handle_width = 0, liquid_top = 0;
};

// Appends 8 points of the arc from `start` to `end` (radians); the start point is not repeated.
void push_arc(std::vector<ImVec2>& points, float cx, float cy, float radius, float start, float end);
LogoGeometry logo_path(const ImRect& rect);
void paint_logo(ImDrawList* dl, const ImRect& rect, Rgba tint, double time, float activity);

// --- glow texture -----------------------------------------------------------------------------------

inline constexpr int glow_texture_side = 128;

// A texture whose pixels the program made, handed to the renderer through ImGui's texture list.
// Destroying it asks the renderer to free its copy; the pixel record stays registered until the
// renderer has done so (see retire_user_texture), so textures made per track do not pile up.
class UserTexture {
public:
    UserTexture(std::string name, int width, int height, const std::vector<std::uint8_t>& rgba);
    ~UserTexture();
    UserTexture(const UserTexture&) = delete;
    UserTexture& operator=(const UserTexture&) = delete;

    const std::string& name() const { return name_; }
    ImTextureRef ref() { return data_->GetTexRef(); }
    const ImTextureData& data() const { return *data_; }

private:
    std::string name_;
    ImTextureData* data_;  // owned; handed over to the context when this object goes
};

// The pixels of the radial glow: white, straight alpha (1 - d)^2.2.
std::vector<std::uint8_t> glow_pixels();
std::unique_ptr<UserTexture> make_glow_texture();
// The texture on `rect`, tinted with `tint`.
void paint_texture(ImDrawList* dl, UserTexture& texture, const ImRect& rect, Rgba tint);

// --- graphs and marks -------------------------------------------------------------------------------

void paint_vertical_gradient(ImDrawList* dl, const ImRect& rect, Rgba top, Rgba bottom);
void paint_progress_ring(ImDrawList* dl, ImVec2 centre, float radius, float fraction, Rgba track, Rgba arc,
                         float stroke_width);
// The arc's points (empty when nothing is drawn): n + 1 points clockwise from 12 o'clock.
std::vector<ImVec2> progress_ring_points(ImVec2 centre, float radius, float fraction);
void paint_progress_bar(ImDrawList* dl, const ImRect& rect, float fraction, Rgba start, Rgba end, bool knob);
void paint_equalizer(ImDrawList* dl, const ImRect& rect, double time, float amplitude, Rgba colour);
// Level of equalizer bar k (0..3) at `time`, 0..1.
float equalizer_level(int k, double time);

struct SparkRange {
    float low = 0, high = 1;
};
SparkRange sparkline_range(const std::vector<float>& values);
std::vector<ImVec2> sparkline_points(const ImRect& rect, const std::vector<float>& values, float low, float high);
void paint_sparkline(ImDrawList* dl, const ImRect& rect, const std::vector<float>& values, Rgba colour);
// The chevron's three points; turn 0 points down, 0.5 left, 1 up.
std::vector<ImVec2> triangle_points(ImVec2 centre, float size, float turn);
void paint_triangle(ImDrawList* dl, ImVec2 centre, float size, float turn, Rgba colour);

}  // namespace orvane
