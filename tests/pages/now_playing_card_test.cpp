// The shared playback pieces and the Home page's now-playing card.
#include "pages/now_playing_card.h"

#include <gtest/gtest.h>

#include "pages/playback_pieces.h"
#include "support/gui/gui_harness.h"
#include "pages/playback_view.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Kind = LyricsStatus::Kind;
using test::GuiHarness;
using test::PlaybackFixture;

// Checks both wordings for each status, once with lyrics switched on and once with them off. Only
// the waiting status may answer differently: switched off, it reads "Off" and gains a sentence,
// while a search, a result or an error keeps its words either way.
TEST(PlaybackPieces, StatusWordsForEveryStatus) {
    struct Case {
        LyricsStatus status;
        bool on;
        std::string short_text;
        // Empty means the status has no sentence of its own, which differs from an empty string:
        // waiting with lyrics on and synced both expect no value here.
        std::optional<std::string> long_text;
    };
    const Case cases[] = {
        {LyricsStatus::waiting(), true, "Waiting", std::nullopt},
        {LyricsStatus::waiting(), false, "Off", "Lyrics are turned off"},
        {LyricsStatus::of(Kind::Searching), true, "Searching", "Finding lyrics\u2026"},
        {LyricsStatus::of(Kind::Searching), false, "Searching", "Finding lyrics\u2026"},
        {LyricsStatus::synced({{"la", 0ms}}), true, "Synced", std::nullopt},
        {LyricsStatus::synced({{"la", 0ms}}), false, "Synced", std::nullopt},
        {LyricsStatus::of(Kind::NoTiming), true, "No timing", "Only unsynced lyrics exist for this song"},
        {LyricsStatus::of(Kind::NoTiming), false, "No timing", "Only unsynced lyrics exist for this song"},
        {LyricsStatus::of(Kind::Instrumental), true, "Instrumental", "Instrumental"},
        {LyricsStatus::of(Kind::Instrumental), false, "Instrumental", "Instrumental"},
        {LyricsStatus::of(Kind::NotFound), true, "Not found", "No lyrics found for this song"},
        {LyricsStatus::of(Kind::NotFound), false, "Not found", "No lyrics found for this song"},
        {LyricsStatus::failed("Lyrics server timed out"), true, "Error", "Lyrics server timed out"},
        {LyricsStatus::failed("No internet connection"), false, "Error", "No internet connection"},
    };
    for (const Case& c : cases) {
        const StatusWords w = lyrics_status_label(c.status, c.on);
        EXPECT_EQ(w.short_text, c.short_text) << c.short_text << " " << c.on;
        EXPECT_EQ(w.long_text, c.long_text) << c.short_text << " " << c.on;
    }
}

// Wrapped text is broken into rows in its stored order and each row is then put in visual order: a
// right-to-left paragraph starts on the top row, at its right end.
TEST(PlaybackPieces, WrappedRightToLeftTextStartsOnTheTopRow) {
    GuiHarness gui;
    // One three-letter word that occurs nowhere else, then ten pairs of words. The unique opening
    // word shows which row holds the start of the paragraph, and 21 words at 13 points cannot fit
    // in two rows of 120.
    std::string text = "\u05D0\u05D1\u05D2";
    for (int i = 0; i < 10; ++i) text += " \u05D3\u05D4\u05D5 \u05D6\u05D7";
    gui.frame([&] { paint_plain_text(ImGui::GetWindowDrawList(), ImVec2(10, 10), Family::Proportional, 13, white, text, 120); });
    const std::vector<DrawnText>& rows = gui.texts();
    ASSERT_GE(rows.size(), 3u);
    // `text` holds the row in stored order and `shown` in the visual order it is painted in. The
    // same first word must therefore open one and, with its letters reversed, close the other.
    EXPECT_TRUE(rows[0].text.starts_with("\u05D0\u05D1\u05D2 ")) << rows[0].text;
    EXPECT_TRUE(rows[0].shown.ends_with(" \u05D2\u05D1\u05D0")) << rows[0].shown;
    std::string joined;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows start at the y given to the painter and are one font size apart: 10, 23, 36 and so
        // on.
        EXPECT_EQ(rows[i].pos.y, 10 + 13.0f * static_cast<float>(i));
        EXPECT_LE(GuiHarness::box_of(rows[i]).GetWidth(), 120) << rows[i].text;
        // The space at a row break belongs to neither row, so it is put back here before the rows
        // are compared with the source text.
        joined += (i ? " " : "") + rows[i].text;
    }
    EXPECT_EQ(joined, text);  // every word once, in order
}

