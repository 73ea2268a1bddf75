// The Home page's summaries: the figure tiles and "In your chatbox".
#include "pages/home_summaries.h"

#include <gtest/gtest.h>

#include "support/gui/page_scene.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// The tiles are built with this palette and the expected colours are read from it, so the checks
// hold no colour numbers of their own.
const Theme theme = make_theme(accent_color(Accent::Blue));

TEST(StatTiles, TextsAndColoursAtTheirEdges) {
    SessionFigures f{"1h 0m", 42, "last 3s ago"};
    SysStats stats;
    stats.cpu_history = {0.2f, 0.4f};
    stats.ram_history = {0.5f};

    // stats.ready still has its default here, so both system tiles show a dash even though the
    // histories already hold samples.
    auto tiles = stat_tiles(f, false, stats, theme);  // before the second sample
    EXPECT_EQ(tiles[0].title, "Sent");
    EXPECT_EQ(tiles[0].value, "42");
    EXPECT_EQ(tiles[0].subtitle, "last 3s ago");
    EXPECT_FALSE(tiles[0].live_dot);
    EXPECT_EQ(tiles[1].value, "1h 0m");
    EXPECT_EQ(tiles[1].subtitle, "since you opened the app");
    EXPECT_EQ(tiles[2].value, "\u2014");
    EXPECT_EQ(tiles[3].title, "RAM");
    EXPECT_EQ(tiles[3].value, "\u2014");
    // These compare addresses, not contents: a tile points at the caller's history, so the
    // SysStats must outlive the tiles. Tiles without a graph carry a null pointer.
    EXPECT_EQ(tiles[2].sparkline, &stats.cpu_history);
    EXPECT_EQ(tiles[3].sparkline, &stats.ram_history);
    EXPECT_EQ(tiles[0].sparkline, nullptr);

    tiles = stat_tiles(f, true, stats, theme);
    EXPECT_EQ(tiles[0].live_dot, theme.green);
    EXPECT_EQ(tiles[1].subtitle, "chatbox is live");

    struct Case {
        float cpu;
        double used, total;
        const char *cpu_value, *ram_title, *ram_value;
        bool red;
    };
    // The RAM percentage comes from the unrounded figures: 7.2 / 15.6 is 46%, whereas the rounded
    // 7 and 16 in the title would give 44%.
    const Case cases[] = {
        {85.0f, 7.2, 15.6, "85%", "RAM \u00B7 7/16 GB", "46%", false},
        {85.01f, 7.2, 15.6, "85%", "RAM \u00B7 7/16 GB", "46%", true},
        {99.6f, 16, 16, "100%", "RAM \u00B7 16/16 GB", "100%", true},
        {0.4f, 0, 0, "0%", "RAM", "\u2014", false},  // no total memory: as before the first reading
        {12.5f, 0.5, 2, "12%", "RAM \u00B7 0/2 GB", "25%", false},  // halves to even, as printf
    };
    // From here a reading counts as present. The row with a total of 0 shows that the RAM tile
    // also needs a total before it leaves the dash.
    stats.ready = true;
    for (const Case& c : cases) {
        stats.cpu_percent = c.cpu;
        stats.ram_used_gib = c.used;
        stats.ram_total_gib = c.total;
        tiles = stat_tiles(f, false, stats, theme);
        EXPECT_EQ(tiles[2].value, c.cpu_value) << c.cpu;
        // Red is decided on the raw load, strictly above 85: 85.0 and 85.01 both print "85%", but
        // only the second is red. RAM keeps the accent colour even at 100%.
        EXPECT_EQ(tiles[2].sparkline_colour, c.red ? theme.red : theme.accent_light) << c.cpu;
        EXPECT_EQ(tiles[3].title, c.ram_title) << c.cpu;
        EXPECT_EQ(tiles[3].value, c.ram_value) << c.cpu;
        EXPECT_EQ(tiles[3].sparkline_colour, theme.accent_light);
    }
}

TEST(SummaryRows, ModulesThatAreOnInOrderWithTheirLines) {
    ManualClock clock;
    Config config;
    config.show_status = config.show_music = config.show_progress = config.show_lyrics = config.show_time = false;
    ComposeState state;
    state.session_start = clock.now();
    ComposeInputs inputs;
    EXPECT_TRUE(summary_rows(config, state, inputs, clock).empty());

    // The rows must come back in exactly this sequence, so a row's place is taken from
    // config.order.
    config.order = {Module::Song, Module::Header, Module::Status};
    config.show_header = true;
    config.title = "Orvane";
    config.show_music = true;  // nothing playing: a row without text
    config.show_status = true;
    config.messages = {"Hey there!"};
    const std::vector<SummaryRow> rows = summary_rows(config, state, inputs, clock);
    const std::vector<SummaryRow> expected = {{Module::Song, ""}, {Module::Header, "Orvane"},
                                              {Module::Status, "Hey there!"}};
    EXPECT_EQ(rows, expected);

    // AFK with the rotation off: the chatbox shows the AFK line, and so does the summary.
    config.show_status = false;
    // 125 seconds away are shown as whole minutes, rounded down to "2m". The row takes the place
    // of Status in the order although show_status is off.
    state.afk_since = clock.now();
    clock.advance(125s);
    const std::vector<SummaryRow> afk = summary_rows(config, state, inputs, clock);
    ASSERT_EQ(afk.size(), 3u);
    EXPECT_EQ(afk[2], (SummaryRow{Module::Status, "AFK \u00B7 2m"}));
    // Without the AFK time the Status row goes away again, which leaves Song and Header.
    state.afk_since.reset();
    EXPECT_EQ(summary_rows(config, state, inputs, clock).size(), 2u);

    // Two lines of one module are joined into one row.
    config.show_lyrics = config.lyrics_next = true;
    // Lyrics goes to the end of the order, and Status is off and no longer AFK, so its row is the
    // third, at index 2.
    config.order.push_back(Module::Lyrics);
    inputs.media = MediaSnapshot{};
    inputs.media->title = "Song";
    inputs.media->playing = true;
    inputs.lyric = CurrentLyricLine{"first line", "second line", 0};
    const auto with_lyrics = summary_rows(config, state, inputs, clock);
    ASSERT_EQ(with_lyrics.size(), 3u);
    // The note sign stands once, before the first line; the next line follows after a spaced
    // slash.
    EXPECT_EQ(with_lyrics[2].text, "\u266A first line  /  second line");
}

