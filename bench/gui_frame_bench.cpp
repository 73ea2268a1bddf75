// One frame of the window built without a GPU (budget: under 1 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/app.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/widgets.h"
#include "support/gui/gui_harness.h"
#include "pages/router.h"

namespace {

using namespace orvane;

// Settings from a file of the benchmark's own (which does not exist: the defaults).
CreationContext bench_context() {
    CreationContext cc;
    cc.settings_path = std::filesystem::temp_directory_path() / "orvane-bench-none" / "config-v3.json";
    cc.pages = page_table();
    return cc;
}

// The application's whole frame on each page (the argument): background, accent and style, the three
// columns and the page's cards.
void BM_AppFrame(benchmark::State& state) {
    test::GuiHarness gui;
    const Page page = static_cast<Page>(state.range(0));
    ::setenv("ORVANE_PAGE", std::string(page_info(page).keyword).c_str(), 1);
    auto app = App::create(bench_context());
    ::unsetenv("ORVANE_PAGE");
    state.SetLabel(std::string(page_info(page).title));
    if (!app) {
        state.SkipWithError(app.error().c_str());
        return;
    }
    for (auto _ : state) gui.bare_frame([&] { (*app)->update(); });
}
BENCHMARK(BM_AppFrame)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// A page's worth of the widget kit: the logo, two cards of controls and the graphs, all animating.
void BM_WidgetKitFrame(benchmark::State& state) {
    test::GuiHarness gui;
    const Theme theme = make_theme(accent_color(Accent::Blue));
    bool toggles[6] = {true, false, true, false, true, false};
    const std::vector<float> history = {0.2f, 0.3f, 0.25f, 0.5f, 0.45f, 0.6f, 0.4f, 0.35f, 0.5f, 0.55f};
    auto page = [&] {
        const double now = gui_now();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        paint_logo(dl, ImRect(20, 20, 58, 70), theme.accent_color, now, 0.7f);
        for (unsigned slot = 0; slot < 2; ++slot) {
            ImGui::PushID(static_cast<int>(slot));
            fade_in(now - 0.1, slot, [&](float) {
                card_header(theme, icon::house, "Now playing", "Artist — Title");
                for (bool& t : toggles) {
                    ImGui::PushID(&t);
                    toggle_row(theme, t, "Typing indicator", "Shows the dots while you type");
                    ImGui::PopID();
                }
                chip(theme, true, "Blue");
                ImGui::SameLine();
                chip(theme, false, "Orange");
                badge("Synced", theme.green, true);
                pill_button(theme, false, glyph_text(icon::play), "Start sending", 90);
                divider(theme);
            });
            ImGui::PopID();
        }
        paint_progress_ring(dl, ImVec2(900, 100), 20, 0.6f, at_alpha(theme.green, 50), theme.green, 2.2f);
        paint_progress_bar(dl, ImRect(900, 150, 1200, 156), 0.4f, theme.accent_color, theme.accent_light, true);
        paint_equalizer(dl, ImRect(900, 200, 930, 230), now, 0.8f, theme.accent_color);
        paint_sparkline(dl, ImRect(900, 250, 1100, 290), history, theme.green);
        media_button(ImHashStr("play"), 1000, 400, 24, icon::play, true);
    };
    gui.frame(page);  // glyphs are rasterised on first use
    for (auto _ : state) gui.frame(page);
}
BENCHMARK(BM_WidgetKitFrame)->Unit(benchmark::kMicrosecond);

// Start-up of the window's side: fonts, shared record, glow texture, socket.
void BM_AppCreate(benchmark::State& state) {
    test::GuiHarness gui(ImVec2(1340, 880), false);
    for (auto _ : state) {
        auto app = App::create(bench_context());
        benchmark::DoNotOptimize(app);
    }
}
BENCHMARK(BM_AppCreate)->Unit(benchmark::kMillisecond);

}  // namespace
