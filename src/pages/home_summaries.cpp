/*
 * Supplies the Home page's row of stat tiles and its list of active modules. Each has two stages:
 * stat_tiles() and summary_rows() turn the current state into plain values and text, and the
 * functions below them only lay out and paint the result. session_stats() and
 * chatbox_summary_card() join the stages and rebuild the values on every call. Between frames only
 * the hover animations carry over, keyed by ImGui ids, so those ids must stay stable and distinct.
 */
#include "pages/home_summaries.h"

#include <cmath>

#include "base/text.h"
#include "engine/composer.h"
#include "engine/module_lines.h"
#include "pages/module_info.h"
#include "shell/card_frames.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/strokes.h"
#include "shell/widgets.h"

namespace orvane {

namespace {

std::string whole_number(double v) {
    std::string out;
    append_fixed(out, v, 0);
    return out;
}

std::uint8_t lerp_byte(std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<std::uint8_t>(std::lround(a + (static_cast<float>(b) - a) * std::clamp(t, 0.0f, 1.0f)));
}

Rgba lerp_rgba(Rgba a, Rgba b, float t) {
    return Rgba{lerp_byte(a.r, b.r, t), lerp_byte(a.g, b.g, t), lerp_byte(a.b, b.b, t), lerp_byte(a.a, b.a, t)};
}

}  // namespace

// The CPU and RAM tiles point at the histories inside `stats` instead of copying them, so `stats`
// must outlive the returned array.
std::array<StatTile, 4> stat_tiles(const SessionFigures& figures, bool sending, const SysStats& stats,
                                   const Theme& theme) {
    std::array<StatTile, 4> tiles;
    tiles[0].icon = icon::paper_plane_tilt;
    tiles[0].title = "Sent";
    tiles[0].value = std::to_string(figures.sent);
    tiles[0].subtitle = figures.last_send;
    if (sending) tiles[0].live_dot = theme.green;

    tiles[1].icon = icon::timer;
    tiles[1].title = "Session";
    tiles[1].value = figures.session;
    tiles[1].subtitle = sending ? "chatbox is live" : "since you opened the app";

    tiles[2].icon = icon::cpu;
    tiles[2].title = "CPU";
    tiles[2].value = stats.ready ? whole_number(stats.cpu_percent) + "%" : "\u2014";
    tiles[2].sparkline = &stats.cpu_history;
    // The limit is strict: exactly 85 keeps the accent colour.
    tiles[2].sparkline_colour = stats.cpu_percent > 85 ? theme.red : theme.accent_light;

    // Requiring a positive total also guards the division below. With 8 of 32 in use the tile
    // reads 8/32 in its title and 25% as its value; otherwise it shows a plain title and a dash.
    const bool ram = stats.ready && stats.ram_total_gib > 0;
    tiles[3].icon = icon::memory;
    tiles[3].title =
        ram ? "RAM \u00B7 " + whole_number(stats.ram_used_gib) + "/" + whole_number(stats.ram_total_gib) + " GB" : "RAM";
    tiles[3].value = ram ? whole_number(stats.ram_used_gib / stats.ram_total_gib * 100) + "%" : "\u2014";
    tiles[3].sparkline = &stats.ram_history;
    tiles[3].sparkline_colour = theme.accent_light;
    return tiles;
}

// Follows the configured order and skips modules that are off. One that is on keeps its row even
// with empty text, which the row painter replaces with a placeholder. Lines "a" and "b" become "a
// /  b".
std::vector<SummaryRow> summary_rows(const Config& config, const ComposeState& state, const ComposeInputs& inputs,
                                     const Clock& clock) {
    std::vector<SummaryRow> rows;
    for (const Module m : config.order) {
        if (!module_enabled(m, config, state)) continue;
        rows.push_back(SummaryRow{m, join(module_lines(m, config, state, inputs, clock), "  /  ")});
    }
    return rows;
}

namespace {

void stat_tile(const PageView& view, const StatTile& tile, int column, float width) {
    const Theme& theme = view.ctx.theme;
    // Named apart from the chatbox rows, which push their module's number: a tile and a row must
    // never share a hover memory.
    ImGui::PushID("stat_tile");
    ImGui::PushID(column);
    // The hover area is taken at the resting position and only the painted copy below is lifted.
    // If the area moved too, a pointer at the bottom edge would lose the tile as it rose and make
    // it flicker.
    const Response r = allocate_exact(ImVec2(width, 116), Sense::Hover, ImGui::GetID("tile"));
    const float h = animate_bool(ImGui::GetID("hover"), r.hovered, 0.2f);
    ImRect rect = r.rect;
    rect.Translate(ImVec2(0, -3 * h));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    paint_shadow(dl, rect, 16, ImVec2(0, 6 + 4 * h), 20 + 12 * h, at_alpha(black, 80));
    fill_rect(dl, rect, 16, theme.card);
    stroke_rect_inside(dl, rect, 16, 1, lerp_rgba(theme.line, at_alpha(theme.accent_color, 90), h));

    const ImRect icon(rect.Min + ImVec2(14, 14), rect.Min + ImVec2(42, 42));
    paint_icon_tile(dl, theme, icon, tile.icon, true);
    const float icon_y = icon.GetCenter().y;
    const Galley title = line_galley(tile.title, Family::Proportional, 12.5f, theme.text_dim, rect.GetWidth() - 70);
    paint_galley(dl, ImVec2(rect.Min.x + 51, icon_y - title.extent.y / 2), title);
    if (tile.live_dot) {
        // The fraction q runs from 0 to 1 and starts over, growing the halo from radius 3.5 to
        // 12.6 while its alpha falls from 90 to 0; at q = 0.5 they are 8.05 and 45. The fraction
        // is taken in double, before narrowing, so a large clock value doesn't make the pulse
        // jerky.
        const double cycle = view.ctx.now * 0.9;
        const auto q = static_cast<float>(cycle - std::floor(cycle));
        const ImVec2 c(rect.Max.x - 18, icon_y);
        fill_circle(dl, c, 3.5f + 9.1f * q,
                    at_alpha(*tile.live_dot, static_cast<std::uint8_t>(std::max(0.0f, 90 * (1 - q)))));
        fill_circle(dl, c, 3.5f, *tile.live_dot);
        // The pulse moves without any input, so it has to ask for the next frame itself.
        request_repaint();
    }
    paint_galley(dl, rect.Min + ImVec2(15, 54),
                 line_galley(tile.value, Family::Display, 24, theme.text_main, rect.GetWidth() - 30));
    // The sparkline takes the subtitle's place, so a tile that has both shows only the sparkline.
    if (tile.sparkline) {
        paint_sparkline(dl, ImRect(rect.GetCenter().x + 4, rect.Min.y + 56, rect.Max.x - 14, rect.Max.y - 18),
                        *tile.sparkline, tile.sparkline_colour);
    } else {
        const Galley sub = line_galley(tile.subtitle, Family::Proportional, 11.5f, theme.text_faint,
                                       rect.GetWidth() - 30);
        paint_galley(dl, ImVec2(rect.Min.x + 15, rect.Max.y - 16 - sub.extent.y), sub);
    }
    ImGui::PopID();
    ImGui::PopID();
}

void chatbox_summary_header(const Theme& theme, PageActions& actions) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    card_header(theme, icon::squares_four, "In your chatbox", "Active modules, top to bottom");
    const std::string pencil = glyph_text(icon::pencil_simple);
    // Measures the text the button will show, plus 28 for its padding, to align its right edge
    // with the card. A change to the label below must be made here as well.
    const float button = text_size(font_of(Family::Proportional), 13.5f, pencil + "  Edit").x + 28;
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(start.x + width - button, start.y + 1));
    if (pill_button(theme, true, pencil, "Edit", 0).clicked) actions.go_to = Page::Modules;
    // Goes back to the top and reserves a fixed 36, so the rows start at the same height whatever
    // the title and button left the cursor at.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(0, 36));
}

