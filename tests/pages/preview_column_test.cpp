// The preview column: the live chatbox bubble with its meters, and the quick actions with the quick
// message, AFK and the invisible bubble.
#include "pages/preview_column.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "shell/icons.h"
#include "shell/page_actions.h"
#include "shell/painters.h"
#include "support/gui/gui_harness.h"
#include "support/gui/page_scene.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// --- the pure helpers -------------------------------------------------------------------------------

TEST(PreviewHelpers, LineCountIgnoresAFinalLineFeed) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"a\n\n", 2}, {"\n", 1}, {"a\nb\nc\nd\ne\nf\ng\nh\ni", 9},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(text_line_count(text), lines) << '"' << text << '"';
}

TEST(PreviewHelpers, CharactersCountUtf16UnitsWithTheInvisibleTail) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"hello", 5},
        {"hello\x03\x1f", 7},                        // the invisible-bubble pair counts
        {"\xF0\x9F\x98\x80", 2},                     // one emoji above U+FFFF: a surrogate pair
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},             // two CJK characters
        {"\xF0\x9D\x90\x81\x03\x1f", 4},             // a Bold style letter and the pair
    };
    for (const auto& [text, units] : cases) EXPECT_EQ(preview_units(text), units) << text;
    EXPECT_EQ(shown_preview_text("hi\x03\x1f"), "hi");
    EXPECT_EQ(shown_preview_text("\x03\x1fhi"), "\x03\x1fhi");
}

TEST(PreviewHelpers, RingAndMeterTurnRedAtTheirEdges) {
    const std::pair<std::size_t, bool> ring[] = {{0, false}, {134, false}, {135, true}, {144, true}, {150, true}};
    for (const auto& [units, red] : ring) EXPECT_EQ(ring_is_red(units), red) << units;
    struct Case {
        std::size_t count, max;
        bool red;
    };
    const Case meters[] = {{133, 144, false}, {134, 144, true}, {8, 9, false}, {9, 9, true}, {150, 144, true}};
    for (const Case& c : meters) {
        EXPECT_EQ(meter_is_red(static_cast<float>(c.count) / static_cast<float>(c.max)), c.red) << c.count;
    }
}

TEST(PreviewHelpers, MeterFillIsAtLeastFourWideAndStopsAtTheEnd) {
    const std::tuple<float, float, float> cases[] = {
        {0.0f, 100, 0}, {0.004f, 100, 0}, {0.006f, 100, 4}, {0.5f, 100, 50}, {1.0f, 100, 100}, {1.4f, 100, 100},
        {-0.2f, 100, 0},
    };
    for (const auto& [f, width, fill] : cases) EXPECT_FLOAT_EQ(meter_fill_width(f, width), fill) << f;
}

TEST(PreviewHelpers, BubbleIsAtLeast90WideAndHugsItsText) {
    const std::tuple<float, float, bool, float, float> cases[] = {
        {0, 0, false, 90, 24}, {10, 18, true, 90, 42}, {56, 18, true, 90, 42}, {57, 18, true, 91, 42},
        {200, 54, true, 234, 78},
    };
    for (const auto& [widest, height, lines, w, h] : cases) {
        const BubbleSize b = bubble_size(widest, height, lines);
        EXPECT_EQ(b.width, w) << widest;
        EXPECT_EQ(b.height, h) << widest;
    }
}

TEST(PreviewHelpers, AfkSubtitleCountsMinutesThenHours) {
    const std::pair<std::optional<unsigned long long>, const char*> cases[] = {
        {std::nullopt, "Swaps your status for an AFK timer"},
        {0, "Away for 0m"},
        {59, "Away for 0m"},
        {3599, "Away for 59m"},
        {3600, "Away for 1h 0m"},
        {7260, "Away for 2h 1m"},
    };
    for (const auto& [away, text] : cases) EXPECT_EQ(afk_subtitle(away), text);
}

TEST(PreviewHelpers, BannerDrainsOverTheHoldTime) {
    const std::tuple<Duration, float, float> cases[] = {
        {0s, 10, 1.0f}, {5s, 10, 0.5f}, {10s, 10, 0.0f}, {12s, 10, -0.2f}, {2500ms, 10, 0.75f},
        {50ms, 0, 0.5f},  // the 0.1 s floor guards a zero hold
    };
    for (const auto& [elapsed, hold, r] : cases) EXPECT_NEAR(banner_remaining(elapsed, hold), r, 1e-5f);
}