class HomeSummaries : public ::testing::Test {
protected:
    test::PageScene p;
    // A reference into the scene, so p has to be declared first. What a test changes here is what
    // the cards read.
    Config& config = p.config;
    SessionFigures figures{"12m", 7, "nothing yet"};

    HomeSummaries() {
        // The lambda captures this and reads figures and config when it draws, so a test can set
        // them after construction and before p.run.
        p.cards = [this](const PageView& v, CardColumn& c) {
            c.bare_card(1, [&] { session_stats(v, figures); });
            c.framed_card(2, [&] { chatbox_summary_card(v, config, p.actions); });
        };
    }
};

TEST_F(HomeSummaries, TilesRowsAndTheEditButton) {
    p.stats.ready = true;
    p.stats.cpu_percent = 90;
    p.stats.ram_used_gib = 7;
    p.stats.ram_total_gib = 16;
    p.stats.cpu_history = {0.5f, 0.9f, 0.95f};
    config.order = {Module::Song, Module::Time};
    p.run(0.6);
    // 7 of 16 GB is 43.75%, shown as "44%". The placeholder in this list belongs to the Song row,
    // as nothing is playing.
    for (const char* t : {"Sent", "7", "nothing yet", "Session", "12m", "since you opened the app", "CPU", "90%",
                          "RAM \u00B7 7/16 GB", "44%", "In your chatbox", "Active modules, top to bottom",
                          "\u2014 nothing right now"}) {
        EXPECT_NE(p.text(t), nullptr) << t;
    }
    // The CPU graph above 85% is red; the four tiles stand side by side.
    EXPECT_GT(p.gui.count_vertices(to_imgui(p.theme.red)), 0);
    EXPECT_EQ(p.text("Sent")->pos.y, p.text("RAM \u00B7 7/16 GB")->pos.y);
    EXPECT_GT(p.text("RAM \u00B7 7/16 GB")->pos.x, p.text("CPU")->pos.x + 100);
    // Song gives nothing while nothing plays; the rows follow the saved order.
    const DrawnText* song = p.text("Now playing", 13.5f);
    const DrawnText* time = p.text("Time & date", 13.5f);
    ASSERT_TRUE(song && time);
    EXPECT_LT(song->pos.y, time->pos.y);
    EXPECT_EQ(p.text("\u2014 nothing right now")->colour, to_imgui(p.theme.text_faint));

    // The icon, the two spaces and the word are drawn as one string, so the lookup has to spell
    // out the whole of it.
    const DrawnText* edit = p.text(glyph_text(0xE3B4) + "  Edit");
    ASSERT_NE(edit, nullptr);
    p.click(edit->pos + ImVec2(4, 6));
    // The click only leaves a request in the actions, and that is what is checked here.
    EXPECT_EQ(p.actions.go_to, Page::Modules);
}

// Each tile and each row answers only to the pointer over itself: hovering the second tile must not
// light the second module's row (their hover memories once shared a key).
TEST_F(HomeSummaries, HoverLightsOnlyWhatIsUnderThePointer) {
    config.show_header = true;
    config.title = "Hi";
    config.order = {Module::Header, Module::Status, Module::Time};
    const ImU32 row_highlight = to_imgui(white_alpha(9));
    p.run(0.6);
    p.gui.move_mouse(p.text("Session")->pos + ImVec2(4, 30));
    p.run(0.5);
    // A count of zero would also come from a wrong colour. The second half, where the same colour
    // does appear over a row, shows that this check means something.
    EXPECT_EQ(p.gui.count_vertices(row_highlight), 0);
    p.gui.move_mouse(p.text("Status messages", 13.5f)->pos + ImVec2(4, 4));
    p.run(0.5);
    EXPECT_GT(p.gui.count_vertices(row_highlight), 0);
}

TEST_F(HomeSummaries, NoModulesAreOn) {
    config.show_status = config.show_music = config.show_progress = config.show_lyrics = config.show_time = false;
    p.run(0.6);
    EXPECT_NE(p.text("No modules are on."), nullptr);
    // The message replaces the rows, so no row is left to show its placeholder.
    EXPECT_EQ(p.text("\u2014 nothing right now"), nullptr);
}

}  // namespace
}  // namespace orvane