// Part seconds are dropped, not rounded: 999 ms is still 0:00 and 75.5 s is 1:15. Minutes run on
// past 59, so 75 minutes reads 75:00.
TEST(PlaybackPieces, ClockTextHasNoHourField) {
    const std::pair<Duration, std::string> cases[] = {
        {0s, "0:00"}, {999ms, "0:00"}, {59s, "0:59"}, {60s, "1:00"}, {75s + 500ms, "1:15"}, {75min, "75:00"},
    };
    for (const auto& [d, text] : cases) EXPECT_EQ(clock_text(d), text);
}

// The album is left out when it is empty or exactly equal to the title. The artist is the same in
// every case, so only the title and album decide the line.
TEST(PlaybackPieces, ArtistLineJoinsTheAlbumOnlyWhenItSaysMore) {
    struct Case {
        std::string title, album, line;
    };
    const Case cases[] = {
        {"Song", "", "Band"},
        {"Song", "Song", "Band"},
        {"Song", "song", "Band  \u00b7  song"},  // compared byte by byte
        {"Song", "Record", "Band  \u00b7  Record"},
    };
    for (const Case& c : cases) {
        MediaSnapshot m;
        m.title = c.title;
        m.artist = "Band";
        m.album = c.album;
        EXPECT_EQ(artist_line(m), c.line) << c.album;
    }
}

TEST(PlaybackPieces, TintAndBarFraction) {
    const Theme theme = make_theme(accent_color(Accent::Blue));
    AlbumArt art;  // no cover texture: its colour still tints the card
    // An art record without a texture still counts as art and gives its own default accent. Only a
    // null pointer falls back to the theme's accent.
    EXPECT_EQ(card_tint(&art, theme), no_art_accent);
    EXPECT_EQ(card_tint(nullptr, theme), theme.accent_color);
    // Each channel moves half of its way to 255 and is rounded: 100 becomes 177.5 and then 178, 0
    // becomes 127.5 and then 128, and 255 stays.
    EXPECT_EQ(toward_white(rgb(100, 0, 255), 0.5f), rgb(178, 128, 255));

    ManualClock clock;
    MediaSnapshot m;
    m.position = 30s;
    m.duration = 120s;
    // The stamp equals the manual clock's present time, so no playing time is added to the
    // position and the fraction is exactly 30 / 120.
    m.updated_at = clock.now();
    EXPECT_FLOAT_EQ(track_fraction(m, clock), 0.25f);
    // A track of unknown length gives an empty bar instead of a division by zero.
    m.duration = 0s;
    EXPECT_EQ(track_fraction(m, clock), 0.0f);
}

TEST(PlaybackPieces, BarThickensAndShowsItsKnobWhileHovered) {
    GuiHarness gui;
    ManualClock clock;
    MediaSnapshot m;
    m.position = 30s;
    m.duration = 120s;
    m.updated_at = clock.now();
    const auto body = [&] { progress_bar(m, clock, ImRect(100, 300, 600, 308), rgb(90, 90, 110), "bar"); };
    const ImU32 track = to_imgui(white_alpha(34));
    // The halo colour is looked for as a sign of the knob: no vertices in it means the knob is not
    // drawn.
    const ImU32 knob_halo = to_imgui(at_alpha(white, 50));
    gui.frame(body);
    gui.frame(body);
    const ImRect rest = gui.bounds_of_colour(track);
    EXPECT_EQ(gui.count_vertices(knob_halo), 0);

    gui.move_mouse(ImVec2(350, 297));  // within 8 points above the band
    // The bar changes over several frames, so the size is measured only after it has had time to
    // settle.
    for (int i = 0; i < 15; ++i) gui.frame(body);
    const ImRect hovered = gui.bounds_of_colour(track);
    // The track grows by 2 points in all while its centre stays put, so it gains one point above
    // and one below.
    EXPECT_NEAR(hovered.GetHeight() - rest.GetHeight(), 2, 0.01);
    EXPECT_NEAR(hovered.GetCenter().y, rest.GetCenter().y, 0.01);
    EXPECT_GT(gui.count_vertices(knob_halo), 0);

    // Far below the band, so the hover ends and the bar must return to the height it had at rest.
    gui.move_mouse(ImVec2(350, 400));
    for (int i = 0; i < 15; ++i) gui.frame(body);
    EXPECT_NEAR(gui.bounds_of_colour(track).GetHeight(), rest.GetHeight(), 0.01);
    EXPECT_EQ(gui.count_vertices(knob_halo), 0);
}

// The card at the top-left of the harness window; `top_left` is where it starts.
struct HomeCard {
    // Members are built in the order they are declared, so the harness and its GUI context exist
    // before the fixture that needs them. Keep it above `fx`.
    GuiHarness gui;
    PlaybackFixture fx;
    bool show_lyrics = true;
    PageActions actions;
    ImVec2 top_left;

