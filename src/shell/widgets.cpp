/*
 * Draws the window's controls and texts in immediate mode on top of ImGui. A typical control
 * measures its text, reserves a box with allocate_exact, feeds the resulting hover, held or
 * selected state into animations keyed by its id, and paints itself into the window's draw list.
 * The Response goes back to the caller, who acts on a click. Texts are either laid out at the
 * cursor by label or measured into a Galley and painted at a chosen point. What lasts between
 * frames hangs on ids, so a control must keep the same id from one frame to the next, and
 * everything here needs a current ImGui window or context.
 */
#include "shell/widgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/maths.h"
#include "base/text.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/shown_text.h"
#include "shell/strokes.h"

namespace orvane {

namespace {

// A key per kind of control and label; an empty label still gets a key of its own, never the window's.
ImGuiID widget_id(const char* kind, std::string_view label_text) {
    // The kind is hashed within the current ID scope and seeds the label's hash, so a chip and a
    // pill with one label stay apart. Two controls of the same kind and label in one scope share
    // clicks and animations unless the caller pushes an ID around them.
    return ImHashStr(label_text.data(), label_text.size(), ImGui::GetID(kind));
}

void pointing_hand_if(const Response& r) {
    // ImGui goes back to the arrow at every new frame, so this has to run in each frame the
    // control is hovered.
    if (r.hovered && !ui_disabled()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

void paint_text(ImDrawList* dl, ImVec2 pos, Family family, float size, Rgba colour, std::string_view text) {
    // A fully transparent text leaves before probe_text, so it is not reported as being on screen
    // either.
    if (colour.a == 0 || text.empty()) return;
    ImFont* font = font_of(family);
    const std::string_view shown = shown_text(font, text);
    // Both forms are passed on: the text as held, to be found by its words, and the form that is
    // really drawn.
    probe_text(text, pos, size, to_imgui(colour), font, shown);
    dl->AddText(font, size, pos, to_imgui(colour), shown.data(), shown.data() + shown.size());
}

}  // namespace

// Reads the flags the next item will get, not those of the last one, so it answers correctly
// before a control has been added.
bool ui_disabled() { return (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0; }

namespace {

// The anchor lies `halves` half extents after the box's start: 0 at its start, 1 in its middle, 2 at its end.
float start_before(float anchor, float extent, int halves) {
    // With the anchor at 100 and an extent of 40, the box starts at 100, 80 or 60 for 0, 1 or 2
    // halves.
    return anchor - extent * 0.5f * static_cast<float>(halves);
}

}  // namespace

float aligned_start(float anchor, float extent, Align align) {
    // The enumerator's own number is the count of half extents, so the order of Align's values
    // matters here; the same holds for VAlign below.
    return start_before(anchor, extent, static_cast<int>(align));
}

float aligned_start(float anchor, float extent, VAlign align) {
    return start_before(anchor, extent, static_cast<int>(align));
}

// Reserves a box of exactly this size at the cursor and reports the pointer's dealings with it.
// The cursor advances before the visibility test, so a control scrolled out of view still takes
// its space and the layout does not jump.
Response allocate_exact(ImVec2 size, Sense sense, ImGuiID id) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    Response r;
    r.rect = ImRect(window->DC.CursorPos, window->DC.CursorPos + size);
    ImGui::ItemSize(size);
    if (sense == Sense::Click) {
        r.id = id;
        // A clipped item returns here with its rectangle and id but without a click or hover;
        // callers go on, and their animations ease back to rest.
        if (!ImGui::ItemAdd(r.rect, id)) return r;
        r.clicked = ImGui::ButtonBehavior(r.rect, id, &r.hovered, &r.held);
    } else {
        // Registered with id 0, the box cannot take a press or the keyboard focus; the caller's id
        // is only put in the Response.
        if (!ImGui::ItemAdd(r.rect, 0)) return r;
        r.id = id;
        r.hovered = ImGui::IsItemHovered();
    }
    return r;
}

// --- text ------------------------------------------------------------------------------------------

RichText bold_text(std::string text, float size) { return RichText{std::move(text), size, Family::Bold}; }

void label(const RichText& text, Rgba colour) { label(text.text, text.size, colour, text.family); }

void label(std::string_view text, float size, Rgba colour, Family family) {
    ImFont* font = font_of(family);
    const std::string_view shown = shown_text(font, text);
    // The position must be read before TextUnformatted, which moves the cursor past the text.
    probe_text(text, ImGui::GetCursorScreenPos(), size, to_imgui(colour), font, shown);
    ImGui::PushFont(font, size);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(colour));
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

// Cuts the text to one line of at most max_width, ending in an ellipsis when it had to be
// shortened. The extent is that of the text as cut, so callers can align by it.
Galley line_galley(std::string_view text, Family family, float size, Rgba colour, float max_width) {
    ImFont* font = font_of(family);
    // Widths below 10 points, zero and negative ones included, count as 10.
    const float limit = std::max(max_width, 10.0f);
    Galley g{std::string(text), family, size, colour, 0.0f, text_size(font, size, text)};
    if (g.extent.x <= limit) return g;
    // Cut at a character boundary so that the text and the ellipsis fit. A longer start never draws
    // narrower, so the longest start that fits is found by halving.
    std::vector<std::size_t> ends;  // the byte after each character
    for (std::size_t pos = 0; pos < text.size();) {
        next_char(text, pos);
        ends.push_back(pos);
    }
    const std::string ellipsis = "\u2026";
    auto fits = [&](std::size_t chars) {
        const std::string candidate = std::string(text.substr(0, chars ? ends[chars - 1] : 0)) + ellipsis;
        return text_size(font, size, candidate).x <= limit;
    };
    // The whole text is already known to be too wide, and an ellipsis would only add to it, so the
    // upper bound needs no measuring.
    std::size_t kept = 0, too_many = ends.size();  // `kept` characters fit (or none do); `too_many` do not
    // With 10 characters of which 6 fit, the middles tried are 5 (fits), 7 (does not) and 6
    // (fits), which leaves kept at 6 and too_many at 7. If not even one fits, only the ellipsis
    // remains.
    while (too_many - kept > 1) {
        const std::size_t middle = kept + (too_many - kept) / 2;
        (fits(middle) ? kept : too_many) = middle;
    }
    g.text = std::string(text.substr(0, kept ? ends[kept - 1] : 0)) + ellipsis;
    g.extent = text_size(font, size, g.text);
    return g;
}

Galley nowrap_galley(std::string_view text, Family family, float size, Rgba colour, float letter_spacing) {
    ImFont* font = font_of(family);
    Galley g{std::string(text), family, size, colour, letter_spacing, text_size(font, size, text)};
    // The gap is counted after the last character too, just as paint_galley advances: 4 characters
    // at a spacing of 2 add 8 points, the last 2 of them empty. The shown form is counted because
    // shaping can change the number of characters.
    g.extent.x += letter_spacing * static_cast<float>(char_count(shown_text(font, text)));
    return g;
}

void paint_galley(ImDrawList* dl, ImVec2 top_left, const Galley& g) {
    if (g.letter_spacing == 0.0f) {
        paint_text(dl, top_left, g.family, g.size, g.colour, g.text);
        return;
    }
    if (g.colour.a == 0) return;
    // Spaced out character by character in the order they are drawn.
    ImFont* font = font_of(g.family);
    const std::string_view shown = shown_text(font, g.text);
    float x = top_left.x;
    std::size_t pos = 0;
    while (pos < shown.size()) {
        const std::size_t start = pos;
        next_char(shown, pos);
        const std::string_view ch = shown.substr(start, pos - start);
        // Each character is reported as a text of its own, so a spaced caption cannot be found as
        // a whole word in the recorded texts.
        probe_text(ch, ImVec2(x, top_left.y), g.size, to_imgui(g.colour), font, ch);
        dl->AddText(font, g.size, ImVec2(x, top_left.y), to_imgui(g.colour), ch.data(), ch.data() + ch.size());
        x += font->CalcTextSizeA(g.size, FLT_MAX, 0.0f, ch.data(), ch.data() + ch.size()).x + g.letter_spacing;
    }
}

// --- controls --------------------------------------------------------------------------------------

Response toggle_switch(const Theme& theme, bool& value) {
    const StyleAlpha dims;
    // The id comes from the address of the bool, so the value must stay in one place while the
    // switch is shown. If it moved between press and release, the click would be lost and the
    // animation would start over.
    const ImGuiID id = ImGui::GetID(static_cast<const void*>(&value));
    Response r = allocate_exact(ImVec2(42, 24), Sense::Click, id);
    if (r.clicked) {
        // Flipped before the animations are asked for, so the knob sets off in the same frame as
        // the click.
        value = !value;
        r.changed = true;
        ImGui::MarkItemEdited(id);
    }
    const bool disabled = ui_disabled();
    const float t = animate_bool(derived_id(id, "on"), value, 0.32f);
    const float h = animate_bool(derived_id(id, "hover"), r.hovered);
    // Switching off runs the same curve from the other end, so the knob shoots slightly past its
    // goal and settles in both directions; d may therefore leave the range 0 to 1 for a moment.
    const float d = value ? ease_out_back(clamp01(t)) : 1.0f - ease_out_back(clamp01(1.0f - t));

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Rgba rest = rgb(48, 48, 58);
    // Decided by t and not by value, so that the accent colour fades out after switching off
    // instead of vanishing.
    if (t > 0) {
        paint_gradient_rect(dl, r.rect, 12, mix(rest, theme.accent_color, std::min(t, 1.0f)),
                            mix(rest, theme.accent_light, std::min(t, 1.0f)), true);
    } else {
        fill_rect(dl, r.rect, 12, rest);
    }
    if (disabled) fill_rect(dl, r.rect, 12, at_alpha(theme.surface, 150));

    const float radius = 9.0f + 0.6f * h;
    // The knob stretches while it slides: unhovered at t = 0.5 it is 25 wide and 18 high, and at
    // both ends the sine is 0 and it is round.
    const float half_w = radius + 3.5f * std::sin(std::numbers::pi_v<float> * t);
    const float cx = (r.rect.Min.x + 12) * (1 - d) + (r.rect.Max.x - 12) * d;
    const float cy = (r.rect.Min.y + r.rect.Max.y) / 2;
    const ImRect knob(cx - half_w, cy - radius, cx + half_w, cy + radius);
    const float rounding = std::round(radius);
    fill_rect(dl, ImRect(knob.Min + ImVec2(0, 1), knob.Max + ImVec2(0, 1)), rounding, at_alpha(black, 50));
    fill_rect(dl, knob, rounding, disabled ? rgb(150, 150, 160) : white);
    pointing_hand_if(r);
    return r;
}

// A title and optional subtitle on the left with a switch at the right edge. Only the switch
// reacts to the pointer; its Response is returned, while the outer group makes the row one item
// for the layout that follows.
Response toggle_row(const Theme& theme, bool& value, std::string_view title, std::string_view subtitle) {
    const float full_width = ImGui::GetContentRegionAvail().x;
    ImGui::BeginGroup();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    // The title and subtitle, one point apart.
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 1));
    label(title, type::body, ui_disabled() ? theme.text_faint : theme.text_main);
    if (!subtitle.empty()) label(subtitle, type::small, theme.text_faint);
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    // EndGroup has made the labels one item, so this is the height of title and subtitle together.
    const float labels_height = ImGui::GetItemRectSize().y;
    // The switch at the right edge, centred on the row's height.
    const float row_height = std::max(labels_height, 24.0f);
    // 42 and 24 are the size that toggle_switch reserves and must follow it if that changes.
    ImGui::SetCursorScreenPos(ImVec2(top.x + full_width - 42, top.y + (row_height - 24) / 2));
    Response r = toggle_switch(theme, value);
    ImGui::EndGroup();
    ImGui::Dummy(ImVec2(0, 4 - ImGui::GetStyle().ItemSpacing.y));
    return r;
}

void card_header(const Theme& theme, char32_t icon, std::string_view title, std::string_view subtitle) {
    const StyleAlpha dims;
    const Response tile = allocate_exact(ImVec2(36, 36), Sense::Hover, 0);
    paint_icon_tile(ImGui::GetWindowDrawList(), theme, tile.rect, icon, true);
    ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x + 4);
    // The title column; a title without a subtitle is moved down to centre it on the tile.
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 1));
    if (subtitle.empty()) ImGui::Dummy(ImVec2(0, 8));
    label(bold_text(std::string(title), type::title), theme.text_main);
    if (!subtitle.empty()) label(subtitle, type::caption, theme.text_dim);
    ImGui::PopStyleVar();
    ImGui::EndGroup();
}

