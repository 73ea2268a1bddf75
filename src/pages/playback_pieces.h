#pragma once
// The pieces that the Home page's now-playing card and the Lyrics page share: the card backdrop made
// from the blurred cover, the cover tile, the track's hover bar, the three media buttons and the
// words for a lyrics status, with the small text and colour rules behind them.
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/clock.h"
#include "shell/album_art.h"
#include "shell/page_frame.h"
#include "shell/palette.h"
#include "shell/ui_ctx.h"
#include "sources/lyrics_state.h"

namespace orvane {

// "m:ss" of the whole seconds of `d`: there is no hour field, so 75 minutes read "75:00".
std::string clock_text(Duration d);

// The artist alone when the album is empty or the same as the title, else "artist  ·  album".
std::string artist_line(const MediaSnapshot& media);

// The card's tint: the album colour while there is album art (even without a cover texture), else
// the theme's accent.
Rgba card_tint(const AlbumArt* art, const Theme& theme);

// Each channel moved the fraction t of the way to white, rounded, opaque.
Rgba toward_white(Rgba c, float t);

struct StatusWords {
    std::string short_text;                // the badge
    std::optional<std::string> long_text;  // the sentence in place of lyrics; none when there is nothing to say
};
// The words for a lyrics status; `lyrics_on` is the "Send lyrics to chatbox" switch.
StatusWords lyrics_status_label(const LyricsStatus& status, bool lyrics_on);

// How far through the track the player is, 0..1; 0 when the track has no length.
float track_fraction(const MediaSnapshot& media, const Clock& clock);

// The rounded card background: the blurred cover, darkened to `brightness` and drifting slowly, or a
// gradient from the tint when there is no blurred cover; shaded darker to the left and the bottom.
void art_backdrop(const UiCtx& ctx, const ImRect& rect, const AlbumArt* art, float radius, float brightness);

// The cover stretched over the rectangle, or a placeholder with the music-notes glyph.
void album_art_tile(const Theme& theme, const ImRect& rect, const AlbumArt* art, float radius);

// The track's bar in `band`, keyed by `id`. It thickens and shows its knob while hovered; a click
// does nothing (it does not seek).
void progress_bar(const MediaSnapshot& media, const Clock& clock, const ImRect& band, Rgba colour, const char* id);

// Previous, play/pause and next on the line y = cy around cx. A click asks for the command in
// `actions`; `salt` keeps the buttons of two cards apart.
void media_controls(float cx, float cy, bool playing, const char* salt, PageActions& actions);

// Text on the current window's draw list, recorded for the test probe; wrapped at `wrap_width` when
// it is above 0.
void paint_plain_text(ImDrawList* dl, ImVec2 pos, Family family, float size, Rgba colour, std::string_view text,
                      float wrap_width = 0.0f);

}  // namespace orvane
