/*
 * Draws the window's frame around the current page: a left column with the menu and send button, a
 * header with a status chip, and the areas that hold the page and the column to its right.
 * page_columns hands its body a rectangle that already includes the sideways scroll, and
 * central_area and right_column cut their places from it. Clicks change `page` and
 * `shared.sending` in place after the item was painted, so the new state shows fully from the next
 * frame. osc_status_text and status_chip_state only choose words and colours; the painters use
 * their results.
 */
#include "shell/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/composer.h"
#include "base/maths.h"
#include "base/text.h"
#include "shell/card_frames.h"
#include "shell/fonts.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/strokes.h"
#include "shell/type_scale.h"
#include "shell/widgets.h"

namespace orvane {

namespace {

// The subtraction is done in double and only the small remainder is narrowed, so animations stay
// smooth when the clock has grown large. Floor also keeps negative input in range: -0.25 gives
// 0.75.
float fraction_of(double v) { return static_cast<float>(v - std::floor(v)); }

// A text painted with its top-left corner at `pos`; gives its size.
ImVec2 text_at(ImDrawList* dl, ImVec2 pos, std::string_view text, Family family, float size, Rgba colour) {
    const Galley g = nowrap_galley(text, family, size, colour, 0.0f);
    paint_galley(dl, pos, g);
    return g.extent;
}

// A text vertically centred on y, placed against x by `halign`.
void text_mid(ImDrawList* dl, float x, float y, Align halign, std::string_view text, Family family, float size,
              Rgba colour) {
    // Measures with the same family and size that text_at lays out with; if the two differed,
    // centred and right-aligned text would sit off its mark.
    const ImVec2 ts = text_size(font_of(family), size, text);
    text_at(dl, ImVec2(aligned_start(x, ts.x, halign), y - ts.y / 2), text, family, size, colour);
}

// A dot with a ring that grows and fades 0.9 times a second.
void pulse_dot(ImDrawList* dl, ImVec2 centre, float radius, double now, Rgba colour) {
    // One cycle takes about 1.1 seconds. With radius 4 and f = 0.5 the ring has radius 9.2 and
    // alpha 45. When f wraps to 0 the ring jumps back to the dot's own radius, where the dot
    // painted after it hides the jump.
    const float f = fraction_of(0.9 * now);
    fill_circle(dl, centre, radius + 2.6f * radius * f, at_alpha(colour, trunc_byte(90 * (1 - f))));
    fill_circle(dl, centre, radius, colour);
}

// A child window at an absolute place in the host window, with the given padding.
bool begin_area(const char* id, const ImRect& rect, ImVec2 padding, ImGuiWindowFlags flags) {
    // The caller must call EndChild whether this gives true or false, as ImGui requires for child
    // windows. Without the AlwaysUseWindowPadding flag ImGui ignores the padding of a child that
    // has no border.
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    const bool open = ImGui::BeginChild(id, rect.GetSize(),
                                        padding.x > 0 || padding.y > 0 ? ImGuiChildFlags_AlwaysUseWindowPadding : 0,
                                        flags | ImGuiWindowFlags_NoBackground);
    // BeginChild has read the padding by now, so it is popped before any content and windows
    // opened inside don't inherit it.
    ImGui::PopStyleVar();
    return open;
}

// --- left column -------------------------------------------------------------------------------

void brand_row(const UiCtx& ctx, const Shared& shared) {
    const Theme& theme = ctx.theme;
    const double t = ctx.now;
    const ImGuiID id = ImGui::GetID("brand");
    const Response mark = allocate_exact(ImVec2(38, 50), Sense::Hover, id);
    // `g` follows sending and `h` the pointer. Both weight the effects below, so the glow, bobbing
    // and lift fade in and out instead of switching.
    const float g = animate_bool(derived_id(id, "sending"), shared.sending, 0.6f);
    const float h = animate_bool(derived_id(id, "hover"), mark.hovered, 0.25f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c = mark.rect.GetCenter() + ImVec2(0, 6);
    // Alpha is 26 at rest, swings between 48 and 62 while sending, and hovering adds 20. The peak
    // of 82 stays well within a byte.
    const float glow_alpha = 26 + 22 * g + 14 * g * (0.5f + 0.5f * std::sin(1.6f * static_cast<float>(t))) + 20 * h;
    paint_texture(dl, ctx.glow, ImRect(c.x - 60, c.y - 60, c.x + 60, c.y + 60),
                  at_alpha(theme.accent_color, trunc_byte(glow_alpha)));
    ImRect logo = mark.rect;
    logo.Expand(-1);
    // Sending makes the logo bob by 2 pixels each way, and hovering lifts it by 2, since y grows
    // downward. Only the painted copy moves; the hover area stays at `mark.rect`, so the lift
    // can't pull the logo from under the pointer.
    const float dy = 2 * g * std::sin(2.4f * static_cast<float>(t)) - 2 * h;
    logo.Translate(ImVec2(0, dy));
    paint_logo(dl, logo, theme.accent_color, t, std::min(0.7f * g + h, 1.0f));

    ImGui::SameLine(0, 8);
    // The program's name in two lines beside the logo.
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    ImGui::Dummy(ImVec2(0, 3));
    label("Orvane", type::brand, theme.text_main, Family::Display);
    label("Chatbox", type::label, theme.text_dim);
    ImGui::PopStyleVar();
    ImGui::EndGroup();
}

// Expects the caller to have set a vertical item spacing of 4, as left_column does. The highlight
// is painted before the rows so that their icons and titles lie on top of it.
void nav_rows(const UiCtx& ctx, Page& page, bool live) {
    const Theme& theme = ctx.theme;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 top = ImGui::GetCursorScreenPos();

    // The highlight slides under the rows toward the page variable.
    const float s = tween(ImGui::GetID("nav.highlight"), static_cast<float>(page), 0.35f);
    // The step of 46 is a row's height of 42 plus the item spacing of 4. At rest on page 2 the
    // offset is 92, where the third row begins. Change the row height, the spacing and this step
    // together, and keep all_pages in the order of the enum's values, or the highlight lands on
    // the wrong row.
    const ImRect hl(top.x, top.y + 46 * s, top.x + width, top.y + 46 * s + 42);
    paint_gradient_rect(dl, hl, 11, at_alpha(theme.accent_color, 48), at_alpha(theme.accent_color, 6), true);
    stroke_rect_inside(dl, hl, 11, 1, at_alpha(theme.accent_color, 36));
    const ImVec2 bar_c(hl.Min.x + 1.5f, hl.GetCenter().y);
    paint_texture(dl, ctx.glow, ImRect(bar_c.x - 18, bar_c.y - 24, bar_c.x + 18, bar_c.y + 24),
                  at_alpha(theme.accent_color, 140));
    fill_rect(dl, ImRect(hl.Min.x, bar_c.y - 10, hl.Min.x + 3, bar_c.y + 10), 2, theme.accent_light);

    for (Page row : all_pages) {
        const auto n = static_cast<int>(row);
        const PageInfo& info = page_info(row);
        // Gives each row its own id for the same "nav" string; without it the rows would share one
        // click state and one hover animation.
        ImGui::PushID(n);
        const ImGuiID id = ImGui::GetID("nav");
        const Response r = allocate_exact(ImVec2(width, 42), Sense::Click, id);
        const bool current = row == page;
        const float h = animate_bool(derived_id(id, "hover"), r.hovered, 0.15f);
        const float sel = animate_bool(derived_id(id, "current"), current, 0.25f);
        if (!current && h > 0) fill_rect(dl, r.rect, 11, white_alpha(trunc_byte(9 * h)));
        // Hovering nudges a row 3 pixels to the right, but the nudge dies away as the row becomes
        // current: with h = 1 and sel = 0.5 it is 1.5 pixels.
        const float shift = 3 * h * (1 - sel);
        const Rgba c = mix(theme.text_dim, theme.text_main, std::min(0.8f * h, 1.0f));
        const float cy = r.rect.GetCenter().y;
        paint_glyph_centered(dl, font_of(Family::Proportional), type::nav_icon, info.glyph,
                             ImVec2(r.rect.Min.x + 22 + shift, cy), mix(c, theme.accent_light, sel));
        // The weight switches at once, while the colours fade with `sel`.
        const Family title_family = current ? Family::Bold : Family::Proportional;
        text_mid(dl, r.rect.Min.x + 46 + shift, cy, Align::Left, info.title, title_family, type::body,
                 mix(c, theme.text_main, sel));
        // The shortcut hint and the live dot share the right end of the row, so the dot waits
        // until the hint has almost faded out. The number is the page's value plus one, matching
        // the digit that page_shortcut accepts.
        if (h > 0.01f) {
            const std::string hint = "Ctrl " + std::to_string(n + 1);
            text_mid(dl, r.rect.Max.x - 12, cy, Align::Right, hint, Family::Proportional, type::micro,
                     at_alpha(theme.text_faint, trunc_byte(255 * h)));
        } else if (row == Page::Lyrics && live) {
            pulse_dot(dl, ImVec2(r.rect.Max.x - 16, cy), 3.5f, ctx.now, theme.green);
        }
        if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (r.clicked) page = row;
        ImGui::PopID();
    }
}

void send_toggle_button(const UiCtx& ctx, Shared& shared) {
    const Theme& theme = ctx.theme;
    const float t = static_cast<float>(ctx.now);
    const ImGuiID id = ImGui::GetID("send_toggle");
    const Response r = allocate_exact(ImVec2(ImGui::GetContentRegionAvail().x, 50), Sense::Click, id);
    const float h = animate_bool(derived_id(id, "hover"), r.hovered, 0.15f);
    const float p = animate_bool(derived_id(id, "held"), r.held, 0.08f);
    ImRect rect = r.rect;
    // Holding the button shrinks its painted shape by up to 2 pixels on each side; the clickable
    // area keeps its full size.
    rect.Expand(-2 * p);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    char32_t glyph;
    const char* text;
    Rgba ink;
    if (shared.sending) {
        fill_rect(dl, rect, 14, at_alpha(theme.red, trunc_byte(24 + 22 * h)));
        stroke_rect_inside(dl, rect, 14, 1, at_alpha(theme.red, 120));
        glyph = icon::stop;
        text = "Stop sending";
        ink = theme.red;
    } else {
        const ImVec2 c = rect.GetCenter() + ImVec2(0, 12);
        const float gw = 1.4f * rect.GetWidth();
        // The glow is wider than the button and centred 12 pixels below its middle. Its alpha
        // breathes between 40 and 80, and hovering adds up to 50.
        paint_texture(dl, ctx.glow, ImRect(c.x - gw / 2, c.y - 60, c.x + gw / 2, c.y + 60),
                      at_alpha(theme.accent_color, trunc_byte(40 + 20 * (std::sin(2.2f * t) + 1) + 50 * h)));
        const float k = std::min(0.08f * h, 1.0f);
        paint_gradient_rect(dl, rect, 14, opaque(mix(theme.accent_color, white, k)),
                            opaque(mix(theme.accent_light, white, k)), true);
        // Moves a band of light across the button. `m` runs from -0.7 to 1.7 in about 2.9 seconds
        // and the band is drawn only from 0 up to 1, so it crosses in about 1.2 seconds and then
        // pauses. A fraction of 0.5 gives m = 0.5, the middle of the button.
        const float m = 2.4f * fraction_of(0.35 * ctx.now) - 0.7f;
        if (m >= 0 && m < 1) {
            const float x = rect.Min.x + m * rect.GetWidth();
            // The band reaches 26 pixels to either side of `x`, so near the ends it would spill
            // out of the button without this clip.
            ImRect clip = rect;
            clip.Expand(-2);
            dl->PushClipRect(clip.Min, clip.Max, true);
            paint_gradient_rect(dl, ImRect(x - 26, rect.Min.y, x, rect.Max.y), 0, transparent, white_alpha(55), true);
            paint_gradient_rect(dl, ImRect(x, rect.Min.y, x + 26, rect.Max.y), 0, white_alpha(55), transparent, true);
            dl->PopClipRect();
        }
        stroke_rect_inside(dl, rect, 14, 1, white_alpha(40));
        glyph = icon::play;
        text = "Start sending";
        ink = theme.on_accent;
    }
    const std::string icon = glyph_text(glyph);
    const ImVec2 gs = text_size(font_of(Family::PhFill), type::title, icon);
    const ImVec2 ts = text_size(font_of(Family::Bold), type::title, text);
    // Centres icon, 10-pixel gap and text as one block. With widths of 20 and 110 the block is 140
    // wide and starts 70 pixels left of the middle.
    const float left = rect.GetCenter().x - (gs.x + 10 + ts.x) / 2;
    const float cy = rect.GetCenter().y;
    text_mid(dl, left, cy, Align::Left, icon, Family::PhFill, type::title, ink);
    text_mid(dl, left + gs.x + 10, cy, Align::Left, text, Family::Bold, type::title, ink);
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // Flipped last, so the colours, icon and label painted above all belong to the same state.
    if (r.clicked) shared.sending = !shared.sending;
}

void sidebar_send_card(const UiCtx& ctx, Shared& shared) {
    const Theme& theme = ctx.theme;
    send_toggle_button(ctx, shared);
    vertical_space(10);
    // The card passes 0 as its id because nothing in it is clicked or animated by id.
    const Response card = allocate_exact(ImVec2(ImGui::GetContentRegionAvail().x, 70), Sense::Hover, 0);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImRect& r = card.rect;
    fill_rect(dl, r, 12, white_alpha(6));
    stroke_rect_inside(dl, r, 12, 1, theme.line);
    const OscStatus status = osc_status_text(theme, shared);
    const ImVec2 dot(r.Min.x + 18, r.Min.y + 20);
    if (shared.listening == ListenState::Listening) {
        pulse_dot(dl, dot, 4, ctx.now, status.colour);
    } else {
        fill_circle(dl, dot, 7, at_alpha(status.colour, 45));
        fill_circle(dl, dot, 4, status.colour);
    }
    text_mid(dl, r.Min.x + 34, r.Min.y + 20, Align::Left, status.title, Family::Bold, type::label, theme.text_main);
    // Leaves 14 pixels free on either side, matching the left inset of the two lines below.
    const float max_w = r.GetWidth() - 28;
    paint_galley(dl, ImVec2(r.Min.x + 14, r.Min.y + 33),
                 line_galley(status.detail, Family::Proportional, type::small, theme.text_dim, max_w));
    paint_galley(dl, ImVec2(r.Min.x + 14, r.Min.y + 50),
                 line_galley(shared.sending ? shared.status_text : "Not sending", Family::Proportional, type::tiny,
                             theme.text_faint, max_w));
}

// --- header ------------------------------------------------------------------------------------

void page_title(const UiCtx& ctx, Page page) {
    const PageInfo& info = page_info(page);
    const float e = ease_out_cubic(fade_progress(ctx.page_since, 0.35f));
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2));
    // The spacer shrinks from 6 pixels to nothing, so the title slides up as it fades in. Its
    // height is rounded to steps of 1/32 pixel: e = 0.5 gives 3, and e = 0.9 gives 0.59375.
    ImGui::Dummy(ImVec2(0, std::round((1 - e) * 6 * 32) / 32));
    const std::uint8_t alpha = trunc_byte(e * 255.0f);
    label(info.title, type::page_title, at_alpha(ctx.theme.text_main, alpha), Family::Display);
    label(info.subtitle, type::body_small, at_alpha(ctx.theme.text_dim, alpha));
    ImGui::PopStyleVar();
    ImGui::EndGroup();
}

void status_chip(const UiCtx& ctx, const Shared& shared, Instant now, float right, float centre_y) {
    const StatusChip chip = status_chip_state(ctx.theme, shared, now);
    const ImVec2 ts = text_size(font_of(Family::Bold), type::small, chip.text);
    // The 46 is made of 31 pixels before the text, which hold the mark, and 15 after it. The right
    // edge is fixed, so a longer text widens the chip to the left.
    const float w = ts.x + 46;
    const ImRect r(right - w, centre_y - 15, right, centre_y + 15);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (shared.sending) {
        const ImVec2 c = r.GetCenter();
        const float glow = 14 + 14 * (0.5f + 0.5f * std::sin(2 * static_cast<float>(ctx.now)));
        paint_texture(dl, ctx.glow, ImRect(c.x - 0.8f * w, c.y - 48, c.x + 0.8f * w, c.y + 48),
                      at_alpha(chip.colour, trunc_byte(glow)));
    }
    fill_rect(dl, r, 15, at_alpha(chip.colour, 26));
    stroke_rect_inside(dl, r, 15, 1, at_alpha(chip.colour, 70));
    const ImVec2 mark(r.Min.x + 17, centre_y);
    if (chip.live) {
        paint_progress_ring(dl, mark, 6.5f, chip.progress, at_alpha(chip.colour, 50), chip.colour, 2.2f);
        fill_circle(dl, mark, 2.4f, chip.colour);
    } else {
        fill_circle(dl, mark, 3.5f, chip.colour);
    }
    text_mid(dl, r.Min.x + 31, centre_y, Align::Left, chip.text, Family::Bold, type::small, chip.colour);
}

void header_bar(const UiCtx& ctx, Page page, const Shared& shared, Instant now) {
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    page_title(ctx, page);
    // Must directly follow page_title: it reads the rectangle of the last item, which is the group
    // that page_title closed. The chip is centred on it and painted without taking layout space of
    // its own.
    const ImRect title(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    status_chip(ctx, shared, now, right, title.GetCenter().y);
}

}  // namespace

// --- public ------------------------------------------------------------------------------------

OscStatus osc_status_text(const Theme& theme, const Shared& shared) {
    const Config& c = shared.config;
    switch (shared.listening) {
        case ListenState::NotListening:
            return {"Turn on OSC in VRChat", "VRChat not listening", theme.amber};
        case ListenState::Listening:
            return {"OSC on port " + std::to_string(c.port), "VRChat connected", theme.green};
        case ListenState::CannotCheck:
            break;
    }
    return {std::string(trim_view(c.ip)) + ":" + std::to_string(c.port), "Can't check connection", theme.text_faint};
}

// The order of the tests matters. Sending counts as live unless VRChat is known not to listen, so
// a state that can't be checked is shown as live too. The later test of `sending` alone is
// therefore reached only in the blocked case.
StatusChip status_chip_state(const Theme& theme, const Shared& shared, Instant now) {
    const bool listening = shared.listening == ListenState::Listening;
    const bool not_listening = shared.listening == ListenState::NotListening;
    if (shared.sending && !not_listening) {
        // The floor of 1.5 seconds also keeps the division for the ring away from zero. With an
        // interval of 3 and the last send 1.2 seconds ago the chip says 1.8s and the ring is at
        // 0.4. Before the first successful send the ring is empty; once overdue the text stays at
        // 0.0s and the ring stays full.
        const float interval = std::max(shared.config.interval_secs, 1.5f);
        float elapsed = 0.0f;
        if (shared.last_sent_ok) {
            elapsed = std::max(0.0f, seconds_between<float>(*shared.last_sent_ok, now));
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(std::max(interval - elapsed, 0.0f)));
        return {std::string("Live \u00B7 next update ") + seconds + "s", theme.green, true,
                std::min(elapsed / interval, 1.0f)};
    }
    if (shared.sending) return {"Blocked \u00B7 OSC is off in VRChat", theme.amber, false, 0.0f};
    if (not_listening) return {"VRChat isn't listening", theme.amber, false, 0.0f};
    if (listening) return {"Ready \u00B7 not sending", theme.text_dim, false, 0.0f};
    return {"Not sending", theme.text_dim, false, 0.0f};
}

void page_shortcut(Page& page) {
    // A quick chord may end in the frame that sees its digit go down: fingers and xdotool often let go
    // of Ctrl before the digit, and ImGui hands a frame every queued event up to a key's second change.
    // So Ctrl is taken as it was at each digit's own event in the frame's trail, not as the frame ends.
    bool ctrl = ImGui::GetKeyData(ImGuiMod_Ctrl)->DownDurationPrev >= 0.0f;  // before this frame's events
    int digit = -1;
    for (const ImGuiInputEvent& e : GImGui->InputEventsTrail) {
        if (e.Type != ImGuiInputEventType_Key) continue;
        // Ctrl changes are applied in event order: Ctrl down, 3 down, Ctrl up within one frame
        // still selects page 2, counted from zero. If several digits qualify, the highest wins.
        if (e.Key.Key == ImGuiMod_Ctrl) ctrl = e.Key.Down;
        const int n = e.Key.Key - ImGuiKey_1;
        if (ctrl && e.Key.Down && n >= 0 && n < 7) digit = std::max(digit, n);
    }
    // A held chord repeats.
    const bool held_ctrl = ImGui::GetIO().KeyCtrl;
    for (int n = 0; n < 7; ++n) {
        const auto key = static_cast<ImGuiKey>(ImGuiKey_1 + n);
        // A duration above zero leaves out the frame in which the key went down. That press
        // belongs to the trail above, which knows whether Ctrl came before the digit; this loop
        // adds only the repeats.
        if (held_ctrl && ImGui::GetKeyData(key)->DownDuration > 0.0f && ImGui::IsKeyPressed(key, true)) {
            digit = std::max(digit, n);
        }
    }
    // Relies on the values of Page running from 0 to 6 in menu order. Without a chord `page` is
    // left as it was.
    if (digit >= 0) page = static_cast<Page>(digit);
}

void left_column(const UiCtx& ctx, Shared& shared, Page& page, bool live) {
    const ImVec2 origin = ImGui::GetWindowPos();
    const float height = ImGui::GetWindowHeight();
    const ImRect column(origin, origin + ImVec2(left_column_width, height));
    ImDrawList* host = ImGui::GetWindowDrawList();
    // Painted into the host window's own list, so the panel lies behind the child window that
    // holds the content.
    fill_rect(host, column, 0, at_alpha(ctx.theme.panel, 170));
    host->AddRectFilled(ImVec2(column.Max.x - 1, column.Min.y), column.Max, to_imgui(ctx.theme.line));

    if (begin_area("##sidebar", column, ImVec2(16, 16), 0)) {
        brand_row(ctx, shared);
        vertical_space(26);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const Galley menu = nowrap_galley("MENU", Family::Bold, type::micro, ctx.theme.text_faint, 1.6f);
        paint_galley(ImGui::GetWindowDrawList(), ImVec2(at.x + 6, at.y), menu);
        // Painting a galley doesn't move the layout cursor, so this reserves the heading's room.
        ImGui::Dummy(ImVec2(menu.extent.x, menu.extent.y));
        vertical_space(4);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4));
        nav_rows(ctx, page, live);
        // The send card sits at the bottom of the column.
        const float bottom = column.Max.y - 16;
        // Must match the heights in sidebar_send_card: button 50, gap 10 and card 70. With the
        // column ending at 600 the block starts at 454; if the menu already reaches 480 it starts
        // there instead, so a short window never puts the card over the rows.
        const float send_height = 50 + 10 + 70;
        ImGui::SetCursorScreenPos(ImVec2(column.Min.x + 16, std::max(bottom - send_height, ImGui::GetCursorScreenPos().y)));
        sidebar_send_card(ctx, shared);
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
}