void paint_icon_tile(ImDrawList* dl, const Theme& theme, const ImRect& rect, char32_t glyph, bool selected) {
    const float w = rect.GetWidth();
    // Everything scales with the width, so the tile is meant to be square: at 36 wide the border's
    // radius is 11 and the glyph 17.28 points.
    const float radius = std::round(0.3f * w);
    Rgba glyph_colour;
    if (selected) {
        paint_gradient_rect(dl, rect, 0.3f * w, at_alpha(theme.accent_color, 60), at_alpha(theme.accent_color, 22),
                            false);
        stroke_rect_inside(dl, rect, std::clamp(radius, 0.0f, 255.0f), 1.0f, at_alpha(theme.accent_color, 50));
        glyph_colour = theme.accent_light;
    } else {
        fill_rect(dl, rect, radius, white_alpha(10));
        glyph_colour = theme.text_faint;
    }
    paint_glyph_centered(dl, font_of(Family::Proportional), 0.48f * w, glyph, rect.GetCenter(), glyph_colour);
}

Response chip(const Theme& theme, bool selected, std::string_view label_text) {
    const StyleAlpha dims;
    const ImGuiID id = widget_id("chip", label_text);
    const ImVec2 ts = text_size(font_of(Family::Proportional), type::label, label_text);
    // 13 points of padding on each side of the label. The chip never changes the selection itself;
    // the caller does so on a click.
    Response r = allocate_exact(ImVec2(ts.x + 26, 32), Sense::Click, id);
    const float s = animate_bool(derived_id(id, "selected"), selected, 0.2f);
    const float h = animate_bool(derived_id(id, "hover"), r.hovered);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const auto m = static_cast<std::uint8_t>(8 + 8 * h);
    fill_rect(dl, r.rect, 9, mix(white_alpha(m), at_alpha(theme.accent_color, 45), clamp01(s)));
    stroke_rect_inside(dl, r.rect, 9, 1, mix(theme.line, theme.accent_color, s));
    // Hover is blended first and selection over it, so a fully selected chip has the main text
    // colour whether hovered or not.
    const Rgba text = opaque(mix(mix(theme.text_dim, theme.text_main, clamp01(h)), theme.text_main, s));
    const ImVec2 c = r.rect.GetCenter();
    paint_text(dl, ImVec2(c.x - ts.x / 2, c.y - ts.y / 2), Family::Proportional, type::label, text, label_text);
    pointing_hand_if(r);
    return r;
}

