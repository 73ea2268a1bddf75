// The Lyrics page: the line at the position, word wrap and shrinking, the sweep, the column's layout,
// the card's states and the settings card.
#include "pages/lyrics_page.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pages/playback_pieces.h"
#include "pages/playback_view.h"
#include "base/text.h"
#include "shell/fonts.h"
#include "shell/painters.h"
#include "support/gui/gui_harness.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Kind = LyricsStatus::Kind;
using test::GuiHarness;
using test::PlaybackFixture;

std::vector<LyricLine> lines_at(std::initializer_list<int> ms) {
    std::vector<LyricLine> lines;
    for (int t : ms) lines.push_back({"line " + std::to_string(lines.size()), std::chrono::milliseconds(t)});
    return lines;
}

// Every character 10 wide at size 10, scaled with the size; blanks count too.
const MeasureText fixed_width = [](float size, std::string_view text) {
    // The count is of characters, not bytes, so "君の" measures 20 at size 10 just as "ab" does.
    return static_cast<float>(char_count(text)) * size;
};

TEST(LyricsPage, CurrentLineAtThePositionWithTheOffset) {
    const auto lines = lines_at({10'000, 12'000, 12'000, 20'000});
    struct Case {
        std::int64_t position_ms;
        std::int32_t offset_ms;
        std::int64_t index;
    };
    const Case cases[] = {
        {-500, 0, -1},        // before zero
        {0, -3000, -1},       // a negative position after the offset
        {9'999, 0, -1},       // before the first line
        {10'000, 0, 0},       // exactly at a start
        {9'600, 500, 0},      // the offset shows lines sooner
        {11'999, 0, 0},
        {12'000, 0, 2},       // equal start times: the later line
        {19'999, 0, 2},
        {20'000, 0, 3},       // the last line stays current
        {3'600'000, 0, 3},
    };
    ManualClock clock;
    for (const Case& c : cases) {
        MediaSnapshot m;
        // The snapshot never gets a negative position. Cases below zero are clamped here and
        // handed straight to current_line_index below, without their offset.
        m.position = std::chrono::milliseconds(std::max<std::int64_t>(c.position_ms, 0));
        m.updated_at = clock.now();
        const std::int64_t p = c.position_ms < 0 ? c.position_ms : lyrics_position_ms(m, clock, c.offset_ms);
        EXPECT_EQ(current_line_index(lines, p), c.index) << c.position_ms << " " << c.offset_ms;
    }
    // An empty list has no current line at any position; -1 is the answer for "none", the same as
    // before the first line.
    EXPECT_EQ(current_line_index({}, 5000), -1);
    EXPECT_EQ(current_line_index({}, -5000), -1);
}

TEST(LyricsPage, PositionCarriesMillisecondsAndANegativeOffset) {
    ManualClock clock;
    MediaSnapshot m;
    m.position = 1s + 999'999us;
    m.updated_at = clock.now();
    // The position is cut to whole milliseconds, not rounded: 1.999999 s gives 1999.
    EXPECT_EQ(lyrics_position_ms(m, clock, 0), 1999);
    // The cut comes before the offset is added: 1999 - 3000 = -1001. Adding first and then cutting
    // towards zero would give -1000.
    EXPECT_EQ(lyrics_position_ms(m, clock, -3000), -1001);
    // Only a playing song moves with the clock: after 500 ms the position is 2.499999 s, cut to
    // 2499, and the offset of 3000 makes it 5499.
    m.playing = true;
    clock.advance(500ms);
    EXPECT_EQ(lyrics_position_ms(m, clock, 3000), 5499);
}

TEST(LyricsPage, VisibleLinesAroundTheScroll) {
    struct Case {
        float scroll, half_height;
        std::int64_t count, first, last;
    };
    // A scroll between two lines widens the range on both sides: 10.4 gives 10 - 5 = 5 and 11 + 5
    // = 16. The ends are then held within the list, so a scroll of -1 yields 0 to 4 and a list of
    // three yields 0 to 2.
    const Case cases[] = {
        {10, 162, 200, 5, 15},   // 162 points: four 50-point steps plus one line either side
        {-1, 162, 200, 0, 4},    // no current line yet
        {10.4f, 162, 200, 5, 16},
        {2, 162, 3, 0, 2},
        {0, 162, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const LineRange r = visible_lines(c.scroll, c.half_height, c.count);
        EXPECT_EQ(r.first, c.first) << c.scroll;
        EXPECT_EQ(r.last, c.last) << c.scroll;
    }
    EXPECT_TRUE(visible_lines(-1, 162, 0).empty());  // an empty list lays out nothing
    EXPECT_TRUE(visible_lines(5, 162, 0).empty());
}

TEST(LyricsPage, SweepEndsAt85PercentOfTheLine) {
    const auto lines = lines_at({1000, 3000});
    struct Case {
        std::int64_t index, p;
        float q;
    };
    const Case cases[] = {
        {0, 500, 0.0f},   {0, 1000, 0.0f},       {0, 1850, 0.5f},  {0, 2700, 1.0f}, {0, 2900, 1.0f},
        {1, 3000, 0.0f},  {1, 3000 + 1700, 0.5f}, {1, 3000 + 3400, 1.0f},  // the last line over 4 s
        {-1, 2000, 0.0f}, {2, 2000, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(sweep_fraction(lines, c.index, c.p), c.q) << c.index << " " << c.p;
    // Two lines at the same time: the sweep is over at once rather than dividing by zero.
    EXPECT_FLOAT_EQ(sweep_fraction(lines_at({1000, 1000}), 0, 1000), 0.0f);
    EXPECT_FLOAT_EQ(sweep_fraction(lines_at({1000, 1000}), 0, 1001), 1.0f);
}

TEST(LyricsPage, NeighboursFadeTowardsTheEdges) {
    EXPECT_FLOAT_EQ(line_fade(0, 162), 1.0f);
    // The fade is linear in the distance: 1 - 150 / 162 is about 0.074. Past the half height it is
    // held at 0, and it is the same above and below the centre.
    EXPECT_NEAR(line_fade(150, 162), 0.07f, 0.01f);  // three steps away
    EXPECT_EQ(line_fade(200, 162), 0.0f);            // four steps or more
    EXPECT_EQ(line_fade(-400, 162), 0.0f);
}

TEST(LyricsPage, WordWrapIsGreedyAtRunsOfBlanks) {
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> rows;
    };
    // At size 10 a limit of 50 holds five characters, spaces included. "ab cd" fills it, so "ef"
    // starts a new row. A word wider than the limit gets a row to itself, and the word after it
    // does not join that row.
    const Case cases[] = {
        {"", 100, {}},
        {" \t\u3000\u00a0 ", 100, {}},
        {"supercalifragilistic", 50, {"supercalifragilistic"}},  // one long word: one row, unbroken
        {"ab cd", 50, {"ab cd"}},  // exactly as wide as the limit still fits
        {"ab cd ef", 50, {"ab cd", "ef"}},
        {"ab\u3000\u3000cd\u00a0 ef\n\tgh", 50, {"ab cd", "ef gh"}},  // blanks joined by one space
        {"  lead and trail  ", 1000, {"lead and trail"}},
        {"a veryveryverylong b", 50, {"a", "veryveryverylong", "b"}},
        {"君の 名は", 30, {"君の", "名は"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrap_lines(c.text, fixed_width, 10, c.width), c.rows) << c.text;
    }
}

TEST(LyricsPage, LongLinesShrinkUntilTheyTakeTwoRows) {
    // Sizes the block is wrapped at, and the size it settles on.
    struct Case {
        std::string text;
        float width;
        std::vector<float> tried;
    };
    // Declared outside the loop because the recording lambda holds it by reference; each case has
    // to clear it first.
    std::vector<float> tried;
    const MeasureText recording = [&](float size, std::string_view text) {
        // One wrap measures many strings at the same size, so a size is noted only when it differs
        // from the last one. The list then reads as the sequence of attempts.
        if (tried.empty() || tried.back() != size) tried.push_back(size);
        return fixed_width(size, text);
    };
    const std::string words = "aaaa bbbb cccc";  // 14 characters, 4 per word
    // Nine characters are one pair of words with its space, so a width of 9 * s just lets two
    // words share a row at size s. At 9 * 26.5 = 238.5 the pair needs 252 at size 28, giving three
    // rows, and the next step down of 1.5 makes it fit.
    const Case cases[] = {
        {"short", 400, {}},                                        // one word: nothing to measure
        {words, 400, {28}},                                        // 392 wide fits in one row
        {words, 9 * 28, {28}},                                     // two rows at 28
        {words, 9 * 26.5f, {28, 26.5f}},                           // three rows at 28, two at 26.5
        {words, 9 * 22, {28, 26.5f, 25, 23.5f, 22}},
        {words, 100, {28, 26.5f, 25, 23.5f, 22, 20.5f}},           // stops at 20.5 however many rows
    };
    for (const Case& c : cases) {
        tried.clear();
        const LyricBlock block = fit_lyric_block(c.text, recording, c.width);
        EXPECT_EQ(tried, c.tried) << c.width;
        // Text that needs no measuring keeps the full size of 28.
        EXPECT_EQ(block.size, c.tried.empty() ? 28 : c.tried.back()) << c.width;
        // The limit of two rows is only promised above the smallest size. At 20.5 the shrinking
        // ends and the block may be taller.
        if (block.size > 20.5f) {
            EXPECT_LE(block.rows.size(), 2u) << c.width;
        }
    }
    // At width 100 even two words at 20.5 need 184.5, so each of the three words keeps its own
    // row.
    EXPECT_EQ(fit_lyric_block(words, fixed_width, 100).rows.size(), 3u);
}

TEST(LyricsPage, BlankLinesShowANote) {
    // The wide space U+3000 counts as blank too, so a line made only of such characters is treated
    // like an empty one.
    EXPECT_EQ(shown_line(" \u3000 "), "\u266a");
    EXPECT_EQ(shown_line(""), "\u266a");
    EXPECT_EQ(shown_line(" la "), "la");
}

TEST(LyricsPage, BadgeColours) {
    const Theme theme = make_theme(accent_color(Accent::Blue));
    // Amber marks the outcomes that leave no timed lines to show, red is kept for an error, and
    // the states still in progress stay dim.
    const std::pair<Kind, Rgba> cases[] = {
        {Kind::Waiting, theme.text_dim}, {Kind::Searching, theme.text_dim}, {Kind::Synced, theme.green},
        {Kind::NoTiming, theme.amber},   {Kind::Instrumental, theme.amber}, {Kind::NotFound, theme.amber},
        {Kind::Error, theme.red},
    };
    for (const auto& [kind, colour] : cases) EXPECT_EQ(lyrics_badge_colour(kind, theme), colour);
}

// The lyrics card drawn in the harness with the page's settings.
struct LyricsCard {
    GuiHarness gui;
    PlaybackFixture fx;
    Config config;
    PageActions actions;
    // Written anew in each drawn frame, so it is meaningful only after frames() has run. The tests
    // measure the column and the buttons from it.
    ImVec2 top_left;

    // The closure holds this, so it must not outlive the card. Clicks are given the same body, so
    // that the card is drawn while the click is handled.
    std::function<void()> body() {
        return [this] {
            // Has to be read before drawing, because drawing moves the cursor.
            top_left = ImGui::GetCursorScreenPos();
            fx.draw([&](const PageView& view) {
                lyrics_page_card(view, config.show_lyrics, config.lyrics_offset_ms, actions);
            });
        };
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) gui.frame(body());
    }
    bool shows(const std::string& text) const { return gui.find_text(text) != nullptr; }
    float centre_y(const std::string& text) const {
        const DrawnText* t = gui.find_text(text);
        // NAN for a text that is not drawn makes the comparisons in the tests fail, where a null
        // pointer would crash and a zero might pass by chance.
        return t ? t->pos.y + t->size / 2 : NAN;
    }
};

std::vector<LyricLine> song(int count) {
    std::vector<LyricLine> lines;
    for (int i = 0; i < count; ++i) lines.push_back({"Line number " + std::to_string(i), std::chrono::seconds(2 * i)});
    return lines;
}

TEST(LyricsCardView, NothingPlaying) {
    LyricsCard c;
    c.frames(2);
    EXPECT_TRUE(c.shows("Nothing playing"));
    EXPECT_TRUE(c.shows("Start a song to see its lyrics"));
    EXPECT_TRUE(c.shows("Play a song and its lyrics show up here"));
    EXPECT_FALSE(c.shows("Waiting"));  // no badge
    // No song and a song of unknown length are different states: the time row is missing only in
    // the first.
    EXPECT_FALSE(c.shows("0:00"));     // no bottom row
}

TEST(LyricsCardView, EmptyStatesAndTheBadge) {
    struct Case {
        LyricsStatus status;
        bool show_lyrics;
        std::string badge, message;
    };
    // The switch changes what a waiting card says, but not an error: the last case has lyrics off
    // and still shows the failure.
    const Case cases[] = {
        {LyricsStatus::waiting(), true, "Waiting", "Waiting for the song\u2026"},
        {LyricsStatus::waiting(), false, "Off", "Lyrics are turned off"},
        {LyricsStatus::of(Kind::Searching), true, "Searching", "Finding lyrics\u2026"},
        {LyricsStatus::of(Kind::NoTiming), true, "No timing", "Only unsynced lyrics exist for this song"},
        {LyricsStatus::failed("No internet connection"), false, "Error", "No internet connection"},
    };
    for (const Case& k : cases) {
        LyricsCard c;
        c.config.show_lyrics = k.show_lyrics;
        c.fx.play("Song", 0s, 0s);
        c.fx.playback.status = k.status;
        c.frames(2);
        EXPECT_TRUE(c.shows(k.badge)) << k.badge;
        EXPECT_TRUE(c.shows(k.message)) << k.message;
        EXPECT_EQ(c.gui.find_text("0:00") != nullptr, true);  // a zero duration still shows the time row
    }
}

TEST(LyricsCardView, FoundLyricsStayShownWhileTheChatboxSwitchIsOff) {
    LyricsCard c;
    c.config.show_lyrics = false;
    c.fx.play("Song", 4500ms, 400s);
    c.fx.playback.status = LyricsStatus::synced(song(200));
    c.frames(2);
    EXPECT_TRUE(c.shows("Synced"));
    EXPECT_FALSE(c.shows("Lyrics are turned off"));
    EXPECT_TRUE(c.shows("Line number 2"));  // current, in the large face
    EXPECT_EQ(c.gui.find_text("Line number 2")->size, 28);
    EXPECT_TRUE(c.shows("Line number 1"));
    EXPECT_TRUE(c.shows("Line number 3"));
}

TEST(LyricsCardView, OneRowLineHasItsNeighboursOneStepAway) {
    LyricsCard c;
    c.fx.play("Song", 20'500ms, 400s);
    c.fx.playback.status = LyricsStatus::synced(song(200));
    c.frames(60);  // the scroll settles
    // The column is 324 points tall, 100 points below the card's top.
    const float cy = c.top_left.y + 100 + 162;
    EXPECT_NEAR(c.centre_y("Line number 9") - cy, -50, 1);
    EXPECT_NEAR(c.centre_y("Line number 11") - cy, 50, 1);
    EXPECT_NEAR(c.centre_y("Line number 7") - cy, -150, 1);
    EXPECT_FALSE(c.shows("Line number 14"));  // four steps away: fully transparent, not painted
    EXPECT_FALSE(c.shows("Line number 4"));   // beyond the laid-out range
    // Lines already sung are greyer than the lines still to come.
    EXPECT_NE(c.gui.find_text("Line number 9")->colour, c.gui.find_text("Line number 11")->colour);
}

TEST(LyricsCardView, TheColumnGlidesToTheNextLine) {
    LyricsCard c;
    c.fx.play("Song", 20'500ms, 400s);
    c.fx.playback.status = LyricsStatus::synced(song(200));
    c.frames(60);
    // The song's position moves from 20.5 s to 22.5 s through the fixture's clock.
    c.fx.clock.advance(2s);  // line 11 begins
    // The start of the new line is stamped with the harness's time, not the fixture's clock, so
    // the test has to set it by hand after advancing the song.
    c.fx.playback.lyric_line_since = c.gui.now();
    c.frames(3);
    const float cy = c.top_left.y + 262;
    const float gliding = c.centre_y("Line number 12") - cy;
    EXPECT_GT(gliding, 55);  // still on its way up from 100
    c.frames(60);
    EXPECT_NEAR(c.centre_y("Line number 12") - cy, 50, 1);
}

TEST(LyricsCardView, PositionBeforeTheFirstLineScrollsToMinusOne) {
    LyricsCard c;
    c.fx.play("Song", 0s, 400s);
    auto lines = song(5);
    // Moving each start by 10 s leaves position 0 before the first line, so no line is current.
    for (auto& l : lines) l.time += 10s;
    c.fx.playback.status = LyricsStatus::synced(lines);
    c.frames(2);
    const float cy = c.top_left.y + 262;
    EXPECT_NEAR(c.centre_y("Line number 0") - cy, 50, 1);
    EXPECT_EQ(c.gui.find_text("Line number 0")->size, 18);
}

TEST(LyricsCardView, EmptySyncedListDrawsAnEmptyColumn) {
    LyricsCard c;
    c.fx.play("Song", 5s, 400s);
    // Synced with no lines is a valid state: the badge and the time row must still be drawn around
    // the empty column.
    c.fx.playback.status = LyricsStatus::synced({});
    c.frames(2);
    EXPECT_TRUE(c.shows("Synced"));
    EXPECT_TRUE(c.shows("0:05"));
}

TEST(LyricsCardView, JapaneseAndKoreanLinesHaveGlyphs) {
    LyricsCard c;
    c.fx.play("Song", 2500ms, 400s);
    // At 2.5 s the Korean line is current and the Japanese one is its neighbour, so the two faces
    // are each checked with one of the scripts.
    c.fx.playback.status = LyricsStatus::synced({{"君の名は", 0s}, {"사랑해요 오늘도", 2s}, {"next", 4s}});
    c.frames(2);
    for (const char* text : {"君の名は", "사랑해요 오늘도"}) {
        const DrawnText* t = c.gui.find_text(text);
        ASSERT_NE(t, nullptr) << text;
        for (char32_t ch : to_u32(text)) {
            if (ch == U' ') continue;
            // Asks the very font the text was drawn with. The characters used here fit in 16 bits,
            // so the cast to ImWchar loses nothing.
            EXPECT_TRUE(t->font->IsGlyphInFont(static_cast<ImWchar>(ch))) << text;
        }
    }
    EXPECT_EQ(c.gui.find_text("사랑해요 오늘도")->size, 28);  // the current line, in the display face
}

TEST(LyricsCardView, ButtonsAndTheBar) {
    const std::pair<float, MediaCommand> cases[] = {
        {-46, MediaCommand::Previous}, {0, MediaCommand::PlayPause}, {46, MediaCommand::Next}};
    for (const auto& [dx, command] : cases) {
        // A fresh card for each button, so a command left by an earlier click cannot satisfy the
        // check.
        LyricsCard c;
        c.fx.play("Song", 5s, 60s);
        c.frames(2);
        const DrawnText* total = c.gui.find_text("1:00");
        ASSERT_NE(total, nullptr);
        // The total time ends 28 points short of the card's right edge, so the edge is found from
        // the drawn text and its measured width.
        const float right = total->pos.x + text_size(total->font, 12, "1:00").x + 28;
        const float centre = (c.top_left.x + right) / 2;
        c.gui.click(ImVec2(centre + dx, c.top_left.y + 520 - 32), c.body());
        EXPECT_EQ(c.actions.media_command, command) << dx;
    }
}

// The settings card in the standard frame.
struct SettingsCard {
    GuiHarness gui;
    Theme theme = make_theme(accent_color(Accent::Blue));
    Config config;
    PageActions actions;
    float row_right = 0;

    std::function<void()> body() {
        return [this] {
            // Taken before the card is drawn, while the cursor is still at its left edge: cursor
            // plus available width is the right end of a row.
            row_right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
            lyrics_settings_card(theme, config, actions);
        };
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) gui.frame(body());
    }
    const DrawnText* text(const std::string& t) const { return gui.find_text(t); }
    // The right end of a row whose title is `title`: where its switch sits.
    ImVec2 switch_of(const std::string& title) const {
        // The title must be on screen, since the pointer is used without a check. Callers draw
        // frames and look for the titles first.
        const DrawnText* t = text(title);
        // A point 21 points in from the row's right end and 12 below the top of the title lands on
        // the switch.
        return ImVec2(row_right - 21, t->pos.y + 12);
    }
    void click(ImVec2 at) { gui.click(at, body()); }
};

TEST(LyricsSettings, SwitchesAndTheGreyedDetailRows) {
    SettingsCard c;
    c.frames(2);
    ASSERT_TRUE(c.text("Lyrics settings") && c.text("Send lyrics to chatbox") && c.text("Also show the next line"));
    EXPECT_TRUE(c.text("Lyrics late? Slide right. Early? Slide left."));
    EXPECT_TRUE(c.text("Lyrics from lrclib.net"));

    c.click(c.switch_of("Also show the next line"));
    EXPECT_TRUE(c.config.lyrics_next);
    // Turning off the sending greys the detail row, so the next-line switch had to be set before
    // this step.
    c.click(c.switch_of("Send lyrics to chatbox"));
    EXPECT_FALSE(c.config.show_lyrics);
    c.frames(20);
    // lyrics_next is true from the first click. If the greyed switch still reacted, this click
    // would turn it back to false.
    c.click(c.switch_of("Also show the next line"));  // greyed out: no change
    EXPECT_TRUE(c.config.lyrics_next);
    EXPECT_EQ(c.text("Also show the next line")->colour, to_imgui(c.theme.text_faint));
}

TEST(LyricsSettings, OffsetIsClampedSnappedAndReset) {
    // Values snap to steps of 50 and are held within 3000 either way: 1234 becomes 1250, -1224
    // becomes -1200, and 5000 becomes 3000.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0}, {1234, 1250}, {-1224, -1200}, {5000, 3000}, {-99999, -3000}, {3000, 3000}};
    for (const auto& [stored, shown] : cases) {
        SettingsCard c;
        c.config.lyrics_offset_ms = stored;
        c.frames(2);
        // Drawing the card is enough to write the corrected value back to the config; no click is
        // needed.
        EXPECT_EQ(c.config.lyrics_offset_ms, shown) << stored;
        // Reset is offered only when the corrected offset is not zero.
        EXPECT_EQ(c.text("Reset") != nullptr, shown != 0) << stored;
    }
    SettingsCard c;
    c.config.lyrics_offset_ms = 3000;
    c.frames(2);
    const DrawnText* reset = c.text("Reset");
    ASSERT_NE(reset, nullptr);
    c.click(ImVec2(reset->pos.x + 5, reset->pos.y + 5));
    EXPECT_EQ(c.config.lyrics_offset_ms, 0);
    // Another frame is drawn after the click, so that the lookup below sees the card with the
    // offset at zero.
    c.frames();
    EXPECT_EQ(c.text("Reset"), nullptr);
}

TEST(LyricsSettings, SearchAgainAsksForANewFetch) {
    SettingsCard c;
    c.frames(2);
    const DrawnText* again = nullptr;
    for (const DrawnText& t : c.gui.texts()) {
        // A search within the text finds the label even if other characters are drawn in the same
        // string. If several match, the last one is clicked.
        if (t.text.find("Search again") != std::string::npos) again = &t;
    }
    ASSERT_NE(again, nullptr);
    c.click(ImVec2(again->pos.x + 20, again->pos.y + 5));
    // The card only raises a flag in the actions; the test checks the request, not a fetch.
    EXPECT_TRUE(c.actions.retry_lyrics);
}

}  // namespace
}  // namespace orvane
