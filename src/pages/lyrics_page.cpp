/*
 * Draws the song's lyrics as a scrolling column whose current line brightens in step with
 * playback, above the settings for sending lyrics. In each frame the playback position plus the
 * user's offset gives one time in milliseconds, and that time picks the current line and the
 * fraction of it already sung. The functions under "decisions" turn times, widths and statuses
 * into numbers, rows and colours without drawing, and the cards paint from those results. Scroll
 * and spacing ease through tweens under fixed ids, and the settings card writes straight into the
 * config.
 */
#include "pages/lyrics_page.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "pages/option_rows.h"
#include "pages/playback_pieces.h"
#include "shell/card_frames.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/widgets.h"
#include "sources/lyrics_client.h"

namespace orvane {

namespace {

constexpr float line_step = 50;  // points between two lines of the column

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The clamp comes before the cast because converting an out-of-range float to an 8-bit integer is
// undefined in C++. The fraction is cut off, so 82.9 gives 82.
std::uint8_t clamp_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

MeasureText measure_in(Family family) {
    ImFont* font = font_of(family);
    return [font](float size, std::string_view text) { return text_size(font, size, text).x; };
}

// The galley's top-left corner that centres it on `centre`.
ImVec2 centred(const Galley& g, ImVec2 centre) { return ImVec2(centre.x - g.extent.x / 2, centre.y - g.extent.y / 2); }

// The current line's block at its centre y: dim rows with the sung part painted bright over them.
void paint_current_block(ImDrawList* dl, const UiCtx& ctx, const LyricBlock& block, float lh, float cx, float y,
                         float sung, float e) {
    // Both lists hold the same rows at the same size, so a bright galley lies exactly over its dim
    // one.
    std::vector<Galley> dim, bright;
    float widest = 0;
    for (const std::string& row : block.rows) {
        dim.push_back(nowrap_galley(row, Family::Display, block.size, white_alpha(95), 0));
        bright.push_back(nowrap_galley(row, Family::Display, block.size, white, 0));
        widest = std::max(widest, dim.back().extent.x);
    }
    const float rows = static_cast<float>(block.rows.size());
    const float glow_w = (block.rows.empty() ? 0 : widest) + 280;
    const float glow_h = rows * lh + 150;
    paint_texture(dl, ctx.glow, ImRect(cx - glow_w / 2, y - glow_h / 2, cx + glow_w / 2, y + glow_h / 2),
                  at_alpha(ctx.theme.accent_color, clamp_byte(60 * e)));

    const float block_top = y - rows * lh / 2;
    // `sung` is a length in points along the rows laid end to end. With rows 300 and 200 wide and
    // `sung` at 350, the first row turns bright in full and the second for its first 50 points.
    float remaining = sung;
    for (std::size_t j = 0; j < dim.size(); ++j) {
        const Galley& g = dim[j];
        const float row_left = cx - g.extent.x / 2;
        const float row_top = block_top + static_cast<float>(j) * lh + (lh - g.extent.y) / 2 + (1 - e) * 10;
        paint_galley(dl, ImVec2(row_left, row_top), g);
        // Goes on rather than stopping, because the dim text of later rows must still be painted.
        if (remaining <= 0) continue;
        // Left, top and bottom get some slack so that glyphs reaching outside the galley are not
        // cut. The right side has none, since it is the edge of the sweep.
        dl->PushClipRect(ImVec2(row_left - 4, row_top - 4),
                         ImVec2(row_left + std::min(g.extent.x, remaining), row_top + lh + 8), true);
        paint_galley(dl, ImVec2(row_left, row_top), bright[j]);
        dl->PopClipRect();
        remaining -= g.extent.x;
    }
}

void paint_empty_state(ImDrawList* dl, const UiCtx& ctx, ImVec2 centre, const std::string& message) {
    const float cx = centre.x, cy = centre.y;
    paint_texture(dl, ctx.glow, ImRect(cx - 110, cy - 130, cx + 110, cy + 90), at_alpha(ctx.theme.accent_color, 40));
    // Swings 4 points either way; a full swing takes 2 pi / 1.5, about 4.2 in the units of
    // ctx.now.
    const float bob = 4 * static_cast<float>(std::sin(1.5 * ctx.now));
    paint_glyph_centered(dl, font_of(Family::PhFill), 46, icon::microphone_stage, ImVec2(cx, cy - 24 - bob),
                         at_alpha(ctx.theme.accent_light, 200));
    const Galley g = nowrap_galley(message, Family::Proportional, 15, rgb(200, 200, 212), 0);
    paint_galley(dl, centred(g, ImVec2(cx, cy + 30)), g);
}

void paint_bottom_row(ImDrawList* dl, const PageView& view, const MediaSnapshot& media, Rgba tint, const ImRect& rect,
                      PageActions& actions) {
    const float left = rect.Min.x, right = rect.Max.x, bottom = rect.Max.y;
    progress_bar(media, view.clock, ImRect(left + 70, bottom - 74, right - 70, bottom - 66), tint, "lyr-bar");
    const Rgba colour = rgb(190, 190, 200);
    const Galley elapsed =
        nowrap_galley(clock_text(playback_position(media, view.clock)), Family::Proportional, 12, colour, 0);
    const Galley total = nowrap_galley(clock_text(media.duration), Family::Proportional, 12, colour, 0);
    paint_galley(dl, ImVec2(left + 28, bottom - 70 - elapsed.extent.y / 2), elapsed);
    paint_galley(dl, ImVec2(right - 28 - total.extent.x, bottom - 70 - total.extent.y / 2), total);
    media_controls(rect.GetCenter().x, bottom - 32, media.playing, "lyr", actions);
}

// Drops the scheme and everything from the first slash after it; with no slash, substr keeps the
// rest. The result points into `url` and must not outlive that text.
std::string_view host_of(std::string_view url) {
    if (const auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
    return url.substr(0, url.find('/'));
}

}  // namespace

// --- decisions ------------------------------------------------------------------------------------

std::int64_t lyrics_position_ms(const MediaSnapshot& media, const Clock& clock, std::int32_t offset_ms) {
    // Can go below zero at the start of a song: 100 ms played with an offset of -250 gives -150. A
    // positive offset makes lines current sooner.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(playback_position(media, clock));
    return static_cast<std::int64_t>(ms.count()) + offset_ms;
}

// Finds the last line whose time is not after p by binary search, so the lines must be sorted by
// time. With lines at 1000, 5000 and 9000 ms, p = 5000 gives 1, and p = 400 gives -1 because no
// line has started. Where two lines share a time, the later one wins.
std::int64_t current_line_index(const std::vector<LyricLine>& lines, std::int64_t p) {
    // A negative position counts as 0, so a line stamped 0 is current even when the offset reaches
    // back before the song.
    const std::chrono::milliseconds at(std::max<std::int64_t>(p, 0));
    const auto it = std::upper_bound(lines.begin(), lines.end(), at,
                                     [](std::chrono::milliseconds t, const LyricLine& l) { return t < l.time; });
    return static_cast<std::int64_t>(it - lines.begin()) - 1;
}

LineRange visible_lines(float scroll, float half_height, std::int64_t count) {
    const auto m = static_cast<std::int64_t>(std::ceil(half_height / line_step));
    LineRange r;
    r.first = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(scroll)) - m - 1, 0);
    r.last = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(scroll)) + m + 1, count - 1);
    return r;
}