TEST(PreviewHelpers, QuickMessageReportSaysWhatTheChatboxShows) {
    struct Case {
        QuickMessageRoom room;
        std::optional<std::string> warning;
        std::string room_text, banner;
    };
    const Case cases[] = {
        {{3, 144, false}, std::nullopt, "141 characters left", "Showing: "},
        {{143, 144, false}, std::nullopt, "1 character left", "Showing: "},
        {{137, 137, true}, std::nullopt, "0 characters left", "Showing: "},
        {{500, 144, false}, "Cut short: 500 characters, the chatbox shows 144", "356 characters too many", "Cut short: "},
        {{138, 137, true}, "Not shown: 138 characters, only 137 fit beside your header", "1 character too many",
         "Not shown: "},
        {{2, 0, true}, "Not shown: your header leaves no room for it", "2 characters too many", "Not shown: "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quick_message_warning(c.room), c.warning) << c.room.units;
        EXPECT_EQ(quick_room_text(c.room), c.room_text) << c.room.units;
        EXPECT_EQ(quick_banner_prefix(c.room), c.banner) << c.room.units;
    }
}

// --- the cards through the harness ---------------------------------------------------------------

// The bubble's fill while it is shown.
const ImU32 bubble_fill = to_imgui(at_alpha(rgb(36, 36, 42), 247));

// The column with its own records: a frame draws it, then carries its actions out as the window does.
class PreviewColumn : public ::testing::Test, public test::OwnHarness, public test::PageRecords {
protected:
    PreviewColumn() : OwnHarness(ImVec2(1340, 1400)) { page_since = 0.0; }
    void frame(double dt = 1.0 / 60) {
        gui.frame(
            [&] {
                const UiCtx ctx = this->ctx(gui.now());
                const PageView view = this->view(ctx);
                actions = PageActions{};
                ImGui::SetCursorScreenPos(ImVec2(980, 0));
                ImGui::BeginChild("column", ImVec2(360, 1300));
                preview_column(view, shared.config, buffers, actions);
                ImGui::EndChild();
                seen = actions;
                carry_out_page_actions(actions, PageEffects{.shared = shared, .osc = osc, .toasts = toasts,
                                                           .theme = theme, .gui_now = gui.now(), .now = clock.now(),
                                                           .page = page});
            },
            dt);
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) frame();
    }
    // Hover, press and release over three frames (ImGui takes a press only on a hovered item).
    void click(ImVec2 pos) {
        gui.move_mouse(pos);
        frame();
        gui.press(pos);
        frame();
        gui.release();
        frame();
    }
    // Clicks the first drawn text that ends with `text` (a button's label follows its icon).
    void click_text(const std::string& text) {
        for (const DrawnText& t : gui.texts()) {
            if (t.text.ends_with(text)) {
                click(t.pos + ImVec2(4, t.size / 2));
                return;
            }
        }
        FAIL() << "no text " << text;
    }
    // Clicks into the quick message edit, just below its label.
    void focus_edit() {
        const DrawnText* t = gui.find_text("Quick message");
        ASSERT_NE(t, nullptr);
        click(t->pos + ImVec2(40, 32));
    }
    // The middle of the switch at the right end of the toggle row with this title.
    ImVec2 switch_of(const std::string& title) const {
        const DrawnText* t = gui.find_text(title);
        EXPECT_NE(t, nullptr) << title;
        return ImVec2(980 + 360 - 18 - 21, t ? t->pos.y + 12 : 0);
    }
    void press_enter() {
        gui.key(ImGuiKey_Enter, true);
        frame();
        gui.key(ImGuiKey_Enter, false);
        frame();
    }
    std::vector<std::string> toast_texts() const {
        std::vector<std::string> out;
        for (const Toast& t : toasts) out.push_back(t.text);
        return out;
    }
    bool drew(const std::string& text) const { return gui.find_text(text) != nullptr; }

    WindowOsc osc;
    std::vector<Toast> toasts;
    PreviewBuffers buffers;
    PageActions actions, seen;
};

