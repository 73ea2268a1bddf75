// LRC parsing runs once per fetched track; current_lyric_line runs every frame and every send.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "sources/lrc.h"
#include "sources/lyrics_state.h"

using namespace orvane;
using namespace std::chrono_literals;

namespace {

std::string lrc_text(int lines) {
    std::string text = "[ar:Some Artist]\n[ti:Some Song]\n[length:03:20]\n";
    for (int i = 0; i < lines; ++i) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "[%02d:%05.2f]", i * 2 / 60, (i * 2 % 60) + 0.37);
        text += tag;
        text += " Line number " + std::to_string(i) + " of the song, with a few more words\r\n";
    }
    return text;
}

}  // namespace

static void BM_ParseLrc100Lines(benchmark::State& st) {
    const std::string text = lrc_text(100);
    for (auto _ : st) benchmark::DoNotOptimize(parse_lrc(text));
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseLrc100Lines);

static void BM_CurrentLyricLine1000Lines(benchmark::State& st) {
    std::vector<LyricLine> lines;
    for (int i = 0; i < 1000; ++i) lines.push_back({"Line " + std::to_string(i) + " of a fairly long song", i * 1500ms});
    ManualClock clock;
    MediaSnapshot media;
    media.title = "Song";
    media.artist = "Artist";
    media.track_key = make_track_key(media.title, media.artist);
    media.duration = 1600s;
    media.updated_at = clock.now();
    media.playing = false;  // a fixed position: the same work every call
    LyricsState state{media.track_key, LyricsStatus::synced(std::move(lines)), false};
    std::int64_t position_ms = 0;
    for (auto _ : st) {
        media.position = std::chrono::milliseconds(position_ms);
        position_ms = (position_ms + 7919) % 1'500'000;
        benchmark::DoNotOptimize(current_lyric_line(state, media, 250, clock));
    }
}
BENCHMARK(BM_CurrentLyricLine1000Lines);
