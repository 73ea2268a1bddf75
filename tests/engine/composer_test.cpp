/*
 * Checks how compose_chatbox turns configuration, state and live inputs into the text of one
 * chatbox post, and how that text is held to nine lines and 144 UTF-16 units. Most cases start
 * from a Fixture with the usual modules switched off, turn on what they need and compare the
 * composed string. fit_chatbox_lines and quick_message_room are also called directly, the second
 * side by side with the composer so that its prediction and the real output cannot drift apart.
 * Time comes from a ManualClock read in UTC, which makes clock and duration lines exact.
 */
#include <gtest/gtest.h>

#include "engine/composer.h"
#include "engine/text_fx.h"
#include "base/text.h"
#include "support/tz.h"

using namespace orvane;
using namespace std::chrono_literals;

namespace {

struct Fixture {
    // Declared first, so UTC is in force before the other members are built and until they are
    // gone.
    orvane::test::ScopedTimeZone tz{"UTC"};
    ManualClock clock;
    Config config;
    ComposeState state;
    ComposeInputs inputs;

    Fixture() {
        state.session_start = clock.now();
        clock.set_wall(std::chrono::system_clock::from_time_t(1767625620));  // 2026-01-05 15:07 UTC
        // Only the modules a case turns on.
        config.show_status = config.show_music = config.show_progress = config.show_lyrics = config.show_time = false;
    }
    // Composes from the members as they are at the call, so a case can change one and compose
    // again to see the effect.
    std::string compose() { return compose_chatbox(config, state, inputs, clock); }
};

// The separator goes in front of a line once out holds text, so nothing trails. An empty first
// line would therefore vanish without its newline.
std::string lines_of(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

}  // namespace

TEST(Composer, DefaultsWithNothingPlaying) {
    Fixture f;
    // Undoes the fixture's switches. The expected text shows that status and clock are on in a
    // default Config.
    f.config = Config{};
    EXPECT_EQ(f.compose(), "Hey there!\n3:07 PM");
}

TEST(Composer, DefaultOrderWithEverythingOn) {
    Fixture f;
    f.config = Config{};
    f.config.show_header = true;
    f.config.title = "Title";
    f.config.show_platform = true;
    MediaSnapshot m;
    m.title = "Song";
    m.artist = "Band";
    m.duration = 100s;
    m.playing = true;
    // The position runs on from updated_at; as the clock stands still it stays 0:00, and 100 s
    // prints as 1:40.
    m.updated_at = f.clock.now();
    f.inputs.media = m;
    f.inputs.lyric = CurrentLyricLine{"la la", std::nullopt, 0};
    SysStats s;
    s.platform = VrMode::Desktop;
    f.inputs.stats = s;
    EXPECT_EQ(f.compose(), lines_of({"Title", "Hey there!", "\u25B6 Song \u2014 Band", "●───────── 0:00/1:40",
                                     "\u266A la la", "3:07 PM", "Playing on desktop"}));
    // The user's order decides; a swap moves the lines.
    std::swap(f.config.order[0], f.config.order[5]);
    // Entry 5 of the default order is the time, so it now leads. Eight bytes cover the seven of
    // 3:07 PM and the newline after it.
    EXPECT_EQ(f.compose().substr(0, 8), "3:07 PM\n");
}

TEST(Composer, NineLinesAtMost) {
    Fixture f;
    f.config.show_header = true;
    f.config.title = "h";
    f.config.show_status = true;
    f.config.messages = {"s"};
    f.config.show_lyrics = true;
    f.config.lyrics_next = true;
    // The order may name a module more than once and each entry gives its line again, which is how
    // two one-line modules can reach ten.
    f.config.order.clear();
    // Five Header+Status pairs would be ten lines: the tenth never goes out.
    for (int i = 0; i < 5; ++i) {
        f.config.order.push_back(Module::Header);
        f.config.order.push_back(Module::Status);
    }
    const std::string text = f.compose();
    // Eight newlines separate nine lines. The last h is the fifth header, whose status line was
    // cut.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
    EXPECT_EQ(text, lines_of({"h", "s", "h", "s", "h", "s", "h", "s", "h"}));
}

TEST(Composer, FittingTable) {
    const std::string a60(60, 'a'), b60(60, 'b'), c60(60, 'c');
    // The emoji takes two UTF-16 units. After 142 letters it would fill 143 and 144 and leave no
    // room for the ellipsis, so it goes whole and the result is 143 units long.
    const std::string emoji_line = std::string(142, 'x') + "😀 and more";  // the emoji would hold unit 143
    struct Case {
        std::vector<std::string> lines;
        // Asks for the two-character suffix \x03\x1F, which counts towards the 144 and leaves 142
        // for the text.
        bool invisible;
        std::string expected;
    };
    // A lone line that is too long is cut and gets an ellipsis: 200 letters become 143 + 1 = 144
    // units, or 141 + 1 + 2 = 144 with the suffix. Exactly 144, or 142 with the suffix, stays
    // whole. With several lines, whole ones are dropped from the end first. Empty output gets no
    // suffix.
    const Case cases[] = {
        {{a60, b60, c60}, false, a60 + "\n" + b60},  // 182 units: the third line goes, 121 stay
        {{std::string(200, 'z')}, false, std::string(143, 'z') + "…"},
        {{std::string(200, 'z')}, true, std::string(141, 'z') + "…\x03\x1F"},
        {{emoji_line}, false, std::string(142, 'x') + "…"},
        {{std::string(144, 'k')}, false, std::string(144, 'k')},
        {{std::string(142, 'k')}, true, std::string(142, 'k') + "\x03\x1F"},
        {{std::string(143, 'k')}, true, std::string(141, 'k') + "…\x03\x1F"},
        {{"h", std::string(150, 'q')}, false, "h"},  // whole lines go before anything is cut
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, false, "1\n2\n3\n4\n5\n6\n7\n8\n9"},
        {{}, true, ""},
        {{""}, true, ""},
    };
    for (const auto& c : cases) {
        const std::string text = fit_chatbox_lines(c.lines, c.invisible);
        EXPECT_EQ(text, c.expected);
        // Units, not bytes: the ellipsis is three bytes in UTF-8 but one UTF-16 unit.
        EXPECT_LE(utf16_units(text), 144u);
    }
}