// The sweep ends at 85% of the time to the next line, so the line stands fully bright for a moment
// before it gives way. For lines at 10000 and 14000 ms the span is 3400, and p = 11700 gives 0.5.
float sweep_fraction(const std::vector<LyricLine>& lines, std::int64_t index, std::int64_t p) {
    if (index < 0 || index >= static_cast<std::int64_t>(lines.size())) return 0.0f;
    const auto i = static_cast<std::size_t>(index);
    const std::int64_t t0 = lines[i].time.count();
    // The last line has no successor to end it, so it is given 4 seconds.
    const std::int64_t t1 = i + 1 < lines.size() ? lines[i + 1].time.count() : t0 + 4000;
    // At least 1, so that two lines with the same time do not divide by zero.
    const double span = std::max(static_cast<double>(t1 - t0) * 0.85, 1.0);
    return static_cast<float>(std::clamp(static_cast<double>(p - t0) / span, 0.0, 1.0));
}

// Falls slowly near the centre and quickly towards the edge: 1 in the middle, about 0.67 halfway
// out, 0 at the edge and beyond.
float line_fade(float distance, float half_height) {
    const float d = std::min(std::abs(distance) / std::max(half_height, 1.0f), 1.0f);
    return std::pow(1 - d * d, 1.4f);
}

