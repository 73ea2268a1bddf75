#include <gtest/gtest.h>

#include "sources/lyrics_state.h"

using namespace orvane;
using namespace std::chrono_literals;

namespace {

struct Fixture {
    ManualClock clock;
    LyricsState state;
    std::optional<MediaSnapshot> media;

    Fixture(std::vector<std::pair<int, std::string>> lines) {
        std::vector<LyricLine> ls;
        for (auto& [ms, text] : lines) ls.push_back({text, std::chrono::milliseconds(ms)});
        MediaSnapshot m;
        m.title = "T";
        m.artist = "A";
        m.track_key = make_track_key(m.title, m.artist);
        m.duration = 300s;
        m.playing = true;
        m.updated_at = clock.now();
        media = m;
        state.track_key = m.track_key;
        state.status = LyricsStatus::synced(std::move(ls));
    }
    void at(Duration position) {
        media->position = position;
        media->updated_at = clock.now();
    }
    std::optional<CurrentLyricLine> line(int offset = 0) { return current_lyric_line(state, media, offset, clock); }
};

}  // namespace

TEST(CurrentLyricLine, PositionsAndOffsets) {
    struct Case {
        Duration position;
        int offset;
        std::optional<std::size_t> index;  // nothing when no line is current
    };
    const Case cases[] = {
        {9999ms, 0, std::nullopt},  // before the first line
        {10s, 0, 0},                // exactly at a line's time
        {11999ms, 0, 0},
        {12s, 0, 3},                // equal times: the last of them is current
        {200s, 0, 4},               // after the last line
        {9600ms, 500, 0},           // a positive offset shows lines earlier
        {10400ms, -500, std::nullopt},
        {1s, -5000, std::nullopt},  // shifted before the start: still before the first line
    };
    for (const auto& c : cases) {
        Fixture f({{10000, "first"}, {12000, "a"}, {12000, "b"}, {12000, "c"}, {15000, "last"}});
        f.at(c.position);
        const auto got = f.line(c.offset);
        ASSERT_EQ(got.has_value(), c.index.has_value()) << c.position.count();
        if (c.index) {
            EXPECT_EQ(got->index, *c.index) << c.position.count();
        }
    }
    // A position shifted below zero counts as zero, so a line at 0 ms is current.
    Fixture intro({{0, "intro"}, {10000, "first"}});
    intro.at(1s);
    ASSERT_TRUE(intro.line(-5000).has_value());
    EXPECT_EQ(intro.line(-5000)->index, 0u);

    Fixture f({{10000, "first"}, {12000, "second"}});
    f.at(10s);
    EXPECT_EQ(f.line()->current, "first");
    EXPECT_EQ(f.line()->next, std::optional<std::string>("second"));
    f.at(13s);
    EXPECT_EQ(f.line()->current, "second");
    EXPECT_FALSE(f.line()->next.has_value());
}

TEST(CurrentLyricLine, FollowsThePlayingPosition) {
    Fixture f({{1000, "one"}, {3000, "two"}});
    f.at(0s);
    EXPECT_FALSE(f.line().has_value());
    f.clock.advance(1500ms);
    EXPECT_EQ(f.line()->current, "one");
    f.clock.advance(2s);
    EXPECT_EQ(f.line()->current, "two");
}

TEST(CurrentLyricLine, NothingForAnotherTrackOrStatus) {
    Fixture f({{0, "x"}});
    f.at(5s);
    ASSERT_TRUE(f.line().has_value());
    f.state.track_key = "previous\x1Ftrack";  // the worker has not caught up yet
    EXPECT_FALSE(f.line().has_value());
    f.state.track_key = f.media->track_key;
    f.state.status = LyricsStatus::of(LyricsStatus::Kind::NoTiming);
    EXPECT_FALSE(f.line().has_value());
    f.state.status = LyricsStatus::synced({});
    EXPECT_FALSE(f.line().has_value());
    f.media.reset();
    EXPECT_FALSE(f.line().has_value());
}