TEST_F(PreviewColumn, EnterPostsTheTrimmedTextAndClearsTheEdit) {
    shared.config.typing_indicator = true;
    frame();
    focus_edit();
    gui.type("   ");
    frame();
    EXPECT_EQ(seen.typing, std::optional(false));  // blanks are not typing
    gui.type("  hello  ");
    frame();
    EXPECT_EQ(seen.typing, std::optional(true));
    EXPECT_TRUE(shared.typing);
    press_enter();
    ASSERT_TRUE(shared.quick_message);
    EXPECT_EQ(*shared.quick_message, "hello");
    EXPECT_TRUE(shared.send_now);
    EXPECT_FALSE(shared.typing);
    EXPECT_EQ(buffers.quick_text, "");
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"Quick message sent"});
    EXPECT_EQ(toasts[0].colour, theme.accent_light);
    frame();
    EXPECT_TRUE(drew("Showing: hello"));
}

// ImGui keeps an edit active after the window lost the keyboard (the user Alt-Tabbed to VRChat with
// a draft): the typing flag must not stay on with it, and comes back with the focus.
TEST_F(PreviewColumn, TypingEndsWhenTheWindowLosesFocus) {
    frame();
    focus_edit();
    gui.type("half a thought");
    frame();
    ASSERT_TRUE(shared.typing);

    ImGui::GetIO().AddFocusEvent(false);
    window_focused = false;
    run(0.5);
    EXPECT_FALSE(shared.typing);
    EXPECT_EQ(buffers.quick_text, "half a thought");  // the draft stays, unsent
    EXPECT_FALSE(shared.quick_message);

    ImGui::GetIO().AddFocusEvent(true);
    window_focused = true;
    frame();
    EXPECT_TRUE(shared.typing);
}

// A quick message that the chatbox will not show whole is still posted (the chatbox keeps its rule),
// but the window says so instead of "Quick message sent": amber, with its length against the room.
TEST_F(PreviewColumn, TooLongQuickMessageIsReportedNotSent) {
    struct Case {
        const char* title;
        std::string toast, banner, counter_before, counter_after;
    };
    const Case cases[] = {
        {"Header", "Not shown: 500 characters, only 137 fit beside your header", "Not shown: ", "137 characters left",
         "363 characters too many"},
        {"", "Cut short: 500 characters, the chatbox shows 144", "Cut short: ", "144 characters left",
         "356 characters too many"},
    };
    for (const Case& c : cases) {
        shared = Shared{};
        toasts.clear();
        shared.config.show_header = true;
        shared.config.title = c.title;
        frame();
        const DrawnText* before = gui.find_text(c.counter_before);
        ASSERT_NE(before, nullptr) << c.counter_before;
        EXPECT_EQ(before->colour, to_imgui(theme.text_faint));
        focus_edit();
        gui.type(std::string(500, 'x'));
        frame();
        const DrawnText* after = gui.find_text(c.counter_after);
        ASSERT_NE(after, nullptr) << c.counter_after;
        EXPECT_EQ(after->colour, to_imgui(theme.amber));
        press_enter();
        ASSERT_TRUE(shared.quick_message);
        EXPECT_EQ(shared.quick_message->size(), 500u);
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].text, c.toast);
        EXPECT_EQ(toasts[0].colour, theme.amber);
        EXPECT_EQ(toasts[0].icon, icon::warning);
        frame();
        bool banner = false;
        for (const DrawnText& t : gui.texts()) banner = banner || t.text.starts_with(c.banner + "xxx");
        EXPECT_TRUE(banner) << c.banner;
    }
}

// A chip whose text does not fit beside a long header is reported the same way.
TEST_F(PreviewColumn, ChipBesideALongHeaderIsReportedNotShown) {
    shared.config.show_header = true;
    shared.config.title = std::string(142, 'h');
    frame();
    click_text("one sec");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "Not shown: 7 characters, only 1 fit beside your header");
    EXPECT_EQ(toasts[0].colour, theme.amber);
    shared.config.title = "Header";
    click_text("hi!");
    EXPECT_EQ(toasts.back().text, "Showing \"hi!\"");
    EXPECT_EQ(toasts.back().colour, theme.accent_light);
}

TEST_F(PreviewColumn, BlankTextWithSendOrEnterDoesNothing) {
    frame();
    click_text("Send");
    focus_edit();
    gui.type(" \xE3\x80\x80 ");  // blanks, an ideographic space among them
    frame();
    press_enter();
    click_text("Send");
    EXPECT_FALSE(shared.quick_message);
    EXPECT_FALSE(shared.send_now);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(buffers.quick_text, " \xE3\x80\x80 ");
}

