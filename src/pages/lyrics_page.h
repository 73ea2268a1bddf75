#pragma once
// The Lyrics page: the song's lyrics as they are sung, and the lyrics settings.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/card_column.h"
#include "shell/page_frame.h"

namespace orvane {

// --- decisions ------------------------------------------------------------------------------------

// The playback position in whole milliseconds plus the user's offset; may be negative.
std::int64_t lyrics_position_ms(const MediaSnapshot& media, const Clock& clock, std::int32_t offset_ms);

// The line sung at position p: the last line starting at or before max(p, 0); -1 before the first
// line and for an empty list.
std::int64_t current_line_index(const std::vector<LyricLine>& lines, std::int64_t p);

// The lines worth laying out around the scroll position: first..last inclusive, empty when last < first.
struct LineRange {
    std::int64_t first = 0, last = -1;
    bool empty() const { return last < first; }
};
LineRange visible_lines(float scroll, float half_height, std::int64_t count);

// How much of line `index` is sung at position p, 0..1: a line is fully sung at 85 % of the time
// to the next line, the last line over 4 s.
float sweep_fraction(const std::vector<LyricLine>& lines, std::int64_t index, std::int64_t p);

// A neighbour's opacity 0..1 at distance |y - centre| from the middle of a column half_height tall.
float line_fade(float distance, float half_height);

// The width of a text at a font size.
using MeasureText = std::function<float(float size, std::string_view text)>;

// Greedy word wrap at runs of Unicode white space; a word wider than the limit keeps a row of its own.
std::vector<std::string> wrap_lines(std::string_view text, const MeasureText& measure, float size, float max_width);

// The current line as a block: wrapped at 28 points, and while it takes 3 or more rows, again 1.5
// points smaller, down to 20.5 points at the least.
struct LyricBlock {
    float size = 28;
    std::vector<std::string> rows;
};
LyricBlock fit_lyric_block(std::string_view text, const MeasureText& measure, float max_width);

// A line as shown: its text without surrounding white space, or "♪" when that leaves nothing.
std::string shown_line(std::string_view text);

// The badge colour of a lyrics status.
Rgba lyrics_badge_colour(LyricsStatus::Kind kind, const Theme& theme);

// --- cards ------------------------------------------------------------------------------------------

// The lyrics column: the current line large and swept bright as it is sung, the lines around it
// fading out towards the edges, gliding from line to line. `current` is -1 when no line is sung.
void lyrics_view(const UiCtx& ctx, const ImRect& rect, const std::vector<LyricLine>& lines, std::int64_t current,
                 std::int64_t position_ms, double lyric_line_since);

// The 520-point tall lyrics card: cover, title, status badge, the lyrics or an empty state, the bar,
// the times and the media buttons.
void lyrics_page_card(const PageView& view, bool show_lyrics, std::int32_t lyrics_offset_ms, PageActions& actions);

// "Lyrics settings": the chatbox switch, the next-line switch, the timing offset, "Search again"
// and the credit line.
void lyrics_settings_card(const Theme& theme, Config& config, PageActions& actions);

void lyrics_page(const PageView& view, Config& config, PageActions& actions, CardColumn& cards);

}  // namespace orvane
