/*
 * Draws the avatar size page and does its height arithmetic. The page corrects the stored height,
 * then runs three cards that share one SizeFrame: they read the normal height from it and note in
 * it whether the user set a new one. The height itself lives in the settings, and requests to send
 * it leave through PageActions. Rounding, stepping, formatting and the slider scale are plain
 * functions without drawing, which the widgets call.
 */
#include "pages/avatar_size_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/window_osc.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/strokes.h"

namespace orvane {

namespace {

constexpr double log_span = 9.2103405;  // ln(10000): 1 cm to 100 m

float clamp_height(float metres) { return std::clamp(metres, eye_height_min, eye_height_max); }

struct SliderTick {
    float value;
    const char* text;
};
// Each value is ten times the one before, so on the logarithmic track the ticks stand a quarter of
// its length apart.
constexpr SliderTick slider_ticks[] = {{0.01f, "1 cm"}, {0.1f, "10 cm"}, {1.0f, "1 m"}, {10.0f, "10 m"}, {100.0f, "100 m"}};

// What one frame of the page changed.
struct SizeFrame {
    // The page overwrites this with normal_eye_height before the first card reads it.
    float normal = 1.6f;
    bool changed = false;  // the user set a new height
};

// A text painted with its top at `y`, left of, centred on or right of `x`.
void text_anchored(ImDrawList* dl, float x, float y, float align, std::string_view text, Family family, float size,
                   Rgba colour) {
    // `align` is the share of the text's width that lies left of `x`: 0 starts the text there, 0.5
    // centres it and 1 ends it there.
    const Galley g = nowrap_galley(text, family, size, colour, 0.0f);
    paint_galley(dl, ImVec2(x - align * g.extent.x, y), g);
}

// Builds a figure from boxes and a circle, with its parts given as fractions of its height
// measured up from `ground`. At 100 px the head's centre sits at 89 with a radius of 11, so its
// top reaches exactly 100. Heights under 2 px are drawn as 2 px so that something stays visible.
void size_silhouette(ImDrawList* dl, float centre_x, float ground, float height_px, Rgba fill, Rgba outline) {
    const float h = std::max(height_px, 2.0f);
    auto radius = [](float r) { return std::trunc(std::clamp(r, 0.0f, 255.0f)); };
    auto part = [&](float half, float from, float to, float r) {
        fill_rect(dl, ImRect(centre_x - half, ground - from, centre_x + half, ground - to), radius(r), fill);
    };
    part(0.22f * h, 0.74f * h, 0.44f * h, 0.06f * h);  // shoulders
    part(0.11f * h, 0.42f * h, 0.0f, 0.05f * h);       // legs
    part(0.15f * h, 0.76f * h, 0.38f * h, 0.10f * h);  // torso
    const ImVec2 head(centre_x, ground - (h - 0.11f * h));
    fill_circle(dl, head, 0.11f * h, fill);
    // On smaller figures the 1.2 px outlines would cover much of the shape, so they are left out.
    if (h > 20) {
        stroke_circle(dl, head, 0.11f * h, 1.2f, outline);
        stroke_rect_inside(dl, ImRect(centre_x - 0.15f * h, ground - 0.76f * h, centre_x + 0.15f * h, ground - 0.38f * h),
                           radius(0.10f * h), 1.2f, outline);
    }
}

// Shows the normal figure and the user's figure side by side on one scale. The taller of the two
// fills the usable height and the other shrinks against it, so growing the avatar makes the normal
// figure smaller.
void size_comparison(const UiCtx& ctx, float width, float height, float normal) {
    const Theme& theme = ctx.theme;
    const Response region = allocate_exact(ImVec2(std::max(0.38f * width, 40.0f), 250), Sense::Hover, 0);
    const ImRect r = region.rect;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Glow and figures may reach beyond the panel. The matching PopClipRect at the end has to stay
    // on every path out of this function.
    dl->PushClipRect(r.Min, r.Max, true);
    // The 26 px under the ground line hold the two captions, which start 8 px below it.
    const float w = r.GetWidth(), h = r.GetHeight(), cx = r.GetCenter().x, ground = r.Max.y - 26;
    paint_gradient_rect(dl, r, 14, Rgba{18, 18, 26, 255}, Rgba{8, 8, 12, 255}, false);
    paint_texture(dl, ctx.glow, ImRect(cx - 0.65f * w, ground - 60, cx + 0.65f * w, ground + 60),
                  at_alpha(theme.accent_color, 40));
    stroke_line(dl, ImVec2(r.Min.x + 12, ground), ImVec2(r.Max.x - 12, ground), 1.0f, Rgba{30, 30, 30, 30});

    // The drawn height glides to the setting; the scale is worked out from this moving value, so
    // both figures change smoothly together.
    const float shown = tween(ImGui::GetID("size.figure"), height, 0.45f);
    const float m = std::isnan(normal) ? shown : std::max(shown, normal);
    // Dividing an eye height by 0.93 gives the figure's full height. With h = 250 and both heights
    // 1.6 m, 190 px / 1.72 m is about 110 px per metre, and both figures stand 190 px tall. At 3.2
    // m against 1.6 m the normal one drops to 95 px. The lower bound keeps the divisor above zero.
    const float scale = (h - 60) / std::max(m / 0.93f, 0.0001f);
    size_silhouette(dl, r.Min.x + 0.3f * w, ground, normal / 0.93f * scale, Rgba{44, 44, 54, 255},
                    Rgba{40, 40, 40, 40});
    const float you_px = shown / 0.93f * scale;
    size_silhouette(dl, r.Min.x + 0.68f * w, ground, you_px, at_alpha(theme.accent_color, 220),
                    Rgba{120, 120, 120, 120});
    // Too small to notice, so a bobbing arrow points at the figure. Against a normal height of 1.6
    // m this starts below about 6.7 cm, since 190 px * 0.067 / 1.6 is just under 8.
    if (you_px < 8) {
        const float bob = 3 * std::sin(3 * static_cast<float>(ctx.now));
        const ImVec2 bottom(r.Min.x + 0.68f * w, ground - 18 + bob);
        paint_glyph_centered(dl, font_of(Family::PhFill), 16, icon::arrow_down, bottom - ImVec2(0, 8),
                             theme.accent_light);
        // The bobbing follows the clock and not the input, so it needs a new frame even when the
        // user does nothing.
        request_repaint();
    }
    text_anchored(dl, r.Min.x + 0.3f * w, ground + 8, 0.5f, "Normal", Family::Proportional, 11.5f, theme.text_faint);
    text_anchored(dl, r.Min.x + 0.68f * w, ground + 8, 0.5f, "You", Family::Bold, 11.5f, theme.accent_light);
    dl->PopClipRect();
}

// Steps, drags or applies the height. The three edits write the setting and mark the frame as
// changed; Apply writes nothing and only asks for the current height to be sent.
void eye_height_editor(const Theme& theme, Config& config, PageActions& actions, SizeFrame& frame) {
    float& height = config.avatar_height;
    if (icon_button(theme, icon::minus, 34, can_step_down(height)).clicked) {
        height = height_step_down(height);
        frame.changed = true;
    }
    ImGui::SameLine();
    // The drag works on a copy, so the setting is written only when the field reports a change,
    // and then within the limits.
    float copy = height;
    ImGui::SetNextItemWidth(110);
    if (ImGui::DragFloat("##eye_height", &copy, 0.01f, eye_height_min, eye_height_max, "%.2f m",
                         ImGuiSliderFlags_AlwaysClamp)) {
        height = clamp_height(copy);
        frame.changed = true;
    }
    ImGui::SameLine();
    if (icon_button(theme, icon::plus, 34, can_step_up(height)).clicked) {
        height = height_step_up(height);
        frame.changed = true;
    }
    // With live sizing on there is no Apply button; changes are then announced through
    // frame.changed alone.
    if (!config.avatar_live) {
        ImGui::SameLine(0, 8);
        if (pill_button(theme, false, glyph_text(icon::check), "Apply").clicked) {
            actions.send_eye_height = true;
            actions.toasts.push_back({icon::person_arms_spread, "Size set to " + format_length(height), theme.green});
        }
    }
}

void eye_height_readout(const Theme& theme, Config& config, PageActions& actions, SizeFrame& frame) {
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, 10));
    const Galley caption = nowrap_galley("EYE HEIGHT", Family::Bold, 10.5f, theme.text_faint, 1.6f);
    const Response at = allocate_exact(caption.extent, Sense::Hover, 0);
    paint_galley(ImGui::GetWindowDrawList(), at.rect.Min, caption);
    ImGui::Dummy(ImVec2(0, 4));
    // The large number runs towards the new height over 0.3 s, while the ratio below it uses the
    // setting itself and jumps there at once.
    label(format_length(tween(ImGui::GetID("size.readout"), config.avatar_height, 0.3f)), 52, theme.text_main,
          Family::Display);
    label(size_ratio_text(config.avatar_height, frame.normal), 13.5f, theme.text_dim);
    ImGui::Dummy(ImVec2(0, 16));
    eye_height_editor(theme, config, actions, frame);
    ImGui::EndGroup();
}

