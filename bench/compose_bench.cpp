// compose_chatbox with all nine modules on and long inputs: it runs every frame and every send.
#include <benchmark/benchmark.h>

#include "engine/composer.h"

using namespace orvane;
using namespace std::chrono_literals;

static void BM_ComposeAllModules(benchmark::State& st) {
    Config config;
    config.show_header = config.show_system = config.show_platform = config.show_countdown = true;
    config.title = "Orvane Chatbox header line that is rather long for a header";
    config.text_fx = TextFx::Bold;
    config.messages = {std::string(90, 'm'), "second", "third"};
    config.lyrics_next = config.show_date = config.show_uptime = true;
    config.countdown_date = "2030-06-01 18:30";
    ComposeState state;
    state.session_start = SteadyClock::now() - 2h;
    ComposeInputs inputs;
    MediaSnapshot m;
    m.title = "A very long song title that will certainly need cutting somewhere";
    m.artist = "Some Artist featuring Another Artist";
    m.track_key = make_track_key(m.title, m.artist);
    m.position = 95s;
    m.duration = 241s;
    m.updated_at = SteadyClock::now();
    m.playing = true;
    inputs.media = m;
    inputs.lyric = CurrentLyricLine{std::string(100, 'l'), std::string(100, 'n'), 3};
    SysStats stats;
    stats.ready = true;
    stats.cpu_percent = 37.4f;
    stats.ram_used_gib = 11.3;
    stats.ram_total_gib = 31.9;
    stats.platform = VrMode::Vr;
    inputs.stats = stats;
    for (auto _ : st) benchmark::DoNotOptimize(compose_chatbox(config, state, inputs));
}
BENCHMARK(BM_ComposeAllModules);
