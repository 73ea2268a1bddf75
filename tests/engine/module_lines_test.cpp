/*
 * Checks the lines that each chatbox module gives on its own, before they are joined and fitted. A
 * Fixture holds clock, configuration, state and inputs; a case changes them and asks for one
 * module at a time, where an empty list means there is nothing to show. The helpers behind the
 * lines, for durations, progress bars, fixed decimals and countdown dates, are also called
 * directly. Cases that turn local dates into instants set the time zone first, because the
 * conversion reads the zone in force.
 */
#include <gtest/gtest.h>

#include "engine/module_lines.h"
#include "base/text.h"
#include "support/tz.h"

using namespace orvane;
using namespace std::chrono_literals;
using orvane::test::ScopedTimeZone;

namespace {

struct Fixture {
    ManualClock clock;
    Config config;
    ComposeState state;
    ComposeInputs inputs;

    Fixture() { state.session_start = clock.now(); }
    std::vector<std::string> lines(Module m) { return module_lines(m, config, state, inputs, clock); }

    // Describes a track as seen at the fixture's present time. For a playing track the position
    // counts on from there, so the clock must be advanced after this call and not before it to
    // show progress.
    MediaSnapshot track(std::string title, std::string artist, Duration pos, Duration dur, bool playing) {
        MediaSnapshot s;
        s.title = std::move(title);
        s.artist = std::move(artist);
        // Built from the members, because the parameters have been moved from by now.
        s.track_key = make_track_key(s.title, s.artist);
        s.position = pos;
        s.duration = dur;
        s.playing = playing;
        s.updated_at = clock.now();
        return s;
    }
};

// Local time from fields, in the current zone.
WallTime local(int y, int mo, int d, int h, int mi, int s = 0) {
    // The tm fields count years from 1900 and months from 0. mktime reads the process's time zone,
    // so a ScopedTimeZone has to be in place before the call.
    std::tm tm{};
    tm.tm_year = y - 1900; tm.tm_mon = mo - 1; tm.tm_mday = d;
    // With tm_isdst at -1, mktime works out daylight saving by itself; the 0 left by tm{} would
    // claim standard time and shift summer dates by an hour.
    tm.tm_hour = h; tm.tm_min = mi; tm.tm_sec = s; tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(FormatDuration, Table) {
    // Seconds are dropped, not rounded, so 3599 is still 59m. From one hour on the minutes appear
    // even when they are 0, and hours do not roll over into days.
    const std::pair<std::uint64_t, std::string> cases[] = {
        {0, "0m"}, {59, "0m"}, {60, "1m"}, {3599, "59m"}, {3600, "1h 0m"}, {3900, "1h 5m"},
        {25 * 3600 + 60, "25h 1m"}};
    for (const auto& [s, out] : cases) EXPECT_EQ(format_duration(s), out) << s;
}

TEST(ModuleLines, Header) {
    Fixture f;
    f.config.title = "   ";
    EXPECT_EQ(f.lines(Module::Header), Lines{});
    f.config.title = "  Max 9 ";
    f.config.text_fx = TextFx::SmallCaps;
    // The title is trimmed before it is styled. M and a get small capitals, while x and the digit
    // stay as typed.
    EXPECT_EQ(f.lines(Module::Header), Lines{"\u1D0D\u1D00x 9"});
}

TEST(ModuleLines, StatusRotationAndAfk) {
    Fixture f;
    // Blank entries, the ideographic space U+3000 included, are skipped before the rotation. Five
    // of the eight remain, so send 5 wraps around to the first. The text itself is not trimmed: "b
    // " keeps its space.
    f.config.messages = {" ", "a", "", "b ", "c", "\u3000", "d", "e"};
    f.config.rotate_every = 1;
    const Lines expected[] = {{"a"}, {"b "}, {"c"}, {"d"}, {"e"}, {"a"}};
    for (std::uint64_t s = 0; s < 6; ++s) {
        f.state.sends = s;
        EXPECT_EQ(f.lines(Module::Status), expected[s]) << s;
    }
    // rotate_every 0 rotates like 1; the default 3 keeps each message for three sends.
    f.config.rotate_every = 0;
    // With the interval taken as 1, send 2 gives index 2, which is c. Dividing by the stored 0
    // would be undefined.
    f.state.sends = 2;
    EXPECT_EQ(f.lines(Module::Status), Lines{"c"});
    f.config = Config{};
    // The index is sends / 3, so sends 0 to 2 share the first message, 3 to 5 the second, and 6
    // starts the third.
    const char* by_send[] = {"Hey there!", "Hey there!", "Hey there!", "Just vibing", "Just vibing",
                             "Just vibing", "Come say hi"};
    for (std::uint64_t s = 0; s < 7; ++s) {
        f.state.sends = s;
        EXPECT_EQ(f.lines(Module::Status), Lines{by_send[s]});
    }
    f.config.text_fx = TextFx::Fullwidth;
    f.state.sends = 0;
    EXPECT_EQ(f.lines(Module::Status), Lines{"\uFF28\uFF45\uFF59\u3000\uFF54\uFF48\uFF45\uFF52\uFF45\uFF01"});

    f.config.messages = {"  ", ""};
    EXPECT_EQ(f.lines(Module::Status), Lines{});
    // The messages are still blank here, so AFK needs no usable status to show. The 30 s of the
    // absence are dropped.
    f.state.afk_since = f.clock.now();
    f.clock.advance(1h + 5min + 30s);
    EXPECT_EQ(f.lines(Module::Status), Lines{"AFK \u00B7 1h 5m"});  // plain, never styled
    // A start ahead of the clock gives a negative span. It has to show as 0m and not wrap around,
    // as format_duration is used with unsigned seconds.
    f.state.afk_since = f.clock.now() + 10s;
    EXPECT_EQ(f.lines(Module::Status), Lines{"AFK \u00B7 0m"});
}

TEST(ModuleLines, SongAndProgress) {
    Fixture f;
    EXPECT_EQ(f.lines(Module::Song), Lines{});
    EXPECT_EQ(f.lines(Module::Progress), Lines{});

    f.inputs.media = f.track("Song Title", "Artist Name", 65s, 210s, true);
    EXPECT_EQ(f.lines(Module::Song), Lines{"\u25B6 Song Title \u2014 Artist Name"});
    // The dot moves over nine steps: 65 / 210 * 9 = 2.79 rounds to 3, so three cells stand before
    // it and six after.
    EXPECT_EQ(f.lines(Module::Progress), Lines{"━━━●────── 1:05/3:30"});

    f.inputs.media = f.track("Only title", " \u3000", 0s, 0s, true);  // blank artist, live stream
    EXPECT_EQ(f.lines(Module::Song), Lines{"\u25B6 Only title"});
    // A duration of 0 gives no ratio to draw, so the bar goes away while the song line stays.
    EXPECT_EQ(f.lines(Module::Progress), Lines{});

    // 45 characters become 43 and "…"; 44 stay whole.
    f.inputs.media = f.track(std::string(45, 's'), "", 0s, 10s, true);
    // The limit of 44 applies to the song text alone; the icon and its space come on top.
    EXPECT_EQ(f.lines(Module::Song), Lines{"\u25B6 " + std::string(43, 's') + "\u2026"});
    f.inputs.media = f.track(std::string(44, 's'), "", 0s, 10s, true);
    EXPECT_EQ(f.lines(Module::Song), Lines{"\u25B6 " + std::string(44, 's')});
}

TEST(ModuleLines, PausedTrack) {
    Fixture f;
    f.inputs.media = f.track("T", "A", 30s, 60s, false);
    // A lyric is supplied so that the empty lyrics line at the end can only come from the pause.
    f.inputs.lyric = CurrentLyricLine{"line", std::nullopt, 0};
    EXPECT_EQ(f.lines(Module::Song), Lines{});
    EXPECT_EQ(f.lines(Module::Progress), Lines{});
    f.config.show_paused = true;
    EXPECT_EQ(f.lines(Module::Song), Lines{"\u275A\u275A T \u2014 A"});
    // Taken before the clock moves and compared 20 s later: only a playing track adds elapsed time
    // to its position.
    const auto before = f.lines(Module::Progress);
    f.clock.advance(20s);
    EXPECT_EQ(f.lines(Module::Progress), before);  // a paused bar stands still
    EXPECT_EQ(before, Lines{"━━━━━●──── 0:30/1:00"});
    EXPECT_EQ(f.lines(Module::Lyrics), Lines{});  // never a lyric line while paused
}

TEST(ModuleLines, ProgressCells) {
    struct Case { Duration pos, dur; std::string bar; };
    // The dot's index is position / duration * 9, rounded. 4999 ms of 90 s gives 0.4999 and stays
    // in cell 0, while 45 of 90 gives 4.5 and moves to cell 5. At the full duration the index is
    // 9, the last of ten cells.
    const Case cases[] = {
        {0s, 100s, "●─────────"},
        {100s, 100s, "━━━━━━━━━●"},
        {500s, 100s, "━━━━━━━━━●"},    // clamped to the duration
        {50s, 100s, "━━━━━●────"},     // 4.5 cells rounds away from zero
        {4999ms, 90s, "●─────────"},
        {45s, 90s, "━━━━━●────"},      // 4.5 cells rounds up
    };
    for (const auto& c : cases) {
        Fixture f;
        f.inputs.media = f.track("T", "A", c.pos, c.dur, true);
        const auto lines = f.lines(Module::Progress);
        ASSERT_EQ(lines.size(), 1u);
        // The size is in bytes, so this cuts right after the bar's multi-byte characters and
        // leaves the times out of the comparison.
        EXPECT_EQ(lines[0].substr(0, c.bar.size()), c.bar) << c.pos.count();
    }
    // Minutes do not roll over into hours, and the 900 ms are dropped.
    EXPECT_EQ(format_minutes_seconds(61min + 5s + 900ms), "61:05");
    EXPECT_EQ(progress_bar_text(3, 0, 10), "━━━●──────");
}

TEST(ModuleLines, ProgressAdvancesWhilePlaying) {
    Fixture f;
    f.inputs.media = f.track("T", "A", 10s, 3min, true);
    // 10 s plus the 3 s elapsed is 13 s, and 13 / 180 * 9 = 0.65 rounds to cell 1.
    f.clock.advance(3s);
    EXPECT_EQ(f.lines(Module::Progress), Lines{"━●──────── 0:13/3:00"});
}

TEST(ModuleLines, Lyrics) {
    Fixture f;
    f.inputs.media = f.track("T", "A", 0s, 60s, true);
    EXPECT_EQ(f.lines(Module::Lyrics), Lines{});
    // Both lines carry spaces to show that they are trimmed. The next line stays out until
    // lyrics_next is on.
    f.inputs.lyric = CurrentLyricLine{"  first line ", std::string(" next "), 0};
    EXPECT_EQ(f.lines(Module::Lyrics), Lines{"\u266A first line"});
    f.config.lyrics_next = true;
    EXPECT_EQ(f.lines(Module::Lyrics), (Lines{"\u266A first line", "next"}));
    // A blank current line shows three notes in its place, and a blank next line is left out
    // although lyrics_next is still on.
    f.inputs.lyric = CurrentLyricLine{" ", std::string("\u3000"), 1};
    EXPECT_EQ(f.lines(Module::Lyrics), Lines{"\u266A \u266A \u266A"});
    f.inputs.lyric = CurrentLyricLine{std::string(80, 'x'), std::string(71, 'y'), 1};
    // Each line is held to 70 characters: both the 80 x and the 71 y end as 69 and an ellipsis.
    // The note and its space are not counted.
    EXPECT_EQ(f.lines(Module::Lyrics),
              (Lines{"\u266A " + std::string(69, 'x') + "\u2026", std::string(69, 'y') + "\u2026"}));
}

TEST(ModuleLines, TimeLineIgnoresLocale) {
    ScopedTimeZone tz("UTC");
    Fixture f;
    f.clock.set_wall(local(2026, 1, 5, 15, 7, 30));  // a Monday
    EXPECT_EQ(f.lines(Module::Time), Lines{"3:07 PM"});
    f.config.clock_24h = true;
    EXPECT_EQ(f.lines(Module::Time), Lines{"15:07"});
    f.config.clock_24h = false;
    // On the 12-hour clock the hour 0 must read 12 with AM, and below, hour 12 must read 12 with
    // PM.
    f.clock.set_wall(local(2026, 1, 5, 0, 5));
    EXPECT_EQ(f.lines(Module::Time), Lines{"12:05 AM"});
    f.clock.set_wall(local(2026, 1, 5, 12, 0));
    EXPECT_EQ(f.lines(Module::Time), Lines{"12:00 PM"});
    f.config.show_date = true;
    f.config.show_uptime = true;
    // Runs from the noon set above to 14:14:59. The uptime reads 2h 14m although the wall time was
    // set several times, so set_wall does not touch the time that uptime is measured by.
    f.clock.advance(2h + 14min + 59s);
    EXPECT_EQ(f.lines(Module::Time), Lines{"2:14 PM \u00B7 Mon, Jan 5 \u00B7 online 2h 14m"});
    f.config.show_clock = false;
    f.config.show_uptime = false;
    EXPECT_EQ(f.lines(Module::Time), Lines{"Mon, Jan 5"});
    f.config.show_date = false;
    EXPECT_EQ(f.lines(Module::Time), Lines{});
}

TEST(ModuleLines, SystemAndPlatform) {
    Fixture f;
    EXPECT_EQ(f.lines(Module::System), Lines{});
    EXPECT_EQ(f.lines(Module::Platform), Lines{});
    SysStats stats;
    stats.cpu_percent = 22.5f;  // exact half: to even
    stats.ram_used_gib = 9.45;  // not exactly representable: below the half
    stats.ram_total_gib = 31.5;
    stats.platform = VrMode::Vr;
    f.inputs.stats = stats;
    // ready holds back only the system line; the platform is shown without it.
    EXPECT_EQ(f.lines(Module::System), Lines{});  // not ready yet
    EXPECT_EQ(f.lines(Module::Platform), Lines{"Playing in VR"});
    f.inputs.stats->ready = true;
    // The total has no decimals and its exact half goes to the even 32, while the used amount
    // keeps one decimal.
    EXPECT_EQ(f.lines(Module::System), Lines{"CPU 22% \u00B7 RAM 9.4/32 GB"});
    // 23.5 and 0.25 are exact in binary, so both are true halves and go to the even neighbour: 24
    // and 0.2.
    f.inputs.stats->cpu_percent = 23.5f;
    f.inputs.stats->ram_used_gib = 0.25;
    EXPECT_EQ(f.lines(Module::System), Lines{"CPU 24% \u00B7 RAM 0.2/32 GB"});
    f.config.show_cpu = false;
    EXPECT_EQ(f.lines(Module::System), Lines{"RAM 0.2/32 GB"});
    // With both parts off there is no line at all, not an empty one.
    f.config.show_ram = false;
    EXPECT_EQ(f.lines(Module::System), Lines{});
    f.inputs.stats->platform = VrMode::Desktop;
    EXPECT_EQ(f.lines(Module::Platform), Lines{"Playing on desktop"});
    f.inputs.stats->platform = VrMode::NotRunning;
    EXPECT_EQ(f.lines(Module::Platform), Lines{});
}

TEST(ModuleLines, FixedFormattingMatchesPrintf) {
    // append_fixed must agree with printf digit for digit. The list has exact halves such as 0.25
    // and 2.5, values stored slightly off a half such as 0.15, a carry into a new digit (99.95
    // without decimals gives 100), negative zero, and 1e20, which is beyond a 64-bit integer.
    const double values[] = {0.0, 0.05, 0.15, 0.25, 0.35, 0.45, 2.5, 3.5, 9.45, 9.95, 22.5, 23.5, 31.5, 99.95,
                             100.0, 0.049999999999999996, 1e-9, 12345.65, 7.000000000000001, -0.0, -2.5, 1e20};
    for (double v : values) {
        for (int d : {0, 1}) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*f", d, v);
            std::string out;
            append_fixed(out, v, d);
            EXPECT_EQ(out, buf) << v << " " << d;
        }
    }
    for (int i = 0; i < 20000; ++i) {
        // Walks from 0 to 199.99 in hundredths and adds up to 6e-12, so values at a rounding half
        // are also tried slightly above it.
        const double v = i / 100.0 + (i % 7) * 1e-12;
        for (int d : {0, 1}) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*f", d, v);
            std::string out;
            append_fixed(out, v, d);
            // Stops at the first mismatch, since one broken rule could otherwise print thousands
            // of failures.
            ASSERT_EQ(out, buf) << v << " " << d;
        }
    }
}