// The figure is drawn before the editor and the slider, so an edit made in this frame reaches it
// in the next one.
void size_card(const UiCtx& ctx, Config& config, PageActions& actions, SizeFrame& frame) {
    const float width = ImGui::GetContentRegionAvail().x;
    size_comparison(ctx, width, config.avatar_height, frame.normal);
    ImGui::SameLine(0, 18);
    eye_height_readout(ctx.theme, config, actions, frame);
    ImGui::Dummy(ImVec2(0, 14));
    if (eye_height_slider(ctx, config.avatar_height).changed) frame.changed = true;
    // Exactly 10 cm gives no warning; the amber part of the slider's track covers the same range.
    if (config.avatar_height < 0.1f) {
        ImGui::Dummy(ImVec2(0, 6));
        ImGui::PushTextWrapPos(0.0f);
        label("Below 10 cm VRChat shows a warning on your screen: it officially supports 0.1 m to 100 m.", 12,
              ctx.theme.amber);
        ImGui::PopTextWrapPos();
    }
}

// Lays out one chip per preset in wrapping rows. A click writes the height and marks the frame as
// changed, but sends nothing itself.
void presets_card(const Theme& theme, Config& config, PageActions& actions, SizeFrame& frame) {
    card_header(theme, icon::sparkle, "Presets", "One click to a size");
    ImGui::Dummy(ImVec2(0, 12 - ImGui::GetStyle().ItemSpacing.y));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
    // Taken in screen coordinates before the first chip, because the space left in the row shrinks
    // with each chip placed.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    bool first = true;
    for (const SizePreset& preset : size_presets) {
        // The table holds 0 for "Normal" as a placeholder; used as it is, it would be clamped to 1
        // cm.
        const float h = preset.label == "Normal" ? frame.normal : preset.height;
        // Wrap before a chip that would cross the card's right edge.
        if (!first) {
            // The chip's width has to be known before it is drawn: its text at 13 plus 28 for the
            // sides. SameLine moves the cursor to where the chip would start, and NewLine takes
            // that back if it would not fit.
            const float chip_w = text_size(font_of(Family::Proportional), 13, preset.label).x + 28;
            ImGui::SameLine();
            if (ImGui::GetCursorScreenPos().x + chip_w > right) ImGui::NewLine();
        }
        first = false;
        // The pointer is read as a null-terminated string, which holds because the labels are
        // string literals.
        ImGui::PushID(preset.label.data());
        // A height within 1 mm of the preset lights its chip, so float rounding does not keep it
        // dark.
        if (chip(theme, std::abs(config.avatar_height - h) < 0.001f, preset.label).clicked) {
            config.avatar_height = clamp_height(h);
            frame.changed = true;
        }
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    (void)actions;
}

// Title on the left, value on the right of the same line. The value is only painted and takes no
// layout space, so the title alone sets the row's height.
void status_row(const Theme& theme, std::string_view title, std::string_view value, Rgba colour) {
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    label(title, 13.5f, theme.text_dim);
    const Galley g = nowrap_galley(value, Family::Bold, 13.5f, colour, 0.0f);
    // Reads the size of the last item, so nothing may be laid out between the title's label and
    // this line.
    const float line = ImGui::GetItemRectSize().y;
    paint_galley(ImGui::GetWindowDrawList(), ImVec2(at.x + width - g.extent.x, at.y + (line - g.extent.y) / 2), g);
}

// Shows what VRChat reported next to the controls that act on it. Missing reports get their own
// wording, so the rows keep their place whether or not VRChat has answered.
void vrchat_size_card(const Theme& theme, const AvatarOsc& avatar, Config& config, PageActions& actions,
                      SizeFrame& frame) {
    card_header(theme, icon::plugs_connected, "VRChat", "Sent over OSC to /avatar/eyeheight");
    ImGui::Dummy(ImVec2(0, 12 - ImGui::GetStyle().ItemSpacing.y));
    toggle_row(theme, config.avatar_live, "Change size live", "Resize while you drag. Off: press Apply.");
    divider(theme);
    // A value that is not finite counts as not reported, which also hides the button that would
    // copy it into the settings.
    const bool reported = avatar.eye_height && std::isfinite(*avatar.eye_height);
    if (reported) {
        status_row(theme, "Your size in VRChat", format_length(*avatar.eye_height), theme.text_main);
    } else if (avatar.listener_bound) {
        status_row(theme, "Your size in VRChat", "Waiting for VRChat\u2026", theme.text_faint);
    } else {
        status_row(theme, "Your size in VRChat", "Can't read (port 9001 in use)", theme.text_faint);
    }
    ImGui::Dummy(ImVec2(0, 4));
    // Only 1 and 0 are taken as answers; anything else reads as "Unknown".
    if (avatar.scaling_allowed == 1) {
        status_row(theme, "Scaling in this world", "Allowed", theme.green);
    } else if (avatar.scaling_allowed == 0) {
        status_row(theme, "Scaling in this world", "Blocked by this world", theme.red);
    } else {
        status_row(theme, "Scaling in this world", "Unknown", theme.text_faint);
    }
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::PushTextWrapPos(0.0f);
    if (avatar.scaling_allowed == 0) {
        label("This world turned avatar scaling off, so VRChat ignores size changes here.", 12, theme.red);
    } else {
        label("Some worlds limit or force a size; VRChat then snaps you back to what the world allows.", 12,
              theme.text_faint);
    }
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0, 8));
    if (pill_button(theme, true, glyph_text(icon::arrow_counter_clockwise), "Back to normal").clicked) {
        config.avatar_height = clamp_height(frame.normal);
        // Asks for a send whether or not live sizing is on, so this button needs no Apply after
        // it.
        actions.send_eye_height = true;
        actions.toasts.push_back(
            {icon::arrow_counter_clockwise, "Back to " + format_length(frame.normal), theme.green});
    }
    if (reported) {
        ImGui::SameLine();
        if (pill_button(theme, true, glyph_text(icon::arrow_down), "Use my current size").clicked) {
            // The size came from VRChat, so it is only stored: no send is requested and the frame
            // is not marked as changed.
            config.avatar_height = clamp_height(*avatar.eye_height);
        }
    }
}

}  // namespace

