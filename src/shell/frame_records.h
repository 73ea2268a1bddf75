#pragma once
// Records the frame update keeps for the pages between frames, and the per-frame playback view.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/avatar_osc.h"
#include "base/clock.h"
#include "platform/udp_socket.h"
#include "shell/album_art.h"
#include "sources/lyrics_state.h"
#include "platform/media_snapshot.h"

namespace orvane {

// What the window needs to send OSC itself (eye height, wearing an avatar).
struct OscOut {
    std::optional<Instant> eye_height_sent_at;
    std::shared_ptr<AvatarOscRecord> avatar_osc;
    std::unique_ptr<UdpSocket> socket;  // bound to 0.0.0.0:0 at start; none when that failed
    bool eye_height_pending = false;    // set by the Avatar size page, cleared when sent
};

// Edit buffers of the Avatars page and of the account card; never saved.
struct AvatarInputs {
    std::string search, add_id, add_name;
};
struct LoginInputs {
    std::string name, password, code;
};

// What plays and its lyrics, as the frame update saw them this frame.
struct PlaybackView {
    LyricsStatus status;
    std::optional<MediaSnapshot> media;
    const AlbumArt* art = nullptr;          // the cover's textures and colour, while there is one
    std::optional<CurrentLyricLine> lyric;  // only while show_lyrics is on and a synced line is current
    double lyric_line_since = -10.0;        // GUI seconds
};

// The page value that means "no module is being dragged".
inline constexpr std::uint8_t no_module = 255;

}  // namespace orvane
