/*
 * Finds the synced line for the playback position by binary search, after checking that the lyrics
 * belong to the track in the snapshot.
 */
#include "sources/lyrics_state.h"

#include <algorithm>

namespace orvane {

std::optional<CurrentLyricLine> current_lyric_line(const LyricsState& state,
                                                   const std::optional<MediaSnapshot>& snapshot,
                                                   std::int32_t offset_ms, const Clock& clock) {
    if (!snapshot || state.track_key != snapshot->track_key) return std::nullopt;
    if (state.status.kind != LyricsStatus::Kind::Synced || !state.status.lines) return std::nullopt;

    const Duration pos = playback_position(*snapshot, clock);
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(pos);
    const auto frac_ms = std::chrono::duration_cast<std::chrono::milliseconds>(pos - secs).count();
    // A positive offset brings lines up earlier: position 61.25 s with offset 500 gives 61000 +
    // 500 + 250 = 61750.
    std::int64_t p = static_cast<std::int64_t>(secs.count()) * 1000 + offset_ms + frac_ms;
    if (p < 0) p = 0;

    const auto& lines = *state.status.lines;
    // Lines whose time is at most p; equal times count together, so the last of them is current.
    const auto it = std::upper_bound(lines.begin(), lines.end(), std::chrono::milliseconds(p),
                                     [](std::chrono::milliseconds t, const LyricLine& l) { return t < l.time; });
    // n counts the lines already started. With times 1000, 5000, 5000 and p = 5000, n is 3 and
    // index 2 is current; `next` stays empty because no line follows.
    const auto n = static_cast<std::size_t>(it - lines.begin());
    if (n == 0) return std::nullopt;

    CurrentLyricLine out;
    out.current = lines[n - 1].text;
    if (n < lines.size()) out.next = lines[n].text;
    out.index = n - 1;
    return out;
}

}  // namespace orvane