float normal_eye_height(const AvatarOsc& avatar) {
    const std::optional<float>& first = avatar.first_eye_height;
    // A missing, infinite, NaN, zero or negative report falls back to 1.6 m. A usable one is
    // clamped: 250 becomes 100.
    if (!first || !std::isfinite(*first) || !(*first > 0.0f)) return 1.6f;
    return clamp_height(*first);
}

// Unit and decimals are chosen from the value before rounding, so 0.999 prints as "100 cm" and not
// as "1.00 m".
std::string format_length(float metres) {
    char out[32];
    const double m = metres;
    if (m < 1.0) {
        const double cm = m * 100.0;
        std::snprintf(out, sizeof out, cm >= 10.0 ? "%.0f cm" : "%.1f cm", cm);
    } else {
        std::snprintf(out, sizeof out, m < 10.0 ? "%.2f m" : "%.1f m", m);
    }
    return out;
}

// Scales the value so that three digits stand before the point, rounds, and scales back. For
// 0.012345 the logarithm floors to -2, f is 0.0001, 123.45 rounds to 123, and the result is
// 0.0123. NaN and infinity come back unchanged, like zero and below.
float round_to_3_digits(float v) {
    if (!(v > 0.0f) || !std::isfinite(v)) return v;
    // In double: log10(0.01f) lies just below -2 in float and would floor to -3.
    const double d = v;
    const double f = std::pow(10.0, std::floor(std::log10(d)) - 2);
    return static_cast<float>(std::round(d / f) * f);
}