// Fills each row with as many words as fit. At 10 points a character and a limit of 100, "one two
// three four" gives "one two" and "three four": "three" would take the first row to 130, while the
// second is exactly 100 and fits. Blank text gives no rows.
std::vector<std::string> wrap_lines(std::string_view text, const MeasureText& measure, float size, float max_width) {
    std::vector<std::string> rows;
    std::string row;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Skip a run of white space, then take the word up to the next one.
        while (pos < text.size()) {
            // next_char moves `after` past the character it reads, so `pos` follows only once that
            // character is known to be white space.
            std::size_t after = pos;
            if (!is_unicode_white_space(next_char(text, after))) break;
            pos = after;
        }
        const std::size_t start = pos;
        std::size_t end = pos;
        while (end < text.size()) {
            std::size_t after = end;
            if (is_unicode_white_space(next_char(text, after))) break;
            end = after;
        }
        pos = end;
        if (end == start) break;
        const std::string_view word = text.substr(start, end - start);
        // The first word of a row goes in unmeasured, so a word wider than the limit gets a row of
        // its own and is not broken.
        if (row.empty()) {
            row = word;
            continue;
        }
        std::string candidate = row + " ";
        candidate += word;
        if (measure(size, candidate) > max_width) {
            rows.push_back(std::move(row));
            row = word;
        } else {
            row = std::move(candidate);
        }
    }
    if (!row.empty()) rows.push_back(std::move(row));
    return rows;
}

// Shrinks the type by 1.5 at a time until the text fits two rows or the size is 21 or less,
// wrapping again each time because the widths change. A size of 22 therefore ends at 20.5 if it
// has to shrink. Text that still needs more rows then keeps them.
LyricBlock fit_lyric_block(std::string_view text, const MeasureText& measure, float max_width) {
    LyricBlock block;
    block.rows = wrap_lines(text, measure, block.size, max_width);
    while (block.size > 21 && block.rows.size() >= 3) {
        block.size -= 1.5f;
        block.rows = wrap_lines(text, measure, block.size, max_width);
    }
    return block;
}

std::string shown_line(std::string_view text) {
    const std::string_view t = trim_view(text);
    return t.empty() ? std::string("\u266a") : std::string(t);
}

// There is no default case, so compilers that check switches can point out a kind added later.
Rgba lyrics_badge_colour(LyricsStatus::Kind kind, const Theme& theme) {
    using Kind = LyricsStatus::Kind;
    switch (kind) {
        case Kind::Waiting:
        case Kind::Searching: return theme.text_dim;
        case Kind::Synced: return theme.green;
        case Kind::NoTiming:
        case Kind::Instrumental:
        case Kind::NotFound: return theme.amber;
        case Kind::Error: return theme.red;
    }
    return theme.text_dim;
}

// --- cards ------------------------------------------------------------------------------------------

