#include "sources/lyrics_worker.h"
#include "support/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvane;
using namespace std::chrono_literals;
using Kind = LyricsStatus::Kind;

namespace {

struct FetchCall {
    std::string title, artist, album;
    double duration_s;
    Kind status_during;  // what the window saw while the fetch ran
};

struct Fixture {
    std::shared_ptr<SharedRecord> shared = std::make_shared<SharedRecord>(make_shared_state(Config{}, Instant{}));
    std::shared_ptr<Guarded<MediaState>> media = std::make_shared<Guarded<MediaState>>();
    std::shared_ptr<Guarded<LyricsState>> lyrics = std::make_shared<Guarded<LyricsState>>();
    std::vector<FetchCall> calls;
    std::function<LyricsStatus()> answer = [] { return LyricsStatus::synced({{"la", 1000ms}}); };
    std::function<void()> during_fetch;
    LyricsWorker worker{shared, media, lyrics,
                        [this](const std::string& t, const std::string& a, const std::string& al, double d) {
                            calls.push_back({t, a, al, d, lyrics->snapshot().status.kind});
                            if (during_fetch) during_fetch();
                            return answer();
                        }};

    static MediaSnapshot track(const std::string& title, Duration duration = 200s) {
        MediaSnapshot m;
        m.title = title;
        m.artist = "Band";
        m.album = "Album";
        m.track_key = make_track_key(m.title, "Band");
        m.duration = duration;
        m.playing = true;
        return m;
    }
    void play(const std::string& title, Duration duration = 200s) { media->lock()->snapshot = track(title, duration); }
    void stop_playing() { media->lock()->snapshot.reset(); }
    void show_lyrics(bool on) { shared->lock()->config.show_lyrics = on; }
    void ask_retry() { lyrics->lock()->retry = true; }
    LyricsState state() { return lyrics->snapshot(); }
    Kind kind() { return state().status.kind; }
};

}  // namespace

TEST(LyricsWorker, NothingPlayingIsWaitingAndFetchesNothing) {
    Fixture f;
    f.play("A");
    f.worker.cycle();
    ASSERT_EQ(f.kind(), Kind::Synced);

    f.stop_playing();
    f.ask_retry();
    f.worker.cycle();
    EXPECT_EQ(f.state().track_key, "");
    EXPECT_EQ(f.kind(), Kind::Waiting);
    EXPECT_TRUE(f.state().retry);  // kept for the next track that plays
    EXPECT_EQ(current_lyric_line(f.state(), std::nullopt, 0), std::nullopt);

    f.play("A");
    f.worker.cycle();
    EXPECT_FALSE(f.state().retry);
    EXPECT_EQ(f.calls.size(), 2u);  // the retry dropped A's cached lyrics
}

TEST(LyricsWorker, FetchesEachTrackOnceAndPublishesSearchingMeanwhile) {
    Fixture f;
    f.play("A", 200'500ms);
    f.worker.cycle();
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].title, "A");
    EXPECT_EQ(f.calls[0].artist, "Band");
    EXPECT_EQ(f.calls[0].album, "Album");
    EXPECT_DOUBLE_EQ(f.calls[0].duration_s, 200.5);
    EXPECT_EQ(f.calls[0].status_during, Kind::Searching);
    EXPECT_EQ(f.state().track_key, make_track_key("A", "Band"));
    ASSERT_EQ(f.kind(), Kind::Synced);
    const LyricLines first_lines = f.state().status.lines;

    f.worker.cycle();
    f.play("B");
    f.answer = [] { return LyricsStatus::of(Kind::NotFound); };
    f.worker.cycle();
    EXPECT_EQ(f.kind(), Kind::NotFound);
    f.worker.cycle();

    f.play("A");  // comes back: its cached lyrics, no request, the very same list
    f.worker.cycle();
    EXPECT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.state().status.lines, first_lines);
    EXPECT_EQ(f.worker.cache().size(), 2u);
}

TEST(LyricsWorker, ErrorsArePublishedButNotCached) {
    Fixture f;
    f.answer = [] { return LyricsStatus::failed("No internet connection"); };
    f.play("A");
    f.worker.cycle();
    EXPECT_EQ(f.kind(), Kind::Error);
    EXPECT_EQ(f.state().status.error, "No internet connection");
    EXPECT_TRUE(f.worker.cache().empty());

    f.worker.cycle();  // asks again, showing Searching meanwhile
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[1].status_during, Kind::Searching);
    EXPECT_EQ(f.kind(), Kind::Error);

    f.answer = [] { return LyricsStatus::of(Kind::Instrumental); };
    f.worker.cycle();
    f.worker.cycle();
    EXPECT_EQ(f.kind(), Kind::Instrumental);
    EXPECT_EQ(f.calls.size(), 3u);
}

