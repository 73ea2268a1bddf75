/*
 * Turns what the current media player reports into the published MediaSnapshot and passes playback
 * commands back to it. The loop alternates between a reading and a wait for a command, all on one
 * thread, so the session and the art fields need no lock. Only the finished snapshot goes through
 * the guarded record.
 */
#include "sources/media_watcher.h"

#include "base/text.h"
#include "platform/thread.h"

namespace orvane {

MediaWatcher::MediaWatcher(MediaSession& session, MediaStateRecord& state, const Clock& clock)
    : session_(session), state_(state), clock_(clock) {}

void MediaWatcher::cycle() {
    // Read before locking, so slow calls to the player do not hold up users of the record. An
    // absent reading overwrites the old snapshot too.
    std::optional<MediaSnapshot> reading = read();
    state_.lock()->snapshot = std::move(reading);
}

std::optional<MediaSnapshot> MediaWatcher::read() {
    // Connects on demand; after a failure the next cycle tries again.
    if (!session_.connected() && !session_.connect()) return std::nullopt;
    auto player = session_.current_player();
    if (!player || !player->has_value()) return std::nullopt;  // the connection is kept
    auto reading = session_.read(**player);
    if (!reading) {
        // The connection is made anew in the next cycle.
        session_.disconnect();
        return std::nullopt;
    }
    // A player without a usable title is published as nothing playing.
    if (is_blank(reading->title)) return std::nullopt;

    MediaSnapshot snap;
    snap.title = std::move(reading->title);
    snap.artist = std::move(reading->artist);
    snap.album = std::move(reading->album);
    // Built from the moved-to fields, because reading->title and reading->artist have been moved
    // from.
    snap.track_key = make_track_key(snap.title, snap.artist);
    snap.playing = reading->playing;
    snap.album_art = album_art(snap.track_key, reading->art_url);
    // Negative times from the player are raised to zero.
    snap.position = std::max(reading->position, Duration::zero());
    snap.duration = std::max(reading->duration, Duration::zero());
    snap.updated_at = clock_.now();
    return snap;
}

// Returns the art kept for this track key, or tries to load it. A new key drops the old art and
// restarts the count; after success or five attempts the stored result, possibly null, is returned
// without another read.
ArtBytes MediaWatcher::album_art(const std::string& track_key, const std::string& url) {
    if (track_key != art_key_) {
        art_key_ = track_key;
        art_.reset();
        art_attempts_ = 0;
    } else if (art_ || art_attempts_ >= max_art_attempts) {
        return art_;
    }
    // Counted before the URL is checked, so a reading without a URL uses up an attempt as well.
    ++art_attempts_;
    if (url.empty()) return nullptr;
    auto bytes = session_.read_art(url, max_art_bytes);
    // Failed, empty or oversized art leaves art_ null, and the next cycle tries again while
    // attempts remain.
    if (bytes && !bytes->empty() && bytes->size() <= max_art_bytes)
        art_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
    return art_;
}

void MediaWatcher::carry_out(MediaCommand command) {
    if (!session_.connected()) return;
    auto player = session_.current_player();
    // Whether the player accepted the command is not checked: the next reading shows it.
    if (player && player->has_value()) (void)session_.send(**player, command);
    // Delays the reading that the loop takes next, also when no player was found.
    clock_.sleep_for(media_command_pause);
}

void media_watcher_loop(Receiver<MediaCommand> commands, std::shared_ptr<MediaStateRecord> state,
                        std::unique_ptr<MediaSession> session, const Clock& clock) {
    MediaWatcher watcher(*session, *state, clock);
    for (;;) {
        watcher.cycle();
        // A command ends the wait early, so the following reading comes sooner than 700 ms.
        const auto got = commands.recv_for(media_command_wait);
        switch (got.status) {
            case RecvStatus::Timeout:
                break;
            case RecvStatus::Closed:
                // Keeps the readings at the same pace once the channel is closed; they go on
                // without commands.
                clock.sleep_for(media_command_wait);
                break;
            case RecvStatus::Value:
                watcher.carry_out(*got.value);
                break;
        }
    }
}

Result<MediaWatcherHandle> spawn_media_watcher(std::unique_ptr<MediaSession> session, const Clock& clock) {
    if (!session) session = make_mpris_session();
    auto state = std::make_shared<MediaStateRecord>();
    auto [tx, rx] = make_channel<MediaCommand>();
    // The thread owns its session; std::function needs a copyable body, hence the shared holder.
    auto owned = std::make_shared<std::unique_ptr<MediaSession>>(std::move(session));
    // `mutable` lets the body move the receiver and the session out of its captures, so it can run
    // only once.
    const Status started = spawn_named_thread("media-watcher", [rx = std::move(rx), state, owned, &clock]() mutable {
        media_watcher_loop(std::move(rx), state, std::move(*owned), clock);
    });
    if (!started) return make_error("spawn media watcher");
    return MediaWatcherHandle{std::move(state), std::move(tx)};
}

}  // namespace orvane
