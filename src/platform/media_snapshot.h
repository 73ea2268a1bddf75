#pragma once
// What the media session reports: one reading of the current track, and its position now.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"

namespace orvane {

using ArtBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct MediaSnapshot {
    std::string title;
    std::string artist;
    std::string album;
    std::string track_key;  // title U+001F artist
    Duration position{};    // at updated_at, never negative
    Duration duration{};    // 0 when the player gives no length
    Instant updated_at{};
    ArtBytes album_art;     // shared between all copies of the snapshot
    bool playing = false;
};

// The shared record: absent while nothing plays.
struct MediaState {
    std::optional<MediaSnapshot> snapshot;
};

enum class MediaCommand : std::uint8_t { PlayPause = 0, Next = 1, Previous = 2 };

std::string make_track_key(const std::string& title, const std::string& artist);

// The position extrapolated to now while playing, clamped to the duration unless that is 0.
Duration playback_position(const MediaSnapshot& snapshot, const Clock& clock = real_clock());

}  // namespace orvane