namespace {

// Shared by badge and paint_badge, so the box reserved in the layout is the box painted. The text
// has 11 points on either side, and a live badge 14 more for its dot.
ImVec2 badge_size(std::string_view text, bool live) {
    const ImVec2 ts = text_size(font_of(Family::Bold), type::tiny, text);
    return ImVec2(ts.x + 22 + (live ? 14 : 0), 24);
}

}  // namespace

Response badge(std::string_view text, Rgba colour, bool live) {
    const StyleAlpha dims;
    Response r = allocate_exact(badge_size(text, live), Sense::Hover, 0);
    paint_badge(ImGui::GetWindowDrawList(), r.rect.Min.x, (r.rect.Min.y + r.rect.Max.y) / 2, Align::Left,
                VAlign::Middle, text, colour, live);
    return r;
}

// Paints at a given point without reserving layout space, and returns the box so that the caller
// can place things beside it.
ImRect paint_badge(ImDrawList* dl, float x, float y, Align halign, VAlign valign, std::string_view text, Rgba colour,
                   bool live) {
    const ImVec2 size = badge_size(text, live);
    const float left = aligned_start(x, size.x, halign);
    const float top = aligned_start(y, size.y, valign);
    const ImRect rect(left, top, left + size.x, top + size.y);
    fill_rect(dl, rect, 12, at_alpha(colour, 28));
    stroke_rect_inside(dl, rect, 12, 1, at_alpha(colour, 50));
    const float middle = (rect.Min.y + rect.Max.y) / 2;
    if (live) {
        // The fraction runs from 0 to 1 in about 1.1 s while the halo grows and fades: at 0.5 its
        // radius is 6.9 and its alpha 45. It depends on the clock alone, so all live badges pulse
        // together.
        const double cycle = gui_now() * 0.9;
        const auto f = static_cast<float>(cycle - std::trunc(cycle));
        fill_circle(dl, ImVec2(left + 13, middle), 3 + 7.8f * f,
                    at_alpha(colour, static_cast<std::uint8_t>(std::max(0.0f, (1 - f) * 90))));
        fill_circle(dl, ImVec2(left + 13, middle), 3, colour);
    }
    const ImVec2 ts = text_size(font_of(Family::Bold), type::tiny, text);
    paint_text(dl, ImVec2(left + 11 + (live ? 14 : 0), middle - ts.y / 2), Family::Bold, type::tiny, colour, text);
    return rect;
}