void lyrics_view(const UiCtx& ctx, const ImRect& rect, const std::vector<LyricLine>& lines, std::int64_t current,
                 std::int64_t position_ms, double lyric_line_since) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(rect.Min, rect.Max, true);
    const float cx = rect.GetCenter().x, cy = rect.GetCenter().y;
    const float hh = rect.GetHeight() / 2;
    const float width = rect.GetWidth() - 70;
    const bool has_current = current >= 0 && current < static_cast<std::int64_t>(lines.size());

    // Without a current line the target is -1, which puts the first line one step below the
    // centre, ready to move up.
    const float scroll =
        tween(ImHashStr("lyrics-view.scroll"), has_current ? static_cast<float>(current) : -1.0f, 0.6f);
    const float e = ease_out_cubic(clamp01(fade_progress(lyric_line_since, 0.5f)));

    const MeasureText display = measure_in(Family::Display);
    LyricBlock block;
    float lh = 34, extra = 0;
    if (has_current) {
        block = fit_lyric_block(shown_line(lines[static_cast<std::size_t>(current)].text), display, width);
        lh = 1.22f * block.size;
        // The height beyond a single row, for which the neighbours must make room. The max keeps
        // the unsigned subtraction from wrapping round if there are no rows.
        extra = static_cast<float>(std::max<std::size_t>(block.rows.size(), 1) - 1) * lh;
    }
    extra = tween(ImHashStr("lyrics-view.extra"), extra, 0.35f);

    const LineRange range = visible_lines(scroll, hh, static_cast<std::int64_t>(lines.size()));
    for (std::int64_t i = range.first; i <= range.last; ++i) {
        float shift = 0;
        // Half goes to each side because the block is centred on its own y. Three rows of 36.6
        // points give an extra of 73.2, so the lines above move up 36.6 and those below move down
        // 36.6.
        if (has_current && i < current) shift = -extra / 2;
        if (has_current && i > current) shift = extra / 2;
        const float y = cy + (static_cast<float>(i) - scroll) * line_step + shift;
        if (has_current && i == current) {
            float total = 0;
            // Measured in the font and size the block is painted in, so a fraction of 1 reaches
            // the end of the last row.
            for (const std::string& row : block.rows) total += display(block.size, row);
            paint_current_block(dl, ctx, block, lh, cx, y, sweep_fraction(lines, current, position_ms) * total, e);
            continue;
        }
        // Fades by where the line stands after scroll and shift, not by its index.
        const float f = line_fade(y - cy, hh);
        const Rgba base = has_current && i < current ? rgb(150, 150, 165) : rgb(215, 215, 228);
        const Galley g = line_galley(shown_line(lines[static_cast<std::size_t>(i)].text), Family::Proportional, 18,
                                     at_alpha(base, clamp_byte(165 * f)), width);
        if (g.colour.a > 0) paint_galley(dl, centred(g, ImVec2(cx, y)), g);
    }
    dl->PopClipRect();
}

