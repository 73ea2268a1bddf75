/*
 * Drives the lyrics worker one cycle at a time on a manual clock and checks what it publishes,
 * what it caches and when it asks again. The tests change the playing track, the setting and the
 * retry flag in the same guarded records the worker reads, call cycle(), then look at the lyrics
 * record and the list of recorded fetches. Where pacing matters they run the worker's loop
 * instead, with a stop condition that ends it. The last test starts the real thread and polls its
 * published state.
 */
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

// The worker comes last because it is built from the records and the clock above it. Its fetch
// function captures this, so a Fixture must stay where it was created and not be copied or moved.
struct Fixture {
    std::shared_ptr<SharedRecord> shared = std::make_shared<SharedRecord>(make_shared_state(Config{}, Instant{}));
    std::shared_ptr<Guarded<MediaState>> media = std::make_shared<Guarded<MediaState>>();
    std::shared_ptr<Guarded<LyricsState>> lyrics = std::make_shared<Guarded<LyricsState>>();
    std::vector<FetchCall> calls;
    // Called anew for each fetch, so a test can swap it between cycles to change what the next
    // request brings.
    std::function<LyricsStatus()> answer = [] { return LyricsStatus::synced({{"la", 1000ms}}); };
    std::function<void()> during_fetch;
    ManualClock clock;
    LyricsWorker worker{shared, media, lyrics,
                        [this](const std::string& t, const std::string& a, const std::string& al, double d) {
                            // The call is recorded before during_fetch runs, so calls.size()
                            // already counts the current request there, and status_during is what
                            // was published before any answer existed.
                            calls.push_back({t, a, al, d, lyrics->snapshot().status.kind});
                            if (during_fetch) during_fetch();
                            return answer();
                        },
                        clock};

    // Static, so the test of the spawned thread can build a track without a Fixture. Position and
    // update time keep their defaults; a test that depends on them sets them itself.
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
    // A is fetched and cached first. Without the retry, playing it again would need no request, so
    // a second call can only come from the retry.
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
    // The extra 500 ms shows that the fraction survives the conversion to seconds: 200,500 ms must
    // arrive as 200.5.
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
    // B's NotFound is cached like real lyrics, so this cycle asks nothing. The count of 2 further
    // down stands for one request for A and one for B over five cycles.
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

    f.worker.cycle();  // within the wait: nothing asked, the error stays shown
    EXPECT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.kind(), Kind::Error);

    // The clock stands exactly at the end of the wait, which is enough: the wait is over when the
    // time is reached, not after it.
    f.clock.advance(kLyricsFirstErrorWait);
    f.worker.cycle();  // asks again, showing Searching meanwhile
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[1].status_during, Kind::Searching);
    EXPECT_EQ(f.kind(), Kind::Error);

    f.answer = [] { return LyricsStatus::of(Kind::Instrumental); };
    // The second error in a row doubled the wait from 5 s to 10 s, so one first wait would not be
    // enough here. The extra cycle then shows that Instrumental is cached, with the count staying
    // at 3.
    f.clock.advance(2 * kLyricsFirstErrorWait);
    f.worker.cycle();
    f.worker.cycle();
    EXPECT_EQ(f.kind(), Kind::Instrumental);
    EXPECT_EQ(f.calls.size(), 3u);
}

// Gaps between requests for a track that keeps failing, on the worker's own 400 ms pace.
std::vector<Duration> error_gaps(Fixture& f, Duration run_for) {
    std::vector<Instant> at;
    // The hook holds a reference to the local list, so it must be cleared before this function
    // returns, or a later fetch would write to a list that is gone.
    f.during_fetch = [&] { at.push_back(f.clock.now()); };
    const Instant end = f.clock.now() + run_for;
    lyrics_worker_loop(f.worker, f.clock, [&] { return f.clock.now() < end; });
    f.during_fetch = nullptr;
    std::vector<Duration> gaps;
    // The first request has no gap before it, so n requests give n - 1 gaps. Starting at 1 also
    // copes with an empty list, where at.size() - 1 would wrap around.
    for (std::size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
    return gaps;
}

TEST(LyricsWorker, ErrorsWaitLongerEachTimeUpToTwoMinutes) {
    Fixture f;
    f.answer = [] { return LyricsStatus::failed("No internet connection"); };
    f.play("A");
    const std::vector<Duration> gaps = error_gaps(f, 10min);
    // The wait doubles from 5 s until 160 s would pass the cap of 120 s. These seven add up to 395
    // s, so a run of ten minutes has room for them and for one more at the cap.
    const std::vector<Duration> waits = {5s, 10s, 20s, 40s, 80s, 120s, 120s};
    ASSERT_GE(gaps.size(), waits.size());
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const Duration wait = i < waits.size() ? waits[i] : 120s;
        EXPECT_GE(gaps[i], wait) << i;
        // A request can only go out on a cycle, so a gap may overshoot its wait by less than one
        // cycle. A 5 s wait ends between the cycles at 4.8 s and 5.2 s, which makes the gap 5.2 s.
        EXPECT_LT(gaps[i], wait + kLyricsCycle) << i;
    }
    EXPECT_EQ(f.kind(), Kind::Error);  // shown all along, apart from the moments of a request
}