void page_columns(const std::function<void(const ImRect& columns)>& body) {
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    const ImRect area(origin.x + left_column_width, origin.y, origin.x + size.x, origin.y + size.y);
    // A window too narrow for the columns keeps them at their minimum width and scrolls sideways.
    // With an area of 900 by 700, a minimum of 1000 and a 14-pixel bar, the content is 1000 by
    // 686; taking off the bar's height avoids a needless vertical scroll.
    const float width = std::max(area.GetWidth(), page_columns_min_width);
    // The sideways scroll bar takes its height from the bottom; the columns scroll up and down by themselves.
    const float bar = width > area.GetWidth() ? ImGui::GetStyle().ScrollbarSize : 0.0f;
    const float height = std::max(area.GetHeight() - bar, 0.0f);
    // Has to come before the child begins, because ImGui applies it to the next window opened.
    ImGui::SetNextWindowContentSize(ImVec2(width, height));
    if (begin_area("##columns", area, ImVec2(0, 0), ImGuiWindowFlags_HorizontalScrollbar)) {
        const ImVec2 at = ImGui::GetCursorScreenPos();  // moved by the scroll
        body(ImRect(at, at + ImVec2(width, height)));
    }
    ImGui::EndChild();
}

void right_column(const ImRect& columns, const std::function<void()>& body) {
    // The width leaves 20 pixels free at the right edge. central_area ends 22 pixels before this
    // area starts, so both must use the same right_column_width.
    const ImRect area(columns.Max.x - right_column_width, columns.Min.y + 20, columns.Max.x - 20, columns.Max.y - 20);
    if (begin_area("##preview", area, ImVec2(0, 0), 0)) body();
    ImGui::EndChild();
}