void lyrics_page_card(const PageView& view, bool show_lyrics, std::int32_t lyrics_offset_ms, PageActions& actions) {
    const UiCtx& ctx = view.ctx;
    const Theme& theme = ctx.theme;
    const PlaybackView& playback = view.playback;
    const AlbumArt* art = playback.art;
    const Response area = allocate_exact(ImVec2(ImGui::GetContentRegionAvail().x, 520), Sense::Hover, 0);
    const ImRect rect = area.rect;
    const float left = rect.Min.x, top = rect.Min.y, right = rect.Max.x, bottom = rect.Max.y;
    ImDrawList* dl = ImGui::GetWindowDrawList();

    paint_shadow(dl, rect, 22, ImVec2(0, 14), 32, Rgba{0, 0, 0, 100});
    art_backdrop(ctx, rect, art, 22, 0.5f);
    const Rgba tint = card_tint(art, theme);

    const ImRect cover(left + 24, top + 22, left + 84, top + 82);
    paint_shadow(dl, cover, 10, ImVec2(0, 6), 14, Rgba{0, 0, 0, 120});
    album_art_tile(theme, cover, art, 10);

    const std::optional<MediaSnapshot>& media = playback.media;
    const float x = left + 98;
    // Stops 160 points short of the right edge to leave room for the status badge.
    const float width = (right - 160) - x;
    paint_galley(dl, ImVec2(x, top + 28),
                 line_galley(media ? media->title : "Nothing playing", Family::Display, 20, white, width));
    paint_galley(dl, ImVec2(x, top + 58),
                 line_galley(media ? media->artist : "Start a song to see its lyrics", Family::Proportional, 14,
                             rgb(200, 200, 212), width));

    const StatusWords words = lyrics_status_label(playback.status, show_lyrics);
    const bool synced = playback.status.kind == LyricsStatus::Kind::Synced;
    if (media) {
        paint_badge(dl, right - 24, top + 52, Align::Right, VAlign::Middle, words.short_text, lyrics_badge_colour(playback.status.kind, theme),
                    synced);
    }

    const ImRect lyrics_area(left + 20, top + 100, right - 20, bottom - 96);
    // show_lyrics plays no part in this test, so lyrics kept out of the chatbox still run here.
    if (media && synced) {
        static const std::vector<LyricLine> no_lines;
        // A synced status without lines falls back to the empty list. That list is static so that
        // the reference binds to a lasting object and no lines are copied.
        const std::vector<LyricLine>& lines = playback.status.lines ? *playback.status.lines : no_lines;
        const std::int64_t p = lyrics_position_ms(*media, view.clock, lyrics_offset_ms);
        lyrics_view(ctx, lyrics_area, lines, current_line_index(lines, p), p, playback.lyric_line_since);
    } else {
        std::string message = "Play a song and its lyrics show up here";
        if (media) message = words.long_text.value_or("Waiting for the song\u2026");
        paint_empty_state(dl, ctx, lyrics_area.GetCenter(), message);
    }
    if (media) paint_bottom_row(dl, view, *media, tint, rect, actions);
}

void lyrics_settings_card(const Theme& theme, Config& config, PageActions& actions) {
    card_header(theme, icon::sliders_horizontal, "Lyrics settings");
    vertical_space(12);
    toggle_row(theme, config.show_lyrics, "Send lyrics to chatbox", "Shows the current line while the song plays");

    // lyrics_detail_rows: greyed out and fixed while lyrics stay out of the chatbox.
    ImGui::BeginDisabled(!config.show_lyrics);
    toggle_row(theme, config.lyrics_next, "Also show the next line", "Uses more of the 144-character limit");
    vertical_space(4);
    label("Timing", 12.5f, theme.text_dim);
    lyrics_offset_slider(theme, config.lyrics_offset_ms, 240);
    // Reset sits inside the disabled block as well, so it cannot be clicked while lyrics are off.
    if (config.lyrics_offset_ms != 0) {
        ImGui::SameLine();
        if (pill_button(theme, true, {}, "Reset").clicked) config.lyrics_offset_ms = 0;
    }
    label("Lyrics late? Slide right. Early? Slide left.", 12, theme.text_faint);
    ImGui::EndDisabled();

    divider(theme);
    // lyrics_search_again, and the credit at the right end of the same row.
    const float row_right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    const Response again = pill_button(theme, true, glyph_text(icon::arrow_clockwise), "Search again");
    if (again.clicked) actions.retry_lyrics = true;
    const std::string credit = "Lyrics from " + std::string(host_of(kLyricsBaseUrl));
    const ImVec2 size = text_size(font_of(Family::Proportional), 12, credit);
    // Painted straight into the draw list, so the credit takes no room in the layout. Its place
    // comes from row_right, measured before the button moved the cursor, and from the button's own
    // middle.
    paint_plain_text(ImGui::GetWindowDrawList(), ImVec2(row_right - size.x, again.rect.GetCenter().y - size.y / 2),
                     Family::Proportional, 12, theme.text_faint, credit);
}

void lyrics_page(const PageView& view, Config& config, PageActions& actions, CardColumn& cards) {
    cards.bare_card(0, [&] { lyrics_page_card(view, config.show_lyrics, config.lyrics_offset_ms, actions); });
    cards.framed_card(1, [&] { lyrics_settings_card(view.ctx.theme, config, actions); });
}

}  // namespace orvane