Response pill_button(const Theme& theme, bool secondary, std::string_view icon, std::string_view label_text,
                     std::optional<float> min_width) {
    const StyleAlpha dims;
    std::string text;
    if (!icon.empty() && !label_text.empty()) {
        text = std::string(icon) + "  " + std::string(label_text);
    } else {
        text = std::string(icon.empty() ? label_text : icon);
    }
    const Family family = secondary ? Family::Proportional : Family::Bold;
    const ImVec2 ts = text_size(font_of(family), type::body_small, text);
    // min_width can only widen the button; a longer text still gets its full width.
    const float width = std::max(ts.x + 28, min_width.value_or(0.0f));
    // The id follows the joined text, so a button whose wording changes counts as a new one and
    // its hover and press animations start afresh.
    const ImGuiID id = widget_id("pill", text);
    Response r = allocate_exact(ImVec2(width, 34), Sense::Click, id);
    const float h = animate_bool(derived_id(id, "hover"), r.hovered, 0.15f);
    const float p = animate_bool(derived_id(id, "held"), r.held, 0.08f);
    ImRect rect = r.rect;
    // Only the painted shape shrinks, by up to 1.5 points a side; the clickable box stays put, so
    // a press at the very edge does not slip off.
    rect.Expand(-1.5f * p);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (secondary) {
        fill_rect(dl, rect, 10, white_alpha(trunc_byte(10 + 10 * h)));
        stroke_rect_inside(dl, rect, 10, 1, white_alpha(trunc_byte(18 + 16 * h)));
    } else {
        paint_shadow(dl, rect, 10, ImVec2(0, 4), 16, at_alpha(black, trunc_byte(40 + 50 * h)));
        const float k = clamp01(0.08f * h);
        paint_gradient_rect(dl, rect, 10, opaque(mix(theme.accent_color, white, k)),
                            opaque(mix(theme.accent_light, white, k)), true);
        stroke_rect_inside(dl, rect, 10, 1, white_alpha(30));
    }
    const ImVec2 c = rect.GetCenter();
    paint_text(dl, ImVec2(c.x - ts.x / 2, c.y - ts.y / 2), family, type::body_small,
               secondary ? theme.text_main : theme.on_accent, text);
    pointing_hand_if(r);
    return r;
}

