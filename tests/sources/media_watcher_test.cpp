/*
 * Checks how the media watcher turns a player's readings into snapshots, loads cover art and
 * carries out commands. Most tests script a FakeWorld, which the fake session reads from, run
 * cycle() by hand and compare the published snapshot with the world's counters and call log. The
 * last two start the real thread instead. There the world is shared between two threads, so its
 * log is read under its mutex.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <mutex>
#include <thread>

#include "sources/media_watcher.h"
#include "support/fake_media_session.h"
#include "support/parking_clock.h"

using namespace orvane;
using namespace std::chrono_literals;
using orvane::test::FakeSession;
using orvane::test::FakeWorld;

namespace {
PlayerReading song(std::string title, std::string artist = "Artist", std::string album = "Album") {
    PlayerReading r;
    r.title = std::move(title);
    r.artist = std::move(artist);
    r.album = std::move(album);
    r.art_url = "file:///art.png";
    r.playing = true;
    r.position = 42s;
    r.duration = 200s;
    return r;
}

std::vector<std::uint8_t> bytes(std::size_t n) { return std::vector<std::uint8_t>(n, 0xAB); }

// The watcher is built from the session, state and clock, so it is declared after them. The
// session shares the world, which lets a test change the world between cycles and have the next
// reading see it.
struct Rig {
    std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
    FakeSession session{world};
    MediaStateRecord state;
    ManualClock clock;
    MediaWatcher watcher{session, state, clock};

    // Gives what was published, not what was read: an empty result means the watcher cleared the
    // state or had nothing to show.
    std::optional<MediaSnapshot> cycle() {
        watcher.cycle();
        return state.snapshot().snapshot;
    }
};
}  // namespace

TEST(MediaWatcher, ReadingBecomesASnapshot) {
    Rig rig;
    auto r = song("Title", "A, B", "");
    r.position = -3s;  // a player may report a little before the start
    r.duration = 0s;   // a live stream gives no length
    r.playing = false;
    rig.world->reading = r;
    rig.world->art = [](const std::string&) -> Result<std::vector<std::uint8_t>> { return bytes(10); };
    const auto snap = rig.cycle();
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->title, "Title");
    EXPECT_EQ(snap->artist, "A, B");
    EXPECT_EQ(snap->album, "");
    EXPECT_EQ(snap->track_key, make_track_key("Title", "A, B"));
    EXPECT_EQ(snap->position, 0s);
    EXPECT_EQ(snap->duration, 0s);
    EXPECT_FALSE(snap->playing);
    // Nothing advances the manual clock during a cycle, so the time of the reading can be compared
    // exactly.
    EXPECT_EQ(snap->updated_at, rig.clock.now());
    ASSERT_TRUE(snap->album_art);
    EXPECT_EQ(snap->album_art->size(), 10u);
}

TEST(MediaWatcher, NothingToShowKeepsOrDropsTheConnectionByCause) {
    struct Case {
        const char* what;
        std::function<void(FakeWorld&)> set_up;
        int reconnects;  // during three cycles; 0 while the connection is kept
    };
    // The blank title holds U+3000, the ideographic space, beside a space and a tab, so trimming
    // ASCII blanks alone would leave a title to show.
    const Case cases[] = {
        {"no player", [](FakeWorld& w) { w.player.reset(); }, 0},
        {"listing players fails", [](FakeWorld& w) { w.player_fails = true; }, 0},
        {"blank title", [](FakeWorld& w) { w.reading = song(" \t\u3000 "); }, 0},
        {"empty title", [](FakeWorld& w) { w.reading = song(""); }, 0},
        {"reading the player fails", [](FakeWorld& w) { w.reading = make_error("timed out"); }, 2},
        {"connection lost, no bus", [](FakeWorld& w) { w.connected = false, w.connect_fails = true; }, 3},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.world->reading = song("Shown first");
        // A song is shown first, so each case proves that an earlier snapshot is cleared, not
        // merely that none appeared. The counter is then reset to leave out this first connection.
        ASSERT_TRUE(rig.cycle()) << c.what;
        rig.world->connects = 0;
        c.set_up(*rig.world);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(rig.cycle()) << c.what;
        // A failed reading drops the connection: the first cycle still uses the old one, and the
        // second and third each connect again, which makes 2. With the bus gone all three cycles
        // try to connect, which makes 3.
        EXPECT_EQ(rig.world->connects, c.reconnects) << c.what;
    }
}

TEST(MediaWatcher, ArtOutsideItsBoundsNeverBecomesArtAndIsTriedFiveTimes) {
    struct Case {
        const char* what;
        std::function<Result<std::vector<std::uint8_t>>(const std::string&)> art;
    };
    const Case cases[] = {
        {"0 bytes", [](const std::string&) -> Result<std::vector<std::uint8_t>> { return bytes(0); }},
        {"16,000,001 bytes", [](const std::string&) -> Result<std::vector<std::uint8_t>> { return bytes(16'000'001); }},
        {"read fails", [](const std::string&) -> Result<std::vector<std::uint8_t>> { return make_error("gone"); }},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.world->reading = song("Song");
        rig.world->art = c.art;
        // Eight cycles go three past the limit of five, so a watcher that kept trying would show a
        // higher count. The song itself must stay visible throughout, only without art.
        for (int i = 0; i < 8; ++i) {
            const auto snap = rig.cycle();
            ASSERT_TRUE(snap) << c.what;
            EXPECT_FALSE(snap->album_art) << c.what;
        }
        EXPECT_EQ(rig.world->art_reads, 5) << c.what;
        EXPECT_EQ(rig.watcher.art_attempts(), 5) << c.what;
    }
    // A player naming no art uses up the attempts too, without a read.
    Rig rig;
    auto r = song("Song");
    r.art_url.clear();
    rig.world->reading = r;
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(rig.cycle()->album_art);
    EXPECT_EQ(rig.world->art_reads, 0);
    EXPECT_EQ(rig.watcher.art_attempts(), 5);
}

TEST(MediaWatcher, ArtIsKeptPerTrackKeyAndSharedBetweenSnapshots) {
    Rig rig;
    int failures_left = 2;
    // Two attempts fail and the third gives the bytes of the URL, so three reads are on the count
    // when the art first appears.
    rig.world->art = [&](const std::string& url) -> Result<std::vector<std::uint8_t>> {
        if (failures_left > 0) {
            --failures_left;
            return make_error("not yet");
        }
        return std::vector<std::uint8_t>(url.begin(), url.end());
    };
    rig.world->reading = song("One");
    EXPECT_FALSE(rig.cycle()->album_art);
    EXPECT_FALSE(rig.cycle()->album_art);
    const auto first = rig.cycle()->album_art;  // third attempt succeeds, exactly 16,000,000 would too
    ASSERT_TRUE(first);
    // Later readings reuse the same buffer without reading again, also from another album.
    auto other_album = song("One", "Artist", "Another Album");
    other_album.art_url = "file:///other.png";
    rig.world->reading = other_album;
    EXPECT_EQ(rig.cycle()->album_art, first);
    EXPECT_EQ(rig.world->art_reads, 3);
    // A new track starts afresh, and a track that comes back is a new key again.
    rig.world->reading = song("Two");
    // Both songs name the same art URL, so the bytes are equal and the comparison tells buffers
    // apart, not contents. A difference here means the art was loaded again for the new key.
    EXPECT_NE(rig.cycle()->album_art, first);
    EXPECT_EQ(rig.world->art_reads, 4);
    rig.world->reading = song("One");
    const auto again = rig.cycle()->album_art;
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_EQ(rig.world->art_reads, 5);
}

TEST(MediaWatcher, LargestArtIsAccepted) {
    Rig rig;
    rig.world->reading = song("Big");
    // Exactly at the limit: 16,000,000 bytes are taken, while the case above with one byte more is
    // refused.
    rig.world->art = [](const std::string&) -> Result<std::vector<std::uint8_t>> { return bytes(16'000'000); };
    const auto snap = rig.cycle();
    ASSERT_TRUE(snap->album_art);
    EXPECT_EQ(snap->album_art->size(), 16'000'000u);
}

TEST(MediaWatcher, CommandsGoToTheCurrentPlayerAndPause) {
    Rig rig;
    rig.world->reading = song("Song");
    // Without a connection the command is dropped at once.
    Instant before = rig.clock.now();
    // No cycle has run yet, so the session is not connected. The clock standing still shows that
    // even the pause is skipped.
    rig.watcher.carry_out(MediaCommand::Next);
    EXPECT_EQ(rig.clock.now(), before);
    EXPECT_TRUE(rig.world->calls.empty());

    rig.cycle();
    before = rig.clock.now();
    rig.watcher.carry_out(MediaCommand::PlayPause);
    EXPECT_EQ(rig.clock.now() - before, 150ms);
    // No player: nothing is sent, but the pause is kept.
    rig.world->player.reset();
    rig.watcher.carry_out(MediaCommand::Previous);
    // The start time was not taken again, so this is the sum of two pauses of 150 ms, one for the
    // command sent and one for the command without a player.
    EXPECT_EQ(rig.clock.now() - before, 300ms);
    EXPECT_EQ(rig.world->calls, (std::vector<std::string>{"read", "play-pause"}));
}

TEST(MediaWatcher, SpawnedWatcherCarriesOutQueuedCommandsOneByOne) {
    auto world = std::make_shared<FakeWorld>();
    world->reading = song("Song");
    auto handle = spawn_media_watcher(std::make_unique<FakeSession>(world));
    ASSERT_TRUE(handle.ok());
    for (int i = 0; i < 3; ++i) handle->commands.send(MediaCommand::Next);
    std::vector<std::string> calls;
    for (int i = 0; i < 500; ++i) {
        {
            // The watcher's thread adds to the log while this one looks, so the log is copied
            // under the lock and examined outside it.
            std::lock_guard l(world->mutex);
            calls = world->calls;
        }
        // Waiting for a reading after the third command makes sure the expected sequence is
        // complete before it is compared.
        if (std::count(calls.begin(), calls.end(), "next") == 3 && calls.back() == "read") break;
        std::this_thread::sleep_for(10ms);
    }
    // Each command is followed by a fresh reading before the next one is taken.
    const std::vector<std::string> expected = {"read", "next", "read", "next", "read", "next", "read"};
    ASSERT_GE(calls.size(), expected.size());
    // Only the first seven entries are compared, since the watcher goes on reading and may have
    // added more by now.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 7), expected);
    auto snap = handle->state->snapshot().snapshot;
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->title, "Song");
    std::lock_guard l(world->mutex);
    EXPECT_EQ(world->reader_thread, "media-watcher");
}

TEST(MediaWatcher, WithTheWindowGoneTheWatcherKeepsReadingEvery700ms) {
    auto world = std::make_shared<FakeWorld>();
    world->reading = song("Song");
    // Static because the watcher's thread outlives the test and goes on using the clock. It lets
    // two sleeps pass and then holds the thread, so the log stops growing at three readings: one
    // before each sleep and one before the thread is parked.
    static orvane::test::ParkingClock clock(2);
    {
        auto handle = spawn_media_watcher(std::make_unique<FakeSession>(world), clock);
        ASSERT_TRUE(handle.ok());
    }  // the sending end is gone: the channel is closed
    for (int i = 0; i < 1000 && !clock.parked(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(clock.parked());
    EXPECT_EQ(clock.sleeps(), (std::vector<Duration>{700ms, 700ms}));
    std::lock_guard l(world->mutex);
    EXPECT_EQ(world->calls, (std::vector<std::string>{"read", "read", "read"}));
}
