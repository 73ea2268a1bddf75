/*
 * Checks how a stored media reading becomes a current playback position, and how title and artist
 * become one track key. The position tests stamp a snapshot from a ManualClock, so its age is
 * exact and nothing sleeps.
 */
#include <gtest/gtest.h>

#include "platform/media_snapshot.h"

using namespace orvane;
using namespace std::chrono_literals;

TEST(PlaybackPosition, AdvancesWhilePlayingAndClampsToTheLength) {
    struct Case {
        const char* what;
        bool playing;
        Duration position, duration, age, expected;
    };
    const Case cases[] = {
        {"playing, read 3 s ago", true, 10s, 240s, 3s, 13s},
        {"playing, clamped to a shorter length", true, 10s, 12s, 3s, 12s},
        {"paused does not move", false, 10s, 240s, 3s, 10s},
        {"paused past the end still clamps", false, 300s, 240s, 0s, 240s},
        {"zero length never clamps", true, 10s, 0s, 3600s, 3610s},
        {"read just now", true, 0s, 5s, 0s, 0s},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        MediaSnapshot snap;
        snap.position = c.position;
        snap.duration = c.duration;
        snap.playing = c.playing;
        snap.updated_at = clock.now();
        // Moved after the stamp, so the reading is exactly `age` old: 10 s plus 3 s gives 13 s,
        // which a 12 s length cuts to 12 s.
        clock.advance(c.age);
        EXPECT_EQ(playback_position(snap, clock), c.expected) << c.what;
    }
}

TEST(PlaybackPosition, AReadingFromTheFutureAddsNothing) {
    ManualClock clock;
    MediaSnapshot snap;
    snap.position = 10s;
    snap.playing = true;
    snap.updated_at = clock.now() + 5s;
    EXPECT_EQ(playback_position(snap, clock), 10s);
}

TEST(TrackKey, JoinsTitleAndArtistUntrimmed) {
    // `Artist` has a literal of its own because a hex escape takes in every hex digit after it,
    // and `A` is one.
    EXPECT_EQ(make_track_key(" Song ", "Artist"), std::string(" Song \x1F") + "Artist");
    EXPECT_EQ(make_track_key("Song", ""), "Song\x1F");
}