    // The closure holds `this`, so the card must outlive it. Each run stores the cursor position
    // before drawing, which is why a frame has to be drawn before `button()` or any offset from
    // `top_left` means something.
    std::function<void()> body() {
        return [this] {
            top_left = ImGui::GetCursorScreenPos();
            fx.draw([&](const PageView& view) { now_playing_card(view, show_lyrics, actions); });
        };
    }
    void frame() { gui.frame(body()); }
    bool shows(const std::string& text) const { return gui.find_text(text) != nullptr; }
    // The letter-spaced state word, painted a character at a time at 11 points.
    std::string state_word() const {
        // Joins all text drawn at 11 points in drawing order, spaces included. Any other text
        // painted at that size would end up in the word and break the comparisons.
        std::string word;
        for (const DrawnText& t : gui.texts()) {
            if (t.size == 11) word += t.text;
        }
        return word;
    }
    // The text column starts 244 points in; the buttons sit 46 points above the bottom.
    ImVec2 button(int k) const { return ImVec2(top_left.x + 244 + 64 + 46.0f * static_cast<float>(k), top_left.y + 200); }
};

TEST(NowPlayingCard, NothingPlayingInvitesToStartASong) {
    HomeCard c;
    c.frame();
    c.frame();
    EXPECT_EQ(c.state_word(), "NOTHING PLAYING");
    EXPECT_TRUE(c.shows("Play something"));
    EXPECT_TRUE(
        c.shows("Spotify, YouTube, or anything that shows in your desktop's media controls appears here."));
    EXPECT_FALSE(c.shows("0:00"));
    // Presses the three places where the buttons sit when a track is loaded.
    for (int k = -1; k <= 1; ++k) c.gui.click(c.button(k), c.body());
    EXPECT_FALSE(c.actions.media_command);  // no buttons to press
}

TEST(NowPlayingCard, ShowsTheTrackItsStateAndTimes) {
    HomeCard c;
    c.fx.play("Song", 75s, 75min);
    c.frame();
    EXPECT_EQ(c.state_word(), "NOW PLAYING");
    EXPECT_TRUE(c.shows("Song"));
    EXPECT_TRUE(c.shows("Band  \u00b7  Album"));
    EXPECT_TRUE(c.shows("1:15"));
    EXPECT_TRUE(c.shows("75:00"));
    const DrawnText* title = c.gui.find_text("Song");
    EXPECT_EQ(title->pos.x - c.top_left.x, 244);
    EXPECT_EQ(title->pos.y - c.top_left.y, 50);
    EXPECT_EQ(title->size, 30);

    // The position stays at 75 s, so the missing 1:15 shows that a track without a length hides
    // its times altogether, not that they fell back to zero.
    c.fx.play("Song", 75s, 0s, false);  // paused, no length
    c.frame();
    EXPECT_EQ(c.state_word(), "PAUSED");
    EXPECT_FALSE(c.shows("1:15"));
    EXPECT_FALSE(c.shows("0:00"));
}

TEST(NowPlayingCard, ButtonsAskForPreviousPlayPauseAndNext) {
    const std::pair<int, MediaCommand> cases[] = {
        {-1, MediaCommand::Previous}, {0, MediaCommand::PlayPause}, {1, MediaCommand::Next}};
    for (const auto& [k, command] : cases) {
        // A new card for each button, so a command left by an earlier click cannot satisfy the
        // check.
        HomeCard c;
        c.fx.play("Song", 10s, 200s);
        // Sets `top_left`, which `button()` reads for the click below.
        c.frame();
        c.gui.click(c.button(k), c.body());
        EXPECT_EQ(c.actions.media_command, command) << k;
    }
}