TEST(Composer, QuickMessage) {
    Fixture f;
    f.config.show_status = true;
    f.config.show_time = true;
    f.config.text_fx = TextFx::Bold;
    f.inputs.quick = "brb 5";
    // Status and time are on, yet only the message appears. Letters and digits are styled while
    // the space stays plain.
    EXPECT_EQ(f.compose(), "\U0001D41B\U0001D42B\U0001D41B \U0001D7D3");
    // With AFK on, the quick message still replaces everything but the header.
    f.state.afk_since = f.clock.now();
    f.config.text_fx = TextFx::Normal;
    f.config.show_header = true;
    // A title of spaces gives no header line, so the message stands alone.
    f.config.title = "  ";
    EXPECT_EQ(f.compose(), "brb 5");
    f.config.title = "Header";
    EXPECT_EQ(f.compose(), "Header\nbrb 5");
    // Together over the limit: the quick message, last, is dropped.
    f.inputs.quick = std::string(140, 'q');
    // Header, newline and message take 6 + 1 + 140 = 147 units, and whole lines are dropped before
    // any is cut.
    EXPECT_EQ(f.compose(), "Header");
}

// The room a quick message has, and whether the composer would send it whole: the window reports
// a post by this, so it has to agree with what compose_chatbox does with the held message.
TEST(Composer, QuickMessageRoomAgreesWithWhatIsSent) {
    struct Case {
        const char* what;
        bool header;
        std::string title;
        bool invisible;
        TextFx fx;
        std::string message;
        // units is the message's size after trimming and styling. room is what remains for it once
        // the header, its newline and the invisible suffix are taken off.
        std::size_t units, room;
        bool beside_header;
    };
    // Header and its newline take 7 units, which leaves 137, or 135 with the suffix. Bold letters
    // count two each, so 72 of them fill 144 and the bold title ab leaves 144 - 4 - 1 = 139. A
    // header of 150 units leaves 0; a plain unsigned subtraction would wrap around to a huge room.
    const Case cases[] = {
        {"alone, short", false, "", false, TextFx::Normal, "brb", 3, 144, false},
        {"alone, exactly the limit", false, "", false, TextFx::Normal, std::string(144, 'x'), 144, 144, false},
        {"alone, one over: cut", false, "", false, TextFx::Normal, std::string(145, 'x'), 145, 144, false},
        {"alone, 500 characters", false, "", false, TextFx::Normal, std::string(500, 'x'), 500, 144, false},
        {"invisible bubble keeps two", false, "", true, TextFx::Normal, std::string(143, 'x'), 143, 142, false},
        {"blank title: no header", true, "   ", false, TextFx::Normal, std::string(144, 'x'), 144, 144, false},
        {"header leaves 144 - 7", true, "Header", false, TextFx::Normal, std::string(137, 'x'), 137, 137, true},
        {"one over beside the header", true, "Header", false, TextFx::Normal, std::string(138, 'x'), 138, 137, true},
        {"header and invisible", true, "Header", true, TextFx::Normal, std::string(136, 'x'), 136, 135, true},
        {"trimmed as posted", true, "Header", false, TextFx::Normal, "  " + std::string(137, 'x') + "  ", 137, 137,
         true},
        {"styled letters count as sent", false, "", false, TextFx::Bold, std::string(72, 'a'), 144, 144, false},
        {"styled letters, one over", false, "", false, TextFx::Bold, std::string(73, 'a'), 146, 144, false},
        {"a styled title takes more room", true, "ab", false, TextFx::Bold, "hi", 4, 139, true},
        {"header longer than the chatbox", true, std::string(150, 'h'), false, TextFx::Normal, "hi", 2, 0, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.config.show_header = c.header;
        f.config.title = c.title;
        f.config.invisible_bg = c.invisible;
        f.config.text_fx = c.fx;
        const QuickMessageRoom r = quick_message_room(f.config, f.state, c.message, f.clock);
        EXPECT_EQ(r.units, c.units) << c.what;
        EXPECT_EQ(r.room, c.room) << c.what;
        EXPECT_EQ(r.beside_header, c.beside_header) << c.what;
        // Fitting means the message goes out whole as the chatbox's last line.
        f.inputs.quick = trim(c.message);
        std::string sent = f.compose();
        // The suffix follows the message, so it has to come off before the ending is compared.
        if (sent.ends_with("\x03\x1f")) sent.resize(sent.size() - 2);
        const std::string styled = apply_text_fx(*f.inputs.quick, c.fx);
        // Ending with the message is not enough: it must also begin a line, or the tail of a
        // longer one would count. The sizes are compared first so that the index cannot fall below
        // zero when the message is all of sent.
        const bool whole = sent.ends_with(styled) &&
                           (sent.size() == styled.size() || sent[sent.size() - styled.size() - 1] == '\n');
        EXPECT_EQ(r.fits(), whole) << c.what << ": " << sent;
    }
}

TEST(Composer, AfkStandsAtTheStatusPlace) {
    Fixture f;
    f.config.show_status = false;
    f.config.show_time = true;
    // Status is switched off but keeps its place in the order, and that place is where the AFK
    // line appears.
    f.config.order = {Module::Time, Module::Status, Module::Header};
    f.state.afk_since = f.clock.now();
    // Moves wall time and elapsed time together: 15:07:00 becomes 15:08:01, and the 61 s of
    // absence round down to 1m.
    f.clock.advance(61s);
    EXPECT_EQ(f.compose(), "3:08 PM\nAFK \u00B7 1m");
}

TEST(Composer, LineBreaksInsideAModuleNeverAddLines) {
    Fixture f;
    f.config.show_status = true;
    // The pair \r\n counts as one break and becomes a single space, as a lone \r or \n does.
    f.config.messages = {"one\ntwo\r\nthree\rfour"};
    f.config.show_music = true;
    MediaSnapshot m;
    // Kept as they are, these ten lines alone would go over the nine-line limit.
    m.title = "A\nB\nC\nD\nE\nF\nG\nH\nI\nJ";
    m.playing = true;
    f.inputs.media = m;
    const std::string text = f.compose();
    EXPECT_EQ(text, "one two three four\n\u25B6 A B C D E F G H I J");
    f.inputs.quick = "x\ny";
    EXPECT_EQ(f.compose(), "x y");
    // U+2028 and U+2029 are Unicode's line and paragraph separators, so they are replaced as well.
    EXPECT_EQ(single_line("a\u2028b\u2029c"), "a b c");
}

TEST(Composer, EmptyWithInvisibleBackground) {
    Fixture f;
    f.config.invisible_bg = true;
    f.config.show_music = true;  // nothing plays
    // With no line to show, the suffix is left out too and the result is truly empty.
    EXPECT_EQ(f.compose(), "");
}
