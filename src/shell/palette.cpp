/*
 * Colour arithmetic on premultiplied 8-bit colours, and the theme and ImGui style built from one
 * accent. An accent goes through make_theme to give the theme, then both go through build_style,
 * which StyleCache runs only when the accent changes. Colours stay premultiplied until to_imgui,
 * which turns them into the straight alpha ImGui expects.
 */
#include "shell/palette.h"

#include <algorithm>
#include <cmath>

#include "base/maths.h"
#include "shell/type_scale.h"

namespace orvane {

namespace {

std::uint8_t mul_alpha(std::uint8_t x, std::uint8_t a) {
    // Adding 127 before the division rounds to nearest, and an x of 255 gives exactly a.
    return static_cast<std::uint8_t>((static_cast<unsigned>(x) * a + 127u) / 255u);
}

// Needs a nonzero a; to_imgui returns early for zero.
std::uint8_t unmultiply(std::uint8_t c, std::uint8_t a) {
    return round_byte(static_cast<float>(c) * 255.0f / static_cast<float>(a));
}

}  // namespace

// Treats c as opaque: its own alpha is ignored and replaced by a, so a translucent c would be
// scaled twice.
Rgba at_alpha(Rgba c, std::uint8_t a) { return Rgba{mul_alpha(c.r, a), mul_alpha(c.g, a), mul_alpha(c.b, a), a}; }

// Scaling all four channels by the same k keeps the colour premultiplied.
Rgba at_opacity(Rgba c, float k) {
    auto scale = [k](std::uint8_t x) { return round_byte(static_cast<float>(x) * k); };
    return Rgba{scale(c.r), scale(c.g), scale(c.b), scale(c.a)};
}

// Blending premultiplied channels keeps a transparent end from tinting the result. t is not
// clamped here.
Rgba mix(Rgba c1, Rgba c2, float t) {
    auto ch = [t](std::uint8_t x, std::uint8_t y) {
        const float v = static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t;
        return round_byte(v);  // half away from zero
    };
    return Rgba{ch(c1.r, c2.r), ch(c1.g, c2.g), ch(c1.b, c2.b), ch(c1.a, c2.a)};
}

Rgba premultiply(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return at_alpha(Rgba{r, g, b, 255}, a);
}

ImU32 to_imgui(Rgba c) {
    if (c.a == 0) return 0;
    if (c.a == 255) return IM_COL32(c.r, c.g, c.b, 255);
    // Blue's red of 92 at alpha 100 is stored as 36 and comes back as 36 * 255 / 100 = 91.8, so
    // 92. At low alpha the rounding loses more.
    return IM_COL32(unmultiply(c.r, c.a), unmultiply(c.g, c.a), unmultiply(c.b, c.a), c.a);
}

ImVec4 to_imgui_vec4(Rgba c) { return ImGui::ColorConvertU32ToFloat4(to_imgui(c)); }

Rgba accent_color(Accent accent) {
    switch (accent) {
        case Accent::Blue: return rgb(92, 140, 255);
        case Accent::Cyan: return rgb(34, 200, 230);
        case Accent::Purple: return rgb(160, 130, 250);
        case Accent::Pink: return rgb(240, 110, 175);
        case Accent::Green: return rgb(48, 200, 140);
        case Accent::Orange: return rgb(250, 145, 60);
    }
    // Reached only by a value outside the enumerators; it falls back to blue.
    return rgb(92, 140, 255);
}

Theme make_theme(Rgba a) {
    // Moves a channel 35% of the way to 255: 92 becomes 149.
    auto lighten = [](std::uint8_t c) { return round_byte(c + (255.0f - c) * 0.35f); };
    const float luma = 0.299f * a.r + 0.587f * a.g + 0.114f * a.b;
    Theme t;
    t.bg = rgb(8, 8, 11);
    t.panel = rgb(12, 12, 16);
    t.card = Rgba{18, 18, 24, 210};
    t.surface = rgb(20, 20, 26);
    t.surface_hi = rgb(30, 30, 38);
    t.line = white_alpha(22);
    t.text_main = rgb(242, 242, 248);
    t.text_dim = rgb(156, 156, 172);
    t.text_faint = rgb(98, 98, 114);
    t.accent_color = opaque(a);
    t.accent_light = rgb(lighten(a.r), lighten(a.g), lighten(a.b));
    // Dark text goes on bright accents only. Orange has a luma of about 167, the highest of the
    // accent_color set, so all six get white.
    t.on_accent = luma > 170.0f ? rgb(16, 16, 20) : white;
    t.red = rgb(244, 90, 96);
    t.amber = rgb(246, 180, 70);
    t.green = rgb(70, 214, 130);
    return t;
}

void build_style(ImGuiStyle& style, Rgba a, const Theme& theme) {
    // Must come first: it writes the whole colour table, and entries not set below keep these dark
    // defaults.
    ImGui::StyleColorsDark(&style);
    ImVec4* c = style.Colors;
    auto set = [c](ImGuiCol idx, Rgba col) { c[idx] = to_imgui_vec4(col); };

    style.FontSizeBase = type::body;
    style.ItemSpacing = ImVec2(8, 8);
    // Frames are at least 30 high with 14 pt text.
    style.FramePadding = ImVec2(12, 8);
    style.ScrollbarSize = 8.0f;
    style.ScrollbarRounding = 9.0f;

    style.FrameRounding = 9.0f;
    style.GrabRounding = 9.0f;
    style.PopupRounding = 9.0f;
    style.ChildRounding = 9.0f;
    style.TabRounding = 9.0f;
    style.WindowRounding = 0.0f;
    style.FrameBorderSize = 1.0f;
    style.WindowBorderSize = 0.0f;

    set(ImGuiCol_Text, theme.text_main);
    set(ImGuiCol_TextDisabled, theme.text_faint);
    set(ImGuiCol_InputTextCursor, a);
    set(ImGuiCol_TextSelectedBg, at_alpha(a, 100));
    set(ImGuiCol_TextLink, a);
    set(ImGuiCol_NavCursor, a);
    set(ImGuiCol_SliderGrab, rgb(236, 236, 244));
    set(ImGuiCol_SliderGrabActive, white);
    set(ImGuiCol_CheckMark, a);

    set(ImGuiCol_WindowBg, theme.surface);
    set(ImGuiCol_ChildBg, transparent);
    set(ImGuiCol_PopupBg, theme.surface);
    set(ImGuiCol_TableRowBgAlt, theme.surface_hi);
    set(ImGuiCol_FrameBg, at_alpha(black, 90));
    set(ImGuiCol_FrameBgHovered, at_alpha(black, 110));
    set(ImGuiCol_FrameBgActive, at_alpha(black, 130));

    set(ImGuiCol_Separator, theme.line);
    set(ImGuiCol_Border, white_alpha(20));
    set(ImGuiCol_Button, white_alpha(10));
    set(ImGuiCol_ButtonHovered, white_alpha(18));
    set(ImGuiCol_ButtonActive, white_alpha(24));
    set(ImGuiCol_Header, white_alpha(10));
    set(ImGuiCol_HeaderHovered, white_alpha(18));
    set(ImGuiCol_HeaderActive, white_alpha(24));
    set(ImGuiCol_SeparatorHovered, at_alpha(a, 120));
    set(ImGuiCol_SeparatorActive, a);
}

bool StyleCache::apply(ImGuiStyle& style, Rgba accent, const Theme& theme) {
    // Only the accent is compared, which is enough while the theme comes from make_theme with that
    // accent. A theme altered on its own, or a different style object, is not picked up until the
    // accent changes.
    if (style_accent_ && *style_accent_ == accent) return false;
    build_style(style, accent, theme);
    style_accent_ = accent;
    return true;
}

}  // namespace orvane
