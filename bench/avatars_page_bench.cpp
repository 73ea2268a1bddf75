// The Avatars page with a full saved list (120) and a full seen list (30 rows shown), built without
// a GPU (budget: under 1 ms a frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pages/router.h"
#include "shell/app.h"
#include "support/gui/gui_harness.h"

namespace {

using namespace orvane;

void fill_avatars(App& app) {
    {
        auto shared = app.shared()->lock();
        shared->config.avatars.clear();
        for (int i = 0; i < 120; ++i) {
            char id[64];
            std::snprintf(id, sizeof id, "avtr_%08x-1d2e-4f30-9a4b-%012x", 0x3a5b7c00 + i, i * 7919);
            shared->config.avatars.push_back({id, "Avatar number " + std::to_string(i)});
        }
        shared->config.index_url = "https://avatars.example.org/api/avatars";
    }
    auto catalog = app.workers().catalog->lock();
    catalog->log_path = "/home/me/.steam/VRChat/output_log_2026-12-17_10-00-00.txt";
    catalog->local_player = "Me";
    catalog->current_avatar_id = "avtr_3a5b7c05-1d2e-4f30-9a4b-00000000ad9b";
    catalog->seen.clear();
    for (int i = 0; i < 300; ++i) {
        const std::string player = "Player " + std::to_string(i % 40);
        catalog->seen.push_back({i % 7 == 0 ? "Me" : player, "Seen avatar " + std::to_string(i)});
        if (i % 2 == 0) catalog->players[player] = "usr_" + std::to_string(1000 + i);
    }
}

// The application's whole frame on the Avatars page: 120 tiles (those scrolled away are skipped),
// the add form and 30 seen rows with their links.
void BM_AvatarsPageFrame(benchmark::State& state) {
    test::GuiHarness gui;
    ::setenv("ORVANE_PAGE", "avatars", 1);
    CreationContext cc;
    cc.settings_path = "/dev/null/orvane-bench-none/config-v3.json";  // never made: nothing written
    cc.pages = page_table();
    auto app = App::create(cc);
    ::unsetenv("ORVANE_PAGE");
    if (!app) {
        state.SkipWithError(app.error().c_str());
        return;
    }
    fill_avatars(**app);
    for (int i = 0; i < 60; ++i) gui.bare_frame([&] { (*app)->update(); });  // fonts and the fade-in
    for (auto _ : state) gui.bare_frame([&] { (*app)->update(); });
}
BENCHMARK(BM_AvatarsPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
