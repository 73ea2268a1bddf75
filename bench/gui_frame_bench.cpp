// One frame of the window built without a GPU (budget: under 1 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "shell/app.h"
#include "shell/display_text.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/widgets.h"
#include "support/gui/gui_harness.h"
#include "pages/home_summaries.h"
#include "pages/messages_page.h"
#include "pages/modules_page.h"
#include "support/gui/page_scene.h"
#include "pages/router.h"
#include "pages/playback_view.h"
#include "pages/preview_column.h"
#include "shell/page_actions.h"

namespace {

using namespace orvane;

// Settings from a file of the benchmark's own, under /dev/null where it can never be made: the
// defaults, and nothing written.
CreationContext bench_context() {
    CreationContext cc;
    cc.settings_path = "/dev/null/orvane-bench-none/config-v3.json";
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

// Lyrics page
// The Home page (argument 0) and the Lyrics page (1) through the router while a song with 200 synced
// lines plays, half-way through a line, the clock moving 16 ms a frame.
void BM_PlaybackPageFrame(benchmark::State& state) {
    test::GuiHarness gui;
    test::PlaybackFixture fx;
    std::vector<LyricLine> lines;
    for (int i = 0; i < 200; ++i) {
        lines.push_back({i % 7 == 3 ? "A much longer line that has to wrap over two rows at the largest size of all"
                                    : "Line " + std::to_string(i) + " of the song",
                         std::chrono::milliseconds(2500 * i)});
    }
    fx.playback.status = LyricsStatus::synced(lines);
    fx.play("Midnight Lines", std::chrono::milliseconds(2500 * 100 + 1200), std::chrono::seconds(520));
    fx.playback.lyric = CurrentLyricLine{lines[100].text, lines[101].text, 100};
    Config config;
    PageBuffers buffers;
    const Page page = state.range(0) == 0 ? Page::Home : Page::Lyrics;
    state.SetLabel(std::string(page_info(page).title));
    fx.page = page;
    const PageTable table = page_table();
    auto frame = [&] {
        fx.clock.advance(std::chrono::milliseconds(16));
        const UiCtx ctx = fx.ctx(ImGui::GetTime());
        const PageView view = fx.view(ctx);
        PageActions actions;
        table.central(view, 1.0f, config, buffers, actions);
    };
    gui.frame(frame);  // glyphs are rasterised on first use
    for (auto _ : state) gui.frame(frame);
}
BENCHMARK(BM_PlaybackPageFrame)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// Preview column
// The preview column alone with a full chatbox (nine lines with emoji, CJK and the Bold style), the
// typing dots, the invisible bubble half faded and a quick message banner, its actions carried out.
void BM_PreviewColumnFrame(benchmark::State& state) {
    test::GuiHarness gui;
    test::PageRecords r;
    r.page_since = 0.0;
    Shared& shared = r.shared;
    const ManualClock& clock = r.clock;
    r.composed =
        "\U0001D400\U0001D401\U0001D402 header\nHey there! \U0001F600 \U0001F3A7 \u2764\uFE0F\n\u266A Song - Artist\n"
        "1:02 \u2501\u2501\u2501\u2500\u2500 3:45\n\u65E5\u672C\u8A9E\u306E\u6B4C\u8A5E\n12:30 PM\nCPU 12% RAM 8.1 GB\n"
        "Desktop\nNew Year in 14d\x03\x1f";
    PreviewBuffers buffers;
    shared.typing = true;
    shared.config.invisible_bg = true;
    post_quick_message(shared, "back in five", clock.now());
    auto column = [&] {
        r.preview_changed_at = gui.now();
        const UiCtx ctx = r.ctx(gui.now());
        const PageView view = r.view(ctx);
        PageActions actions;
        ImGui::SetCursorScreenPos(ImVec2(980, 0));
        ImGui::BeginChild("column", ImVec2(360, 880));
        preview_column(view, shared.config, buffers, actions);
        ImGui::EndChild();
    };
    gui.frame(column);  // glyphs are rasterised on first use
    for (auto _ : state) gui.frame(column);
}
BENCHMARK(BM_PreviewColumnFrame)->Unit(benchmark::kMicrosecond);

// Modules and Messages pages

// One page's cards in the harness, with settings and inputs of the benchmark's own.
void page_frames(benchmark::State& state, test::PageScene& p, Page page, test::PageScene::Cards cards) {
    p.page = page;
    p.cards = std::move(cards);
    p.run(1.0);  // fades finished, glyphs rasterised
    for (auto _ : state) p.frame();
}

// The Modules page with two cards open (Header, Time) and the Song card held by its handle.
void BM_ModulesPageFrame(benchmark::State& state) {
    test::PageScene p;
    Config& config = p.config;
    ModulesBuffers buffers;
    buffers.cards[static_cast<int>(Module::Header)].open = true;
    buffers.cards[static_cast<int>(Module::Time)].open = true;
    buffers.dragging = Module::Song;
    p.gui.press(ImVec2(300, 200));
    page_frames(state, p, Page::Modules, [&](const PageView& v, CardColumn& c) {
        modules_page(v, config, buffers, p.actions, c);
    });
}
BENCHMARK(BM_ModulesPageFrame)->Unit(benchmark::kMicrosecond);

// The Messages page with 12 messages in the Bold style.
void BM_MessagesPageFrame(benchmark::State& state) {
    test::PageScene p;
    Config& config = p.config;
    config.text_fx = TextFx::Bold;
    config.messages.clear();
    for (int i = 0; i < 12; ++i) config.messages.push_back("Message number " + std::to_string(i + 1) + " says hi");
    MessagesBuffers buffers;
    page_frames(state, p, Page::Messages, [&](const PageView& v, CardColumn& c) {
        messages_page(v, config, buffers, p.actions, c);
    });
}
BENCHMARK(BM_MessagesPageFrame)->Unit(benchmark::kMicrosecond);

// The same page with 12 messages written right to left, in Arabic and in Hebrew mixed with Latin: each
// is shaped and reordered once, then drawn from the kept form.
void BM_MessagesPageRightToLeftFrame(benchmark::State& state) {
    test::PageScene p;
    Config& config = p.config;
    config.messages.clear();
    for (int i = 0; i < 12; ++i) {
        config.messages.push_back(i % 2 ? "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 " +
                                              std::to_string(i + 1)
                                        : "Playing \u05E2\u05DD \u05D7\u05D1\u05E8\u05D9\u05DD " + std::to_string(i + 1));
    }
    MessagesBuffers buffers;
    page_frames(state, p, Page::Messages, [&](const PageView& v, CardColumn& c) {
        messages_page(v, config, buffers, p.actions, c);
    });
}
BENCHMARK(BM_MessagesPageRightToLeftFrame)->Unit(benchmark::kMicrosecond);

// Shaping one status line without the kept forms: ASCII (answered by a byte scan), a composed Latin
// line with an accent, Arabic, and Hebrew mixed with Latin.
void BM_DisplayForm(benchmark::State& state) {
    static const char* const lines[] = {
        "Hey there! Just vibing in the Black Cat, come say hi",
        "Caf\u00E9 au lait, na\u00EFve r\u00E9sum\u00E9 \u2014 d\u00E9j\u00E0 vu",
        "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645\u060C \u0644\u0627 \u062A\u0646\u0633\u064E "
        "\u0627\u0644\u0642\u0647\u0648\u0629",
        "Playing VRChat \u05E2\u05DD \u05D7\u05D1\u05E8\u05D9\u05DD (3 \u05E9\u05E2\u05D5\u05EA) tonight",
    };
    static const char* const labels[] = {"ASCII", "Latin", "Arabic", "Hebrew and Latin"};
    const char* line = lines[state.range(0)];
    state.SetLabel(labels[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(display_form(line, nullptr));
}
BENCHMARK(BM_DisplayForm)->DenseRange(0, 3)->Unit(benchmark::kNanosecond);

// The first frame that shows a line of a script: for Arabic and Devanagari the script's face is opened
// then (once per family for the life of the program); every line's glyphs are rasterised then.
void BM_FirstLineOfAScript(benchmark::State& state) {
    static const char* const lines[] = {
        "Hey there! Just vibing in the Black Cat, come say hi",
        "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645\u060C \u0644\u0627 \u062A\u0646\u0633\u064E "
        "\u0627\u0644\u0642\u0647\u0648\u0629",
        "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E, \u0915\u0948\u0938\u0947 \u0939\u094B?",
    };
    static const char* const labels[] = {"Latin", "Arabic", "Devanagari"};
    const char* line = lines[state.range(0)];
    state.SetLabel(labels[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        auto gui = std::make_unique<test::GuiHarness>();
        gui->frame([] { label("Ready", 15, white); });
        state.ResumeTiming();
        gui->frame([&] { label(line, 15, white); });
        state.PauseTiming();
        gui.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstLineOfAScript)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Iterations(40);

// Home's summaries with every module on and a song playing (argument 1) or nothing (0).
void BM_HomeSummariesFrame(benchmark::State& state) {
    test::PageScene p;
    Config& config = p.config;
    config.show_header = config.show_system = config.show_platform = config.show_countdown = true;
    config.title = "Orvane";
    if (state.range(0) == 1) {
        MediaSnapshot song;
        song.title = "A Song With a Fairly Long Title";
        song.artist = "Some Artist";
        song.position = std::chrono::seconds(83);
        song.duration = std::chrono::seconds(225);
        song.playing = true;
        song.updated_at = p.clock.now();
        p.compose.media = song;
    }
    p.stats.ready = true;
    p.stats.cpu_percent = 40;
    p.stats.ram_used_gib = 7;
    p.stats.ram_total_gib = 16;
    p.stats.cpu_history.assign(48, 0.4f);
    p.stats.ram_history.assign(48, 0.45f);
    p.compose.stats = p.stats;
    const SessionFigures figures{"12m", 40, "last 1s ago"};
    page_frames(state, p, Page::Home, [&](const PageView& v, CardColumn& c) {
        c.bare_card(1, [&] { session_stats(v, figures); });
        c.framed_card(2, [&] { chatbox_summary_card(v, config, p.actions); });
    });
}
BENCHMARK(BM_HomeSummariesFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