float height_to_slider(float metres) {
    // Raising the input to 1 cm first keeps zero and negative heights out of the logarithm. For
    // 1.6 m, ln(160) / 9.21 gives about 0.55.
    const double h = std::max(static_cast<double>(metres), 0.01);
    return static_cast<float>(std::clamp(std::log(h / 0.01) / log_span, 0.0, 1.0));
}

// The inverse of height_to_slider, without a clamp of its own: callers pass 0 to 1. At 0.55 it
// gives about 1.585 m, which the slider then rounds to 1.58.
float slider_to_height(float t) { return static_cast<float>(0.01 * std::pow(10000.0, static_cast<double>(t))); }

// Ratios below 1 are turned over to read as a factor: 0.8 m against 1.6 m is 0.5, shown as 2.00.
// `normal` must not be zero, which normal_eye_height ensures.
std::string size_ratio_text(float height, float normal) {
    char out[64];
    const double r = static_cast<double>(height) / static_cast<double>(normal);
    if (r >= 1.0) {
        std::snprintf(out, sizeof out, "%.2f\u00D7 your normal size", r);
    } else {
        std::snprintf(out, sizeof out, "%.2f\u00D7 smaller than normal", 1.0 / r);
    }
    return out;
}

// From 1.6 the steps go to 1.28 and then 1.02, since 1.024 is rounded. The limit applies before
// rounding, so 0.012 lands on 0.01 instead of 0.0096.
float height_step_down(float height) {
    return round_to_3_digits(static_cast<float>(std::max(static_cast<double>(height) / 1.25, 0.01)));
}