TEST(LyricsWorker, RetryFetchesTheCurrentTrackAgain) {
    Fixture f;
    f.play("A");
    f.worker.cycle();
    f.answer = [] { return LyricsStatus::of(Kind::NoTiming); };
    f.ask_retry();
    f.worker.cycle();
    EXPECT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.kind(), Kind::NoTiming);
    EXPECT_FALSE(f.state().retry);
    f.worker.cycle();
    EXPECT_EQ(f.calls.size(), 2u);  // the new result is cached
}

TEST(LyricsWorker, LyricsTurnedOff) {
    Fixture f;
    f.play("A");
    f.worker.cycle();
    f.show_lyrics(false);

    f.worker.cycle();  // a cached track keeps its lyrics
    EXPECT_EQ(f.kind(), Kind::Synced);

    f.play("B");  // a new one waits and is not fetched
    f.worker.cycle();
    EXPECT_EQ(f.state().track_key, make_track_key("B", "Band"));
    EXPECT_EQ(f.kind(), Kind::Waiting);

    f.play("A");  // "Search again" with lyrics off drops the cached result and waits
    f.ask_retry();
    f.worker.cycle();
    EXPECT_EQ(f.kind(), Kind::Waiting);
    EXPECT_EQ(f.calls.size(), 1u);

    f.show_lyrics(true);
    f.worker.cycle();
    EXPECT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.kind(), Kind::Synced);
}

TEST(LyricsWorker, TrackChangeDuringAFetch) {
    Fixture f;
    f.play("A");
    f.during_fetch = [&] {
        if (f.calls.size() == 1) f.play("B");
    };
    f.worker.cycle();
    // A's lyrics are kept for A; readers of B ignore them until the worker catches up.
    EXPECT_EQ(f.state().track_key, make_track_key("A", "Band"));
    EXPECT_EQ(f.kind(), Kind::Synced);
    auto b = Fixture::track("B");
    b.position = 5s;
    b.updated_at = SteadyClock::now();
    EXPECT_EQ(current_lyric_line(f.state(), b, 0), std::nullopt);

    f.worker.cycle();
    EXPECT_EQ(f.state().track_key, make_track_key("B", "Band"));
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[1].title, "B");
    EXPECT_TRUE(f.worker.cache().contains(make_track_key("A", "Band")));
}

TEST(LyricsWorker, LoopPausesBeforeEachCycle) {
    Fixture f;
    ManualClock clock;
    const Instant start = clock.now();
    std::vector<Duration> fetch_times;
    f.during_fetch = [&] { fetch_times.push_back(clock.now() - start); };
    f.answer = [] { return LyricsStatus::failed("Lyrics server timed out"); };
    f.play("A");
    int cycles = 0;
    lyrics_worker_loop(f.worker, clock, [&] { return cycles++ < 3; });
    EXPECT_EQ(fetch_times, (std::vector<Duration>{400ms, 800ms, 1200ms}));
}

TEST(LyricsWorker, SpawnedThreadPublishes) {
    auto shared = std::make_shared<SharedRecord>(make_shared_state(Config{}, Instant{}));
    auto media = std::make_shared<Guarded<MediaState>>();
    media->lock()->snapshot = Fixture::track("Spawned");
    // The thread outlives the test: its stand-in fetch holds nothing of the test's.
    auto started = spawn_lyrics_worker(shared, media, [](const std::string&, const std::string&, const std::string&, double) {
        return LyricsStatus::of(Kind::Instrumental);
    });
    ASSERT_TRUE(started.ok()) << started.error();
    const auto lyrics = *started;
    for (int i = 0; i < 250 && lyrics->snapshot().status.kind != Kind::Instrumental; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(lyrics->snapshot().status.kind, Kind::Instrumental);
    EXPECT_EQ(lyrics->snapshot().track_key, make_track_key("Spawned", "Band"));

    EXPECT_TRUE(orvane::test::thread_named("lyrics"));
}
