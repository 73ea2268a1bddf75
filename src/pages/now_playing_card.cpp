/*
 * Paints the card back to front in one pass: shadow and backdrop, glow and cover tile, then the
 * text column with the media buttons and the time row. Without media the pass ends after the tile
 * with an invitation, so the code beyond that point can rely on a snapshot. Helpers get the
 * column's left edge and the card's top or bottom, and place their parts by fixed offsets from
 * them. Motion comes from the frame time, from change times in the playback view and from a tween
 * keyed by an ImGui id.
 */
#include "pages/now_playing_card.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "pages/playback_pieces.h"
#include "shell/card_frames.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/widgets.h"

namespace orvane {

namespace {

// The centred tile leaves (246 - 182) / 2 = 32 points above and below. The text column's offset of
// 244 is 30 + 182 + 32, so a new `tile_side` needs a new offset there too.
constexpr float card_height = 246;
constexpr float tile_side = 182;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

void paint_nothing_playing(ImDrawList* dl, const Theme& theme, float x, float top, float width) {
    paint_galley(dl, ImVec2(x, top + 58), nowrap_galley("NOTHING PLAYING", Family::Bold, 11, theme.text_faint, 1.6f));
    paint_galley(dl, ImVec2(x, top + 76), line_galley("Play something", Family::Display, 30, theme.text_main, width));
    paint_plain_text(dl, ImVec2(x, top + 122), Family::Proportional, 13.5f, theme.text_dim,
                     "Spotify, YouTube, or anything that shows in your desktop's media controls appears here.", width);
}

// The current lyric line rising in under the artist, or the lyrics status while there is none.
void paint_lyric_line(ImDrawList* dl, const PageView& view, bool show_lyrics, Rgba light, float x, float top,
                      float width) {
    // A present lyric is drawn whatever `show_lyrics` says; the switch governs just the status
    // words further down.
    const PlaybackView& playback = view.playback;
    if (playback.lyric) {
        const std::string text = trim(playback.lyric->current);
        // A line that is empty after trimming shows three grey notes instead of text.
        const bool blank = text.empty();
        const float f = ease_out_cubic(clamp01(fade_progress(playback.lyric_line_since, 0.45f)));
        // The line starts at top + 138 (f = 0) and settles at top + 126 (f = 1), while its opacity
        // follows the same f.
        const float line_top = top + 126 + (1 - f) * 12;
        ImFont* glyph_font = font_of(Family::Proportional);
        const float glyph_width = text_size(glyph_font, 15, glyph_text(icon::microphone_stage)).x;
        paint_glyph_centered(dl, glyph_font, 15, icon::microphone_stage, ImVec2(x + glyph_width / 2, line_top + 11),
                             at_opacity(light, f));
        const Rgba colour = at_opacity(blank ? rgb(190, 190, 200) : white, f);
        paint_galley(dl, ImVec2(x + 24, line_top),
                     line_galley(blank ? "\u266a \u266a \u266a" : text, Family::Bold, 15.5f, colour, width - 24));
        return;
    }
    if (!show_lyrics) return;
    // The switch was tested above, hence the plain true. The waiting and synced states then have
    // no long text, and nothing is painted.
    if (const auto words = lyrics_status_label(playback.status, true).long_text) {
        paint_galley(dl, ImVec2(x, top + 126), line_galley(*words, Family::Bold, 15.5f, rgb(150, 150, 165), width));
    }
}

void paint_time_row(ImDrawList* dl, const MediaSnapshot& media, const Clock& clock, Rgba tint, float x, float right,
                    float bottom) {
    // A zero duration leaves out the whole row, both times and the bar.
    if (media.duration == Duration::zero()) return;
    const float y = bottom - 46;
    const Rgba colour = rgb(190, 190, 200);
    const Galley elapsed = nowrap_galley(clock_text(playback_position(media, clock)), Family::Proportional, 12, colour, 0);
    const Galley total = nowrap_galley(clock_text(media.duration), Family::Proportional, 12, colour, 0);
    // The buttons are centred on x + 64 and reach 46 + 17 = 63 points to the right, to x + 127,
    // which leaves 13 points before the elapsed time.
    const float elapsed_left = x + 140;
    const float total_left = right - 30 - total.extent.x;
    paint_galley(dl, ImVec2(elapsed_left, y - elapsed.extent.y / 2), elapsed);
    paint_galley(dl, ImVec2(total_left, y - total.extent.y / 2), total);
    progress_bar(media, clock, ImRect(elapsed_left + elapsed.extent.x + 12, y - 4, total_left - 12, y + 4), tint,
                 "hero-bar");
}

}  // namespace

void now_playing_card(const PageView& view, bool show_lyrics, PageActions& actions) {
    const UiCtx& ctx = view.ctx;
    const Theme& theme = ctx.theme;
    const PlaybackView& playback = view.playback;
    const AlbumArt* art = playback.art;
    const Response area = allocate_exact(ImVec2(ImGui::GetContentRegionAvail().x, card_height), Sense::Hover, 0);
    const ImRect rect = area.rect;
    const float left = rect.Min.x, top = rect.Min.y, right = rect.Max.x, bottom = rect.Max.y;
    ImDrawList* dl = ImGui::GetWindowDrawList();

    paint_shadow(dl, rect, 22, ImVec2(0, 14), 32, Rgba{0, 0, 0, 100});
    art_backdrop(ctx, rect, art, 22, 0.62f);

    // The tile pops in with a slight overshoot whenever the track or its cover changes.
    const float e = art ? ease_out_back(clamp01(fade_progress(art->changed_at, 0.6f))) : 1.0f;
    const float s = 0.86f + 0.14f * e;
    const ImVec2 centre(left + 30 + tile_side / 2, (top + bottom) / 2);
    // At e = 0 the tile is 0.86 × 182 ≈ 157 points wide, at e = 1 the full 182. It scales about
    // its centre, so the overshoot spreads evenly to all sides.
    const float half = tile_side * s / 2;
    const ImRect tile(centre.x - half, centre.y - half, centre.x + half, centre.y + half);

    const Rgba tint = card_tint(art, theme);
    const bool playing = playback.media && playback.media->playing;
    // While playing, p swings between 0 and 1 about every 3.9 seconds (2π / 1.6), taking the glow
    // from 1.70 to 1.82 tile widths and its alpha from 90 to 130. Otherwise it rests at the low
    // end.
    const float p = playing ? static_cast<float>((std::sin(1.6 * ctx.now) + 1) / 2) : 0.0f;
    const float glow_half = tile.GetWidth() * (1.7f + 0.12f * p) / 2;
    const ImVec2 glow_centre(centre.x, centre.y + 16);
    paint_texture(dl, ctx.glow,
                  ImRect(glow_centre.x - glow_half, glow_centre.y - glow_half, glow_centre.x + glow_half,
                         glow_centre.y + glow_half),
                  at_alpha(tint, static_cast<std::uint8_t>(90 + 40 * p)));
    paint_shadow(dl, tile, 16, ImVec2(0, 12), 26, Rgba{0, 0, 0, 140});
    {
        // The overshoot carries e above 1, so it is clamped to serve as an opacity. The scope
        // closes before the text, which does not fade with the cover.
        OpacityScope fade(clamp01(e));
        album_art_tile(theme, tile, art, 16);
    }

    const float x = left + 244;
    const float width = (right - 30) - x;
    if (!playback.media) {
        paint_nothing_playing(dl, theme, x, top, width);
        return;
    }
    const MediaSnapshot& media = *playback.media;
    const Rgba light = toward_white(tint, 0.5f);
    const float amplitude = tween(ImGui::GetID("hero-eq"), playing ? 1.0f : 0.0f, 0.5f);
    paint_equalizer(dl, ImRect(x, top + 32, x + 16, top + 45), ctx.now, amplitude, light);
    const Galley state = nowrap_galley(playing ? "NOW PLAYING" : "PAUSED", Family::Bold, 11, light, 1.6f);
    paint_galley(dl, ImVec2(x + 25, top + 38.5f - state.extent.y / 2), state);
    paint_galley(dl, ImVec2(x, top + 50), line_galley(media.title, Family::Display, 30, white, width));
    paint_galley(dl, ImVec2(x, top + 92),
                 line_galley(artist_line(media), Family::Proportional, 15, rgb(205, 205, 218), width));
    paint_lyric_line(dl, view, show_lyrics, light, x, top, width);
    media_controls(x + 64, bottom - 46, media.playing, "hero", actions);
    paint_time_row(dl, media, view.clock, tint, x, right, bottom);
}

}  // namespace orvane