TEST(NowPlayingCard, LyricLineOrTheLyricsStatus) {
    struct Case {
        std::optional<std::string> lyric;
        LyricsStatus status;
        bool show_lyrics;
        std::optional<std::string> shown;
    };
    // A current lyric is shown trimmed, and one made only of blanks, the ideographic space
    // included, becomes three notes. Without a lyric the status sentence takes its place if there
    // is one, and turning lyrics off hides that too.
    const Case cases[] = {
        {"  First line ", LyricsStatus::synced({{"First line", 0ms}}), true, "First line"},
        {" \u3000", LyricsStatus::synced({{"", 0ms}}), true, "\u266a \u266a \u266a"},
        {std::nullopt, LyricsStatus::of(Kind::Searching), true, "Finding lyrics\u2026"},
        {std::nullopt, LyricsStatus::failed("Lyrics server timed out"), true, "Lyrics server timed out"},
        {std::nullopt, LyricsStatus::waiting(), true, std::nullopt},                  // never "turned off" here
        {std::nullopt, LyricsStatus::synced({{"later", 60s}}), true, std::nullopt},  // before the first line
        {std::nullopt, LyricsStatus::of(Kind::Searching), false, std::nullopt},
    };
    for (const Case& k : cases) {
        HomeCard c;
        c.show_lyrics = k.show_lyrics;
        c.fx.play("Song", 10s, 200s);
        c.fx.playback.status = k.status;
        if (k.lyric) c.fx.playback.lyric = CurrentLyricLine{*k.lyric, std::nullopt, 0};
        c.frame();
        c.frame();
        const DrawnText* below_artist = nullptr;
        for (const DrawnText& t : c.gui.texts()) {
            // Finds the lyric row by place and size: its top lies from 120 up to 150 points below
            // the card's top and it is larger than 15 points. A settled lyric sits at 126.
            if (t.pos.y - c.top_left.y >= 120 && t.pos.y - c.top_left.y < 150 && t.size > 15) below_artist = &t;
        }
        if (k.shown) {
            ASSERT_NE(below_artist, nullptr) << *k.shown;
            EXPECT_EQ(below_artist->text, *k.shown);
        } else {
            // The message after `<<` is evaluated only when the check fails, and then the pointer
            // is not null.
            EXPECT_EQ(below_artist, nullptr) << below_artist->text;
        }
    }
}

TEST(NowPlayingCard, NewLyricLineRisesInOverItsEntrance) {
    HomeCard c;
    c.fx.play("Song", 10s, 200s);
    c.fx.playback.lyric = CurrentLyricLine{"Rising", std::nullopt, 0};
    c.frame();
    // Stamping the line with the present GUI time starts its entrance, so the next frame catches
    // it near its lowest point.
    c.fx.playback.lyric_line_since = c.gui.now();
    c.frame();
    const float start = c.gui.find_text("Rising")->pos.y - c.top_left.y;
    // Forty frames, about two thirds of a second, let the entrance finish, so the resting place
    // can be compared exactly.
    for (int i = 0; i < 40; ++i) c.frame();
    const float settled = c.gui.find_text("Rising")->pos.y - c.top_left.y;
    EXPECT_GT(start, 136);  // close to 12 points low at the start
    EXPECT_EQ(settled, 126);
}

TEST(NowPlayingCard, NewTrackTilePopsInWithAnOvershoot) {
    HomeCard c;
    c.fx.play("Song", 10s, 200s);
    AlbumArt art;  // no cover: the placeholder tile, whose top edge has its own colour
    // The fixture keeps a pointer to `art`, so the later change to `changed_at` reaches the card
    // without setting it again.
    c.fx.playback.art = &art;
    const Rgba top = mix(c.fx.theme.surface, c.fx.theme.accent_color, 0.25f);
    // Only the red, green and blue of the mix are taken over, and `rgb()` supplies the alpha. The
    // vertex search matches this one packed colour.
    const ImU32 tile_top = to_imgui(rgb(top.r, top.g, top.b));
    c.frame();
    art.changed_at = c.gui.now();
    c.frame();
    EXPECT_EQ(c.gui.count_vertices(tile_top), 0);  // invisible as it starts
    for (int i = 0; i < 24; ++i) c.frame();      // about 0.42 s: past the top of the overshoot
    const float overshoot = c.gui.bounds_of_colour(tile_top).GetWidth();
    // By now the pop has run for about 0.9 s, so the tile is at its final size and serves as the
    // measure for the overshoot.
    for (int i = 0; i < 30; ++i) c.frame();
    const ImRect settled = c.gui.bounds_of_colour(tile_top);
    // A 182-point tile, 30 in from the card's left and centred in its 246-point height. Its top colour
    // starts half the anti-aliasing fringe below the top edge and runs along the straight part between
    // the corners of radius 16 and round their upper points (lower down they shade away from it).
    EXPECT_NEAR(settled.GetCenter().x - c.top_left.x, 30 + 182 / 2, test::edge_tolerance);
    // Centring leaves (246 - 182) / 2 = 32 points above the tile, plus the fringe inset.
    EXPECT_NEAR(settled.Min.y - c.top_left.y, (246 - 182) / 2 + test::fill_inset, test::edge_tolerance);
    // The straight part alone is 182 - 2 * 16 = 150 wide, and the corners add some to that but
    // never reach the full 182.
    EXPECT_GE(settled.GetWidth(), 182 - 2 * 16);
    EXPECT_LT(settled.GetWidth(), 182);
    // The margin of one point keeps edge smoothing from passing as an overshoot.
    EXPECT_GT(overshoot, settled.GetWidth() + 1);
}

}  // namespace
}  // namespace orvane