void central_area(const ImRect& columns, const UiCtx& ctx, Page page, const Shared& shared, Instant now,
                  const std::function<void(float e)>& router) {
    const ImRect area(columns.Min.x + 30, columns.Min.y + 22, columns.Max.x - right_column_width - 22, columns.Max.y);
    // This outer child never scrolls, which keeps the header in place; only the inner child below
    // it does.
    if (begin_area("##central", area, ImVec2(0, 0), ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        header_bar(ctx, page, shared, now);
        vertical_space(14);
        const float e = ease_out_cubic(fade_progress(ctx.page_since, 0.4f));
        // The title is part of the id, so each page has its own child window and keeps its own
        // scroll position.
        const std::string scroll_id = "main" + std::string(page_info(page).title);
        // Unlike in begin_area, this stays pushed while `router` runs, so windows opened by a page
        // also start without padding unless they set their own.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        if (ImGui::BeginChild(scroll_id.c_str(), ImGui::GetContentRegionAvail(), 0, ImGuiWindowFlags_NoBackground)) {
            router(e);
        }
        ImGui::EndChild();
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
}

void osc_warning_banner(const UiCtx& ctx, std::uint16_t port) {
    const Theme& theme = ctx.theme;
    FrameStyle style;
    style.fill = opaque(mix(theme.surface, theme.amber, 0.1f));
    style.border = at_alpha(theme.amber, 110);
    style.radius = 16;
    style.margin_left = style.margin_right = style.margin_top = style.margin_bottom = 16;
    style.shadow = transparent;
    framed(style, [&] {
        // A pulsing warning glyph, then the explanation beside it.
        const Response icon = allocate_exact(ImVec2(40, 40), Sense::Hover, 0);
        // `q` swings between 0 and 1, taking the disc's radius from 18 to 20 and its alpha from 20
        // to 45. At its largest the disc just fills the 40-pixel box.
        const float q = (std::sin(3 * static_cast<float>(ctx.now)) + 1) / 2;
        ImDrawList* dl = ImGui::GetWindowDrawList();
        fill_circle(dl, icon.rect.GetCenter(), 18 + 2 * q, at_alpha(theme.amber, trunc_byte(20 + 25 * q)));
        // `icon::warning` still means the namespace although a local variable is called `icon`: a
        // name before `::` is looked up only among namespaces, types and templates.
        paint_glyph_centered(dl, font_of(Family::PhFill), type::banner_icon, icon::warning, icon.rect.GetCenter(),
                             theme.amber);
        ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x + 4);
        // What is wrong and how to turn OSC on, wrapped to the card's width.
        ImGui::BeginGroup();
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 3));
        // Zero tells ImGui to wrap at the end of the content region, not at a fixed position.
        ImGui::PushTextWrapPos(0.0f);
        label("VRChat isn't receiving your messages", type::emphasis, theme.amber, Family::Bold);
        label("Nothing is listening on port " + std::to_string(port) + ". VRChat is closed or OSC is off.", type::body,
              theme.text_main);
        label("In VRChat: Action Menu \u2192 Options \u2192 OSC \u2192 Enabled. This goes away by itself once it works.",
              type::body, theme.text_dim);
        ImGui::PopTextWrapPos();
        ImGui::PopStyleVar();
        ImGui::EndGroup();
    });
    // The gap below belongs to the banner, so the page closes up when the banner isn't drawn.
    vertical_space(14);
}

}  // namespace orvane
