#pragma once
// The desktop's media players as the media watcher sees them: a connection (which may be lost), the
// current player, one reading of it, its album art and the three playback commands.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/result.h"
#include "platform/art_fetch.h"
#include "platform/media_snapshot.h"

namespace orvane {

// What one player reports, as given (not trimmed, not clamped).
struct PlayerReading {
    std::string title;
    std::string artist;
    std::string album;
    std::string art_url;  // empty when the player names no art
    bool playing = false;
    Duration position{};
    Duration duration{};  // 0 when the player gives no length
};

class MediaSession {
public:
    virtual ~MediaSession() = default;

    // Whether the connection stands; a connection lost underneath counts as closed.
    virtual bool connected() = 0;
    virtual Status connect() = 0;
    virtual void disconnect() = 0;

    // The player to show: nothing when none plays or pauses.
    virtual Result<std::optional<std::string>> current_player() = 0;
    virtual Result<PlayerReading> read(const std::string& player) = 0;
    // The art bytes behind the player's art address, at most max_bytes.
    virtual Result<std::vector<std::uint8_t>> read_art(const std::string& url, std::size_t max_bytes) = 0;
    virtual Status send(const std::string& player, MediaCommand command) = 0;
};

struct MprisOptions {
    // The session bus of the environment when empty.
    std::string bus_address;
    // Each D-Bus call fails after this long, so a hung player cannot stall the readings.
    std::chrono::milliseconds call_timeout{2000};
    HttpFetch http = web_http_fetch();
};

// MPRIS on the D-Bus session bus. The current player is the first (by bus name) that plays, else
// the first that is paused.
std::unique_ptr<MediaSession> make_mpris_session(MprisOptions options = {});

}  // namespace orvane