Response icon_button(const Theme& theme, char32_t glyph, float side, bool enabled) {
    const StyleAlpha dims;
    const std::string text = glyph_text(glyph);
    const ImGuiID id = widget_id("icon", text);
    // A disabled button is a hover-only box: it cannot be clicked but still reports hovering.
    Response r = allocate_exact(ImVec2(side, side), enabled ? Sense::Click : Sense::Hover, id);
    float h;
    Rgba colour;
    if (enabled) {
        h = animate_bool(derived_id(id, "hover"), r.hovered);
        colour = opaque(mix(theme.text_dim, theme.text_main, clamp01(h)));
    } else {
        // Driven towards false under the same key, so a highlight left from before the button was
        // disabled fades out.
        h = animate_bool(derived_id(id, "hover"), false);
        colour = at_alpha(theme.text_faint, 90);
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (h > 0) fill_rect(dl, r.rect, std::round(0.3f * side), white_alpha(trunc_byte(16 * h)));
    paint_glyph_centered(dl, font_of(Family::Proportional), 0.55f * side, glyph, r.rect.GetCenter(), colour);
    if (enabled) pointing_hand_if(r);
    return r;
}

// A round button at a place the caller chooses, under the caller's own key. It does not move the
// layout cursor.
Response media_button(ImGuiID key, float cx, float cy, float radius, char32_t glyph, bool primary) {
    const StyleAlpha dims;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    Response r;
    r.id = key;
    r.rect = ImRect(cx - radius, cy - radius, cx + radius, cy + radius);
    // Only the hit area, a square around the circle, is cut to the visible part; the painting
    // keeps the full centre and radius.
    r.rect.ClipWith(window->ClipRect);
    if (ImGui::ItemAdd(r.rect, key)) r.clicked = ImGui::ButtonBehavior(r.rect, key, &r.hovered, &r.held);
    const float h = animate_bool(derived_id(key, "hover"), r.hovered, 0.15f);
    const float p = animate_bool(derived_id(key, "held"), r.held, 0.08f);
    // With a radius of 20, full hover gives 21.4 and holding while hovered 19.4, so a press is
    // seen as the button sinking.
    const float rr = radius * (1 + 0.07f * h - 0.1f * p);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c(cx, cy);
    ImFont* fill_font = font_of(Family::PhFill);
    if (primary) {
        fill_circle(dl, ImVec2(cx, cy + 3), rr, at_alpha(black, 60));
        fill_circle(dl, c, rr, white);
        paint_glyph_centered(dl, fill_font, 0.85f * rr, glyph, c, rgb(14, 14, 18));
    } else {
        fill_circle(dl, c, rr, white_alpha(trunc_byte(26 * h)));
        // Clamped so that the sums below stay within a byte: the glyph goes from (200, 200, 210)
        // at rest to white.
        const float hc = clamp01(h);
        const auto grey = static_cast<std::uint8_t>(std::round(200 + 55 * hc));
        paint_glyph_centered(dl, fill_font, 0.9f * rr, glyph, c,
                             rgb(grey, grey, static_cast<std::uint8_t>(std::round(210 + 45 * hc))));
    }
    pointing_hand_if(r);
    return r;
}

void divider(const Theme& theme) {
    const StyleAlpha dims;
    // Reserves 13 points of height for a line one point wide, which leaves about 6 points of space
    // above and below.
    const Response r = allocate_exact(ImVec2(ImGui::GetContentRegionAvail().x, 13), Sense::Hover, 0);
    const float y = (r.rect.Min.y + r.rect.Max.y) / 2;
    stroke_line(ImGui::GetWindowDrawList(), ImVec2(r.rect.Min.x, y), ImVec2(r.rect.Max.x, y), 1, theme.line);
}

}  // namespace orvane
