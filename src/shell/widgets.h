#pragma once
// The widget kit's controls and text helpers, drawn on the current ImGui window. Each control takes
// its colours from the frame's Theme; its animation state lives in the context (shell/motion.h).
// Controls are keyed by their label (or the bound value's address); callers PushID around repeats.
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "shell/fonts.h"
#include "shell/painters.h"
#include "shell/palette.h"
#include "shell/type_scale.h"

namespace orvane {

struct Response {
    ImRect rect;
    ImGuiID id = 0;
    bool hovered = false;
    bool clicked = false;
    bool held = false;  // a pointer button pressed on it and not yet released
    bool changed = false;
};

enum class Sense { Hover, Click };

// Takes exactly `size` at the cursor. A click sense makes it focusable and clickable under `id`.
Response allocate_exact(ImVec2 size, Sense sense, ImGuiID id);
// Whether the current scope is disabled (ImGui::BeginDisabled).
bool ui_disabled();

// While it lives, what is painted by hand into the current window follows the style's alpha, as
// ImGui's own widgets do: inside ImGui::BeginDisabled it dims by style.DisabledAlpha. Every control
// of the kit paints under one; so does a page's own hand-painted control.
class StyleAlpha : OpacityScope {
public:
    StyleAlpha() : OpacityScope(ImGui::GetStyle().Alpha) {}
};

// How a box sits against its anchor: the anchor at the box's left edge, centre or right edge, or at its
// top, middle or bottom (in this order, from the box's start to its end).
enum class Align { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };
// The left (top) edge of a box `extent` wide (high) placed against `anchor`.
float aligned_start(float anchor, float extent, Align align);
float aligned_start(float anchor, float extent, VAlign align);

// --- text ------------------------------------------------------------------------------------------

struct RichText {
    std::string text;
    float size = type::body;
    Family family = Family::Proportional;
};
RichText bold_text(std::string text, float size);
// A label in the layout.
void label(const RichText& text, Rgba colour);
void label(std::string_view text, float size, Rgba colour, Family family = Family::Proportional);

// Laid-out text ready to paint.
struct Galley {
    std::string text;
    Family family = Family::Proportional;
    float size = type::body;
    Rgba colour;
    float letter_spacing = 0.0f;
    ImVec2 extent;  // width and line height
};
// One line cut with "…" where it does not fit in max(max_width, 10).
Galley line_galley(std::string_view text, Family family, float size, Rgba colour, float max_width);
// The text unwrapped, with extra space after every character.
Galley nowrap_galley(std::string_view text, Family family, float size, Rgba colour, float letter_spacing);
void paint_galley(ImDrawList* dl, ImVec2 top_left, const Galley& galley);

// --- controls --------------------------------------------------------------------------------------

Response toggle_switch(const Theme& theme, bool& value);
Response toggle_row(const Theme& theme, bool& value, std::string_view title, std::string_view subtitle = {});
void card_header(const Theme& theme, char32_t icon, std::string_view title, std::string_view subtitle = {});
void paint_icon_tile(ImDrawList* dl, const Theme& theme, const ImRect& rect, char32_t glyph, bool selected);
Response chip(const Theme& theme, bool selected, std::string_view label_text);
Response badge(std::string_view text, Rgba colour, bool live);
// The badge placed against the anchor (x, y) by `halign` and `valign`; gives its rectangle.
ImRect paint_badge(ImDrawList* dl, float x, float y, Align halign, VAlign valign, std::string_view text, Rgba colour,
                   bool live);
// `icon` is a glyph's UTF-8 (glyph_text) or empty; so may be `label_text`. The button is as wide as its
// text and padding, or `min_width` when that is wider.
Response pill_button(const Theme& theme, bool secondary, std::string_view icon, std::string_view label_text,
                     std::optional<float> min_width = std::nullopt);
Response icon_button(const Theme& theme, char32_t glyph, float side, bool enabled);
Response media_button(ImGuiID key, float cx, float cy, float radius, char32_t glyph, bool primary);
void divider(const Theme& theme);

}  // namespace orvane