TEST(LyricsWorker, TrackChangeSearchAgainAndAnAnswerEndTheWait) {
    Fixture f;
    f.answer = [] { return LyricsStatus::failed("Lyrics server timed out"); };
    f.play("A");
    // Requests go out 0.4, 5.6, 15.6 and 35.6 s into the run. The fourth error starts a 40 s wait,
    // so the request right after ask_retry() cannot be due to the wait having run out.
    error_gaps(f, 40s);  // A now waits 20 s or more
    const std::size_t asked = f.calls.size();

    f.ask_retry();
    f.worker.cycle();
    EXPECT_EQ(f.calls.size(), asked + 1);  // at once
    // One millisecond short of 5 s asks nothing, and the last millisecond brings the request. Had
    // the retry kept the long wait, neither cycle would ask.
    f.clock.advance(kLyricsFirstErrorWait - 1ms);
    f.worker.cycle();
    EXPECT_EQ(f.calls.size(), asked + 1);
    f.clock.advance(1ms);
    f.worker.cycle();
    EXPECT_EQ(f.calls.size(), asked + 2);  // the wait started again at 5 s

    f.play("B");
    f.worker.cycle();
    EXPECT_EQ(f.calls.size(), asked + 3);
    EXPECT_EQ(f.calls.back().title, "B");

    // An answer for A ends its wait: a later error starts again at 5 s.
    f.play("A");
    f.worker.cycle();  // A is fetched at once after B
    EXPECT_EQ(f.calls.size(), asked + 4);
    f.answer = [] { return LyricsStatus::of(Kind::NotFound); };
    f.clock.advance(kLyricsFirstErrorWait);
    f.worker.cycle();
    EXPECT_EQ(f.kind(), Kind::NotFound);
    // NotFound is cached, so only a retry makes the worker ask for A again and meet the new error.
    f.ask_retry();
    f.answer = [] { return LyricsStatus::failed("Lyrics server timed out"); };
    f.worker.cycle();
    const Instant failed_at = f.clock.now();
    std::optional<Instant> next;
    f.during_fetch = [&] {
        // Keeps the time of the first request only. The loop below runs until this is set, so it
        // ends only if the worker does ask again.
        if (!next) next = f.clock.now();
    };
    lyrics_worker_loop(f.worker, f.clock, [&] { return !next; });
    f.during_fetch = nullptr;
    EXPECT_GE(*next - failed_at, 5s);
    EXPECT_LT(*next - failed_at, 5s + kLyricsCycle);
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
    // Still the single request from the start: neither B nor the retry of A caused one while
    // lyrics were off. Turning them on brings the second.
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
        // The track changes while A's request is running, so the worker must publish the answer
        // under the key it asked for, not under the one playing when the answer arrives.
        if (f.calls.size() == 1) f.play("B");
    };
    f.worker.cycle();
    // A's lyrics are kept for A; readers of B ignore them until the worker catches up.
    EXPECT_EQ(f.state().track_key, make_track_key("A", "Band"));
    EXPECT_EQ(f.kind(), Kind::Synced);
    auto b = Fixture::track("B");
    // At 5 s the line at 1000 ms would already be showing, so getting none proves that the
    // differing track key hides it, not the position.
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
    const Instant start = f.clock.now();
    std::vector<Duration> fetch_times;
    int track = 0;
    // Every request finds a new track playing by the next cycle, so every cycle asks.
    f.during_fetch = [&] {
        fetch_times.push_back(f.clock.now() - start);
        // Each title is new (A1, A2, A3), so no cycle can be served from the cache and each leaves
        // a time in the list.
        f.play("A" + std::to_string(++track));
    };
    f.play("A");
    int cycles = 0;
    // The condition is true for 0, 1 and 2, which gives three cycles. The first time is 400 ms and
    // not 0 because the loop pauses before it works.
    lyrics_worker_loop(f.worker, f.clock, [&] { return cycles++ < 3; });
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
    // Polls for up to 250 times 20 ms, about 5 s, and stops as soon as the answer is published.
    // The expectations after it report a timeout.
    for (int i = 0; i < 250 && lyrics->snapshot().status.kind != Kind::Instrumental; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(lyrics->snapshot().status.kind, Kind::Instrumental);
    EXPECT_EQ(lyrics->snapshot().track_key, make_track_key("Spawned", "Band"));

    EXPECT_TRUE(orvane::test::thread_named("lyrics"));
}