TEST(ModuleLines, Countdown) {
    ScopedTimeZone tz("UTC");
    Fixture f;
    f.config.countdown_label = " New Year ";
    f.config.countdown_date = "2027-01-01 18:00";
    struct Case { WallTime now; std::string line; };
    const WallTime target = local(2027, 1, 1, 18, 0);
    // From one day up the line shows days and hours and drops the 30 minutes; below that it shows
    // hours and minutes. What remains is cut to whole seconds, so 1 s before is still 0h 0m while
    // 900 ms before already counts as here. Long after the target the line stays the same.
    const Case cases[] = {
        {target - (17 * 24h + 6h + 30min), "New Year in 17d 6h"},
        {target - (5h + 42min + 10s), "New Year in 5h 42m"},
        {target - 59s, "New Year in 0h 0m"},
        {target - 1s, "New Year in 0h 0m"},
        {target - 900ms, "New Year is here!"},
        {target, "New Year is here!"},
        {target + 400 * 24h, "New Year is here!"},
    };
    for (const auto& c : cases) {
        f.clock.set_wall(c.now);
        EXPECT_EQ(f.lines(Module::Countdown), Lines{c.line});
    }
    // A blank label falls back to Countdown. The date is trimmed, and without a time it means
    // midnight, one hour after the 23:00 set below.
    f.config.countdown_label = "\u3000";
    f.config.countdown_date = " 2027-01-01 ";
    f.clock.set_wall(local(2026, 12, 31, 23, 0));
    EXPECT_EQ(f.lines(Module::Countdown), Lines{"Countdown in 1h 0m"});
    // Seconds are not part of the accepted format, so the module shows nothing.
    f.config.countdown_date = "2027-01-01 00:00:00";
    EXPECT_EQ(f.lines(Module::Countdown), Lines{});
}