TEST_F(PreviewColumn, SendButtonPostsAndChipsLeaveTheEditAlone) {
    frame();
    focus_edit();
    gui.type("draft");
    frame();
    click_text("gtg, bye o/");
    ASSERT_TRUE(shared.quick_message);
    EXPECT_EQ(*shared.quick_message, "gtg, bye o/");
    EXPECT_EQ(buffers.quick_text, "draft");
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"Showing \"gtg, bye o/\""});
    click_text("Send");
    EXPECT_EQ(*shared.quick_message, "draft");
    EXPECT_EQ(buffers.quick_text, "");
}

TEST_F(PreviewColumn, HoldTimeIsClampedInTheFirstFrame) {
    const std::pair<float, const char*> cases[] = {{1.0f, "3"}, {500.0f, "120"}, {10.0f, "10"}};
    for (const auto& [file_value, shown] : cases) {
        shared.config.quick_hold_secs = file_value;
        frame();
        EXPECT_EQ(shared.config.quick_hold_secs, std::stof(shown)) << file_value;
    }
}

TEST_F(PreviewColumn, BannerDrainsAndItsCloseGlyphClearsTheMessage) {
    shared.config.quick_hold_secs = 10;
    post_quick_message(shared, "back soon", clock.now());
    shared.send_now = false;
    frame();
    const DrawnText* text = gui.find_text("Showing: back soon");
    ASSERT_NE(text, nullptr);
    // The fill's own width: its solid part stops half the anti-aliasing fringe inside either end.
    const ImU32 fill = to_imgui(theme.accent_light);
    const float full = gui.bounds_of_colour(fill).GetWidth() + 2 * test::fill_inset;
    clock.advance(5s);
    frame();
    EXPECT_NEAR(gui.bounds_of_colour(fill).GetWidth() + 2 * test::fill_inset, full / 2, test::edge_tolerance);
    // The close glyph: 24 left of the banner's right edge, level with the middle of the banner.
    const ImVec2 close(980 + 360 - 18 - 24, text->pos.y - 8 + 23);
    click(close);
    frame();
    EXPECT_FALSE(shared.quick_message);
    EXPECT_TRUE(shared.send_now);
    EXPECT_FALSE(drew("Showing: back soon"));
    // A message past its hold shows no banner but stays until the next post.
    post_quick_message(shared, "later", clock.now());
    clock.advance(11s);
    frame();
    EXPECT_FALSE(drew("Showing: later"));
    EXPECT_TRUE(shared.quick_message);
}

TEST_F(PreviewColumn, AfkSwitchCountsTheTimeAway) {
    frame();
    EXPECT_TRUE(drew("Swaps your status for an AFK timer"));
    const ImVec2 toggle = switch_of("AFK");
    click(toggle);
    frame();
    ASSERT_TRUE(shared.compose_state.afk_since);
    EXPECT_TRUE(drew("Away for 0m"));
    clock.advance(1h);
    frame();
    EXPECT_TRUE(drew("Away for 1h 0m"));
    click(toggle);
    EXPECT_FALSE(shared.compose_state.afk_since);
    EXPECT_EQ(toast_texts(), (std::vector<std::string>{"AFK on", "Welcome back"}));
}

TEST_F(PreviewColumn, InvisibleSwitchHidesTheBubble) {
    composed = "hi\x03\x1f";
    frame();
    EXPECT_FALSE(drew("No bubble"));
    const ImVec2 toggle = switch_of("Invisible chatbox");
    click(toggle);
    EXPECT_TRUE(shared.config.invisible_bg);
    run(0.4);
    EXPECT_TRUE(drew("No bubble"));
    EXPECT_EQ(gui.count_vertices(bubble_fill), 0);  // the fill has faded out
    click(toggle);
    EXPECT_FALSE(shared.config.invisible_bg);
    EXPECT_EQ(toast_texts(), (std::vector<std::string>{"Chatbox bubble hidden", "Chatbox bubble back"}));
}

