#pragma once
// The lyrics of the current track as the worker publishes them, and the line at the playback position.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media_snapshot.h"

namespace orvane {

struct LyricLine {
    std::string text;  // trimmed, may be empty
    std::chrono::milliseconds time{};
    bool operator==(const LyricLine&) const = default;
};

using LyricLines = std::shared_ptr<const std::vector<LyricLine>>;

struct LyricsStatus {
    enum class Kind : std::uint8_t { Waiting, Searching, Synced, NoTiming, Instrumental, NotFound, Error };
    Kind kind = Kind::Waiting;
    LyricLines lines;   // Synced: sorted by time, never changed after it is built
    std::string error;  // Error: the message for the user

    static LyricsStatus waiting() { return {}; }
    static LyricsStatus of(Kind k) { return LyricsStatus{k, nullptr, {}}; }
    static LyricsStatus synced(std::vector<LyricLine> lines) {
        return LyricsStatus{Kind::Synced, std::make_shared<const std::vector<LyricLine>>(std::move(lines)), {}};
    }
    static LyricsStatus failed(std::string message) { return LyricsStatus{Kind::Error, nullptr, std::move(message)}; }
};

struct LyricsState {
    std::string track_key;  // the track that `status` belongs to; empty while nothing plays
    LyricsStatus status;
    bool retry = false;  // "Search again": taken and cleared by the worker
};

struct CurrentLyricLine {
    std::string current;
    std::optional<std::string> next;
    std::size_t index = 0;
};

// The synced line at the playback position shifted by offset_ms; nothing when the state is another
// track's, not synced, or the first line has not started.
std::optional<CurrentLyricLine> current_lyric_line(const LyricsState& state,
                                                   const std::optional<MediaSnapshot>& snapshot,
                                                   std::int32_t offset_ms, const Clock& clock = real_clock());

}  // namespace orvane