TEST(ModuleLines, CountdownPatterns) {
    ScopedTimeZone tz("UTC");
    // Single digits and outer blanks are accepted. The date must exist, so 29 February passes in
    // 2028 and fails in 2027; an hour of 24 or a minute of 60 fails, and so does anything after
    // the minutes.
    const std::pair<std::string, bool> cases[] = {
        {"2027-01-01", true}, {"2027-01-01 18:00", true}, {"  2027-01-01 18:00\t", true},
        {"2027-1-1 8:05", true}, {"2028-02-29", true},
        {"2027-02-29", false}, {"2027-13-01", false}, {"2027-01-01 24:00", false}, {"2027-01-01 18:60", false},
        {"2027-01-01 18:00:00", false}, {"2027-01-01T18:00", false}, {"2027-01-01 18:00 x", false},
        {"01/01/2027", false}, {"", false}, {"soon", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(parse_countdown_target(text).has_value(), ok) << text;
    EXPECT_EQ(parse_countdown_target("2027-01-01"), parse_countdown_target("2027-01-01 00:00"));
    // One day after the epoch in UTC, which fixes the result as Unix seconds.
    EXPECT_EQ(*parse_countdown_target("1970-01-02 00:00"), 86400);
}

TEST(ModuleLines, CountdownAcrossDaylightSaving) {
    ScopedTimeZone tz("Europe/Berlin");
    // On the March night clocks jump from 2:00 to 3:00, so 02:30 does not exist; on the October
    // night it happens twice. Neither names a single instant to count down to, so both are
    // refused, while 03:30 in October is accepted.
    EXPECT_FALSE(parse_countdown_target("2027-03-28 02:30").has_value());  // skipped
    EXPECT_FALSE(parse_countdown_target("2027-10-31 02:30").has_value());  // repeated
    EXPECT_TRUE(parse_countdown_target("2027-10-31 03:30").has_value());
    EXPECT_TRUE(parse_countdown_target("2027-07-01 12:00").has_value());
    const auto winter = parse_countdown_target("2027-01-01 12:00");
    ASSERT_TRUE(winter.has_value());
    EXPECT_EQ(*winter, 1798801200);  // 11:00 UTC
}

TEST(ModuleLines, PreviewLines) {
    Fixture f;
    f.config.lyrics_next = true;
    f.inputs.media = f.track("T", "A", 0s, 0s, true);
    f.inputs.lyric = CurrentLyricLine{"now", std::string("then"), 0};
    // One string comes back for each requested module, in the order asked, so results can be
    // matched by position. That is why the system module, which has no stats here, gets a
    // placeholder and is not left out, and why the two lyric lines are joined into one.
    const auto previews =
        module_preview_lines({Module::Lyrics, Module::System, Module::Song}, f.config, f.state, f.inputs, f.clock);
    EXPECT_EQ(previews, (Lines{"\u266A now  /  then", "Nothing to show right now", "\u25B6 T \u2014 A"}));
}