void chatbox_summary_row(const Theme& theme, const SummaryRow& row) {
    ImGui::PushID("summary_row");
    // Keyed by module rather than by position, so hover fades stay with their module when the
    // order changes.
    ImGui::PushID(static_cast<int>(row.module));
    const Response r = allocate_exact(ImVec2(ImGui::GetContentRegionAvail().x, 36), Sense::Hover, 0);
    const float h = animate_bool(ImGui::GetID("hover"), r.hovered, 0.15f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (h > 0) fill_rect(dl, r.rect, 9, white_alpha(static_cast<std::uint8_t>(9 * h)));
    const float cy = r.rect.GetCenter().y;
    const ImVec2 c(r.rect.Min.x + 18 + 2 * h, cy);
    paint_icon_tile(dl, theme, ImRect(c - ImVec2(13, 13), c + ImVec2(13, 13)), module_icon(row.module), true);
    const Galley name = line_galley(module_label(row.module), Family::Proportional, 13.5f, theme.text_dim, 130);
    paint_galley(dl, ImVec2(r.rect.Min.x + 42, cy - name.extent.y / 2), name);
    // The text starts 180 from the left, clear of the name column that ends at 42 + 130 = 172;
    // subtracting 190 from the width leaves 10 free on the right.
    const Galley text = row.text.empty()
                            ? line_galley("\u2014 nothing right now", Family::Proportional, 13.5f, theme.text_faint,
                                          r.rect.GetWidth() - 190)
                            : line_galley(row.text, Family::Proportional, 13.5f, theme.text_main,
                                          r.rect.GetWidth() - 190);
    paint_galley(dl, ImVec2(r.rect.Min.x + 180, cy - text.extent.y / 2), text);
    ImGui::PopID();
    ImGui::PopID();
}

}  // namespace

void session_stats(const PageView& view, const SessionFigures& figures) {
    const std::array<StatTile, 4> tiles = stat_tiles(figures, view.shared.sending, view.stats, view.ctx.theme);
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // Four equal columns share what three gaps leave: a width of 830 with gaps of 10 gives 200
    // each, starting at 0, 210, 420 and 630.
    const float column = (ImGui::GetContentRegionAvail().x - 3 * gap) / 4;
    for (int i = 0; i < 4; ++i) {
        ImGui::SetCursorScreenPos(ImVec2(start.x + (column + gap) * static_cast<float>(i), start.y));
        stat_tile(view, tiles[static_cast<std::size_t>(i)], i, column);
        if (i < 3) ImGui::SameLine();
    }
}

void chatbox_summary_card(const PageView& view, const Config& config, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    chatbox_summary_header(theme, actions);
    vertical_space(8);
    const std::vector<SummaryRow> rows = summary_rows(config, view.shared.compose_state, view.compose, view.clock);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows carry on the page's cascade: this card sits in slot 2, so the first row starts
        // three stagger steps after the page change and each later row one step more.
        const float t = fade_progress(view.ctx.page_since + static_cast<double>(i + 3) * fade_in_stagger,
                                      fade_in_duration);
        // Needs to be a named object, since the opacity applies for its lifetime, here one row.
        OpacityScope fade(ease_out_cubic(t));
        chatbox_summary_row(theme, rows[i]);
    }
    if (rows.empty()) label("No modules are on.", 13, theme.text_faint);
}

}  // namespace orvane