float height_step_up(float height) {
    return round_to_3_digits(static_cast<float>(std::min(static_cast<double>(height) * 1.25, 100.0)));
}

// Strict comparisons: a button goes dead once the height has reached its limit.
bool can_step_down(float height) { return static_cast<double>(height) > static_cast<double>(eye_height_min); }
bool can_step_up(float height) { return height < eye_height_max; }

// Turns the pointer's position on the track into a height, then draws track, ticks and knob from
// the value. Input comes first, so the drawing below already aims at the new height.
Response eye_height_slider(const UiCtx& ctx, float& height) {
    const Theme& theme = ctx.theme;
    const ImGuiID id = ImGui::GetID("eye_height_slider");
    Response r = allocate_exact(ImVec2(ImGui::GetContentRegionAvail().x, 54), Sense::Click, id);
    const float x0 = r.rect.Min.x, y0 = r.rect.Min.y, x1 = r.rect.Max.x;
    // The track is inset by 10 px to leave room for the knob at both ends. The minimum length of 1
    // keeps the division below defined in a very narrow window.
    const float track_left = x0 + 10, track_right = x1 - 10, len = std::max(track_right - track_left, 1.0f);
    const ImGuiIO& io = ImGui::GetIO();
    const bool pointer_known = ImGui::IsMousePosValid(&io.MousePos);
    // The release frame counts too, so a short click still sets the height. Asking for the mouse
    // button keeps an activation from elsewhere, such as the keyboard, from reading wherever the
    // pointer happens to be.
    if ((r.held || r.clicked) && pointer_known &&
        (ImGui::IsMouseDown(ImGuiMouseButton_Left) || ImGui::IsMouseReleased(ImGuiMouseButton_Left))) {
        const float t = std::clamp((io.MousePos.x - track_left) / len, 0.0f, 1.0f);
        const float v = clamp_height(round_to_3_digits(slider_to_height(t)));
        // Holding the knob still gives the same rounded value, which is not reported as a change.
        if (v != height) {
            height = v;
            r.changed = true;
        }
    }
    if (r.hovered || r.held) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float shown_t = tween(derived_id(id, "t"), height_to_slider(height), 0.12f);
    fill_rect(dl, ImRect(track_left, y0 + 14, track_right, y0 + 22), 4, Rgba{16, 16, 16, 16});
    // The first quarter of the track is 1 cm to 10 cm, the range in which the card shows its
    // warning.
    fill_rect(dl, ImRect(track_left, y0 + 14, track_left + 0.25f * len, y0 + 22), 4, at_alpha(theme.amber, 30));
    const float knob_x = track_left + shown_t * len;
    if (knob_x - track_left > 1) {
        paint_gradient_rect(dl, ImRect(track_left, y0 + 14, knob_x, y0 + 22), 4, theme.accent_color,
                            theme.accent_light, true);
    }
    for (const SliderTick& tick : slider_ticks) {
        const float x = track_left + height_to_slider(tick.value) * len;
        stroke_line(dl, ImVec2(x, y0 + 26), ImVec2(x, y0 + 31), 1.0f, theme.text_faint);
        // The labels at both ends are aligned inwards so they do not stick out past the track.
        const float align = tick.value <= 0.01f ? 0.0f : tick.value >= 100.0f ? 1.0f : 0.5f;
        text_anchored(dl, x, y0 + 34, align, tick.text, Family::Proportional, 11.5f, theme.text_dim);
    }
    // Pointing at or dragging the knob grows its radius from 11 to 13 and raises the glow's alpha
    // from 50 to 110.
    const float hv = animate_bool(derived_id(id, "hover"), r.hovered || r.held, 0.15f);
    const ImVec2 knob(knob_x, y0 + 18);
    paint_texture(dl, ctx.glow, ImRect(knob.x - 35, knob.y - 35, knob.x + 35, knob.y + 35),
                  at_alpha(theme.accent_color, static_cast<std::uint8_t>(std::clamp(50 + 60 * hv, 0.0f, 255.0f))));
    fill_circle(dl, ImVec2(knob_x, y0 + 19.5f), 11 + 2 * hv, at_alpha(black, 90));
    fill_circle(dl, knob, 11 + 2 * hv, Rgba{255, 255, 255, 255});
    fill_circle(dl, knob, 4, theme.accent_color);
    return r;
}

void avatar_size_page(const PageView& view, Config& config, PageActions& actions, CardColumn& cards) {
    const Theme& theme = view.ctx.theme;
    SizeFrame frame;
    frame.normal = normal_eye_height(view.avatar);
    // A height from the file that lies outside what VRChat takes is corrected when the page shows it.
    if (!(config.avatar_height >= eye_height_min && config.avatar_height <= eye_height_max)) {
        config.avatar_height = std::isnan(config.avatar_height) ? 1.6f : clamp_height(config.avatar_height);
    }
    cards.framed_card(0, [&] { size_card(view.ctx, config, actions, frame); });
    cards.framed_card(1, [&] { presets_card(theme, config, actions, frame); });
    cards.framed_card(2, [&] { vrchat_size_card(theme, view.avatar, config, actions, frame); });
    // Read after the cards have run, because they set the flag through the shared frame.
    if (frame.changed) actions.eye_height_changed = true;
}

}  // namespace orvane
