#pragma once
// What plays and its lyrics, as the frame update hands them to the pages each frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "shell/album_art.h"
#include "sources/lyrics_state.h"
#include "platform/media_snapshot.h"

namespace orvane {

// What plays and its lyrics, as the frame update saw them this frame.
struct PlaybackView {
    LyricsStatus status;
    std::optional<MediaSnapshot> media;
    const AlbumArt* art = nullptr;          // the cover's textures and colour, while there is one
    std::optional<CurrentLyricLine> lyric;  // only while show_lyrics is on and a synced line is current
    double lyric_line_since = -10.0;        // GUI seconds
};

}  // namespace orvane
