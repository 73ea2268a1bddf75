#pragma once
// The "media-watcher" worker: reads the current player about every 700 ms into MediaState, with its
// album art, and carries out the window's playback commands between readings.
#include <memory>
#include <string>

#include "base/channel.h"
#include "base/clock.h"
#include "base/guarded.h"
#include "base/result.h"
#include "platform/media_session.h"
#include "platform/media_snapshot.h"

namespace orvane {

using MediaStateRecord = Guarded<MediaState>;

inline constexpr std::size_t max_art_bytes = 16'000'000;
inline constexpr int max_art_attempts = 5;
inline constexpr std::chrono::milliseconds media_command_wait{700};
inline constexpr std::chrono::milliseconds media_command_pause{150};

// One watcher's state across cycles: the art kept for the last track key and the attempts made.
class MediaWatcher {
public:
    MediaWatcher(MediaSession& session, MediaStateRecord& state, const Clock& clock = real_clock());

    // One reading, published whether present or absent.
    void cycle();
    // A command from the window: carried out on the current player and followed by a 150 ms pause;
    // dropped at once while there is no connection.
    void carry_out(MediaCommand command);

    int art_attempts() const { return art_attempts_; }

private:
    std::optional<MediaSnapshot> read();
    ArtBytes album_art(const std::string& track_key, const std::string& url);

    MediaSession& session_;
    MediaStateRecord& state_;
    const Clock& clock_;
    std::string art_key_;
    ArtBytes art_;
    int art_attempts_ = 0;
};

// Cycles for ever: a reading, then up to 700 ms waiting for a command.
void media_watcher_loop(Receiver<MediaCommand> commands, std::shared_ptr<MediaStateRecord> state,
                        std::unique_ptr<MediaSession> session, const Clock& clock = real_clock());

struct MediaWatcherHandle {
    std::shared_ptr<MediaStateRecord> state;
    Sender<MediaCommand> commands;
};

// Starts the detached thread "media-watcher" on `session` (MPRIS on the session bus when null). The
// clock must outlive the thread. Fails with "spawn media watcher".
Result<MediaWatcherHandle> spawn_media_watcher(std::unique_ptr<MediaSession> session = nullptr,
                                               const Clock& clock = real_clock());

}  // namespace orvane
