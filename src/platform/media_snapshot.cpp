/*
 * Builds the text key that tells tracks apart and works out where playback stands now from a
 * snapshot taken earlier.
 */
#include "platform/media_snapshot.h"

namespace orvane {

std::string make_track_key(const std::string& title, const std::string& artist) {
    std::string key;
    key.reserve(title.size() + artist.size() + 1);
    key += title;
    key += '\x1F';
    key += artist;
    return key;
}

Duration playback_position(const MediaSnapshot& snapshot, const Clock& clock) {
    Duration p = snapshot.position;
    if (snapshot.playing) {
        const Instant now = clock.now();
        // A clock that reads earlier than updated_at adds nothing, so the position never moves
        // backwards.
        if (now > snapshot.updated_at) p += now - snapshot.updated_at;
    }
    if (snapshot.duration != Duration::zero() && p > snapshot.duration) return snapshot.duration;
    return p;
}

}  // namespace orvane