TEST_F(PreviewColumn, MetersAndBubbleFollowTheText) {
    frame();
    const DrawnText* nothing = gui.find_text("Nothing to show");
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->colour, to_imgui(rgb(140, 140, 150)));
    EXPECT_TRUE(drew("0/144"));
    EXPECT_TRUE(drew("0/9"));

    composed = "1\n2\n3\n4\n5\n6\n7\n8\n9\n";
    frame();
    EXPECT_TRUE(drew("9/9"));
    EXPECT_TRUE(drew("18/144"));
    for (const char* line : {"1", "5", "9"}) EXPECT_TRUE(drew(line)) << line;

    // A long line wraps inside the scene, each row centred.
    composed = "the quick brown fox jumps over the lazy dog and keeps on running far away";
    frame();
    int rows = 0;
    for (const DrawnText& t : gui.texts()) {
        if (t.size == 15 && t.colour == to_imgui(white)) {
            ++rows;
            EXPECT_LE(t.pos.x + text_size(t.font, 15, t.text).x, 980 + 360 - 18 - 30 + 1) << t.text;
        }
    }
    EXPECT_GE(rows, 2);
}

// A status written right to left reads right to left in the bubble, and a long one wraps from its
// beginning: the top row holds its first words, drawn with the first word at the row's right end.
TEST_F(PreviewColumn, RightToLeftStatusReadsRightToLeftAndWrapsFromItsStart) {
    const std::string first = "\u05E9\u05DC\u05D5\u05DD";  // shalom
    const std::string first_drawn = "\u05DD\u05D5\u05DC\u05E9";
    std::string status = first;
    for (int i = 0; i < 12; ++i) status += " \u05E2\u05D5\u05DC\u05DD \u05D8\u05D5\u05D1";
    composed = status;
    frame();
    std::vector<const DrawnText*> rows;
    for (const DrawnText& t : gui.texts()) {
        if (t.size == 15 && t.colour == to_imgui(white)) rows.push_back(&t);
    }
    ASSERT_GE(rows.size(), 2u);
    EXPECT_TRUE(rows[0]->text.starts_with(first + " ")) << rows[0]->text;
    EXPECT_TRUE(rows[0]->shown.ends_with(" " + first_drawn)) << rows[0]->shown;
    for (const DrawnText* row : rows) {
        EXPECT_LE(test::GuiHarness::box_of(*row).Max.x, 980 + 360 - 18 - 30 + 1) << row->text;
    }
}

TEST_F(PreviewColumn, RingTurnsRedFrom135Characters) {
    const ImU32 red = to_imgui(theme.red);
    composed = std::string(133, 'a');
    run(0.6);
    EXPECT_EQ(gui.count_vertices(red), 0);
    composed = std::string(135, 'a');
    run(0.6);
    EXPECT_GT(gui.count_vertices(red), 0);
    EXPECT_TRUE(drew("135"));
    EXPECT_TRUE(drew("135/144"));
}

TEST_F(PreviewColumn, TypingDotsOnlyWithTheIndicatorOn) {
    const ImU32 pill = to_imgui(rgb(52, 52, 62));
    composed = "hi";
    shared.config.typing_indicator = false;
    frame();
    focus_edit();
    gui.type("x");
    run(0.3);
    EXPECT_TRUE(shared.typing);
    EXPECT_EQ(gui.count_vertices(pill), 0);
    shared.config.typing_indicator = true;
    run(0.3);
    EXPECT_GT(gui.count_vertices(pill), 0);
    // Emptying the edit takes the dots away again.
    gui.key(ImGuiKey_Backspace, true);
    frame();
    gui.key(ImGuiKey_Backspace, false);
    run(0.3);
    EXPECT_FALSE(shared.typing);
    EXPECT_EQ(gui.count_vertices(pill), 0);
}

TEST_F(PreviewColumn, BubblePopsAfterAChange) {
    composed = "hello";
    frame();
    const ImRect rest = gui.bounds_of_colour(bubble_fill);
    preview_changed_at = gui.now();
    for (double t = 0; t < 0.3; t += 1.0 / 60) frame();
    const ImRect popped = gui.bounds_of_colour(bubble_fill);
    EXPECT_GT(popped.GetWidth(), rest.GetWidth() * 1.03f);
    run(0.4);
    EXPECT_NEAR(gui.bounds_of_colour(bubble_fill).GetWidth(), rest.GetWidth(), test::edge_tolerance);
}

}  // namespace
}  // namespace orvane
