// The frame around the pages: status texts, the shortcut against the sidebar, the send control, the
// banner and the preview column.
#include "shell/layout.h"
#include "pages/preview_column.h"

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/type_scale.h"
#include "support/gui/app_fixture.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

// The theme passed in is also where the expected colours are read from, so the tests fix which
// role a state uses and not the value of the colour.
const Theme theme = make_theme(accent_color(Accent::Blue));

TEST(OscStatusText, ByListeningState) {
    Shared shared;
    shared.config.ip = " 10.0.0.2\t";
    shared.config.port = 9123;
    struct Case {
        ListenState state;
        std::string title, detail;
        Rgba colour;
    };
    const Case cases[] = {
        {ListenState::NotListening, "VRChat not listening", "Turn on OSC in VRChat", theme.amber},
        {ListenState::Listening, "VRChat connected", "OSC on port 9123", theme.green},
        {ListenState::CannotCheck, "Can't check connection", "10.0.0.2:9123", theme.text_faint},
    };
    for (const Case& c : cases) {
        shared.listening = c.state;
        const OscStatus s = osc_status_text(theme, shared);
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.detail, c.detail);
        EXPECT_EQ(s.colour, c.colour);
    }
}

TEST(StatusChip, TextColourAndIndicatorBySendingAndListening) {
    // An hour past the clock's epoch leaves room to subtract the longest since_send below, 10 s,
    // without going before it.
    const Instant now = Instant{} + 1h;
    struct Case {
        bool sending;
        ListenState state;
        float interval;
        std::optional<Duration> since_send;
        std::string text;
        Rgba colour;
        bool live;
        float progress;
    };
    // With a 2.0 s interval and 500 ms since the last send, 1.5 s are left and progress is 0.5 /
    // 2.0 = 0.25. After 10 s of a short interval both ends clamp, to 0.0s and 1.0. The case with
    // interval 1.0 and no send yet expects 1.5s, so a setting that low is raised to 1.5 before the
    // countdown. CannotCheck still counts as live while sending; NotListening blocks it and holds
    // progress at 0.
    const Case cases[] = {
        {true, ListenState::Listening, 2.0f, std::nullopt, "Live \u00B7 next update 2.0s", theme.green, true, 0.0f},
        {true, ListenState::CannotCheck, 2.0f, 500ms, "Live \u00B7 next update 1.5s", theme.green, true, 0.25f},
        {true, ListenState::Listening, 1.0f, 10s, "Live \u00B7 next update 0.0s", theme.green, true, 1.0f},
        {true, ListenState::Listening, 1.0f, std::nullopt, "Live \u00B7 next update 1.5s", theme.green, true, 0.0f},
        {true, ListenState::NotListening, 2.0f, 1s, "Blocked \u00B7 OSC is off in VRChat", theme.amber, false, 0.0f},
        {false, ListenState::NotListening, 2.0f, 1s, "VRChat isn't listening", theme.amber, false, 0.0f},
        {false, ListenState::Listening, 2.0f, std::nullopt, "Ready \u00B7 not sending", theme.text_dim, false, 0.0f},
        {false, ListenState::CannotCheck, 2.0f, std::nullopt, "Not sending", theme.text_dim, false, 0.0f},
    };
    for (const Case& c : cases) {
        Shared shared;
        shared.sending = c.sending;
        shared.listening = c.state;
        shared.config.interval_secs = c.interval;
        if (c.since_send) shared.last_sent_ok = now - *c.since_send;
        const StatusChip chip = status_chip_state(theme, shared, now);
        EXPECT_EQ(chip.text, c.text);
        EXPECT_EQ(chip.colour, c.colour) << c.text;
        EXPECT_EQ(chip.live, c.live) << c.text;
        EXPECT_FLOAT_EQ(chip.progress, c.progress) << c.text;
    }
}

TEST(PreviewText, ShownWithoutTheInvisibleBubbleSuffix) {
    // Only the exact pair \x03\x1f at the very end is cut. A lone \x03 or the pair in the opposite
    // order is the user's own text and stays, and a text made of nothing but the suffix becomes
    // empty.
    const std::pair<std::string, std::string> cases[] = {
        {"Hello\x03\x1f", "Hello"}, {"Hello", "Hello"}, {"Hello\x03", "Hello\x03"}, {"\x1f\x03", "\x1f\x03"},
        {"\x03\x1f", ""},           {"", ""},
    };
    for (const auto& [composed, shown] : cases) EXPECT_EQ(shown_preview_text(composed), shown);
}

class Layout : public AppFixture {
protected:
    // The centre of the navigation row of `page`.
    ImVec2 nav_row(const char* title) {
        const DrawnText* t = text(title, 14);
        EXPECT_NE(t, nullptr) << title;
        // The offset moves from the text's corner to a point inside the row. EXPECT_NE does not
        // stop the test, so a missing title gives the origin here instead of following a null
        // pointer.
        return t ? t->pos + ImVec2(10, 6) : ImVec2(0, 0);
    }
    // Queues the modifier ahead of the digit, on release as well as on press. Nothing is acted on
    // until the caller runs a frame, which lets a test put other input into the same frame.
    void ctrl_digit(ImGuiKey key, bool down) {
        gui.key(ImGuiMod_Ctrl, down);
        gui.key(key, down);
    }
};

TEST_F(Layout, CtrlDigitMovesThePageAtTheEndOfTheFrame) {
    start();
    run(0.5);
    gui.key(ImGuiKey_3, true);  // without Ctrl: nothing
    frame();
    gui.key(ImGuiKey_3, false);
    frame();
    EXPECT_EQ(app->page(), Page::Home);

    ctrl_digit(ImGuiKey_3, true);
    frame();
    EXPECT_EQ(app->page(), Page::Modules);
    // The page's start time is the time of the frame that handled the shortcut, not of the frame
    // after it.
    EXPECT_EQ(app->page_since(), gui.now());
    ctrl_digit(ImGuiKey_3, false);
    frame();

    // Two digits in one frame: the higher one wins.
    gui.key(ImGuiMod_Ctrl, true);
    gui.key(ImGuiKey_2, true);
    gui.key(ImGuiKey_5, true);
    frame();
    EXPECT_EQ(app->page(), Page::Avatars);
}

// A chord counts when Ctrl was down at the moment the digit went down, however the events are
// split over frames and whichever key is let go first. With trickling off, a key pressed and
// released before one frame is already up when that frame starts, so looking at the held keys
// would miss it.
TEST_F(Layout, AQuickChordSwitchesWhicheverFramesItsEventsFallIn) {
    // The events as the GLFW backend queues them: Ctrl as the modifier and the left key, then a digit.
    struct Event {
        ImGuiKey key;
        bool down;
    };
    const Event ctrl_down[] = {{ImGuiMod_Ctrl, true}, {ImGuiKey_LeftCtrl, true}};
    const Event ctrl_up[] = {{ImGuiMod_Ctrl, false}, {ImGuiKey_LeftCtrl, false}};
    const Event three_down[] = {{ImGuiKey_3, true}};
    const Event three_up[] = {{ImGuiKey_3, false}};
    using Batch = std::vector<std::span<const Event>>;  // what arrives before one frame
    struct Case {
        const char* name;
        std::vector<Batch> frames;
        Page page;
    };
    const Case cases[] = {
        {"one frame, the digit let go first", {{ctrl_down, three_down, three_up, ctrl_up}}, Page::Modules},
        {"one frame, Ctrl let go first", {{ctrl_down, three_down, ctrl_up, three_up}}, Page::Modules},
        {"Ctrl alone, then the rest with Ctrl let go first", {{ctrl_down}, {three_down, ctrl_up, three_up}},
         Page::Modules},
        {"Ctrl alone, then the rest", {{ctrl_down}, {three_down, three_up, ctrl_up}}, Page::Modules},
        {"both down, then both up", {{ctrl_down, three_down}, {ctrl_up, three_up}}, Page::Modules},
        {"the digit before Ctrl", {{three_down, ctrl_down, three_up, ctrl_up}}, Page::Home},
        {"Ctrl let go before the digit", {{ctrl_down, ctrl_up, three_down, three_up}}, Page::Home},
    };
    start();
    // With trickling on, ImGui spreads the quick changes of a key over several frames; with it
    // off, it applies the whole queue in one. The shortcut must give the same page under both.
    for (const bool trickle : {true, false}) {
        ImGui::GetIO().ConfigInputTrickleEventQueue = trickle;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (trickle ? ", events trickled" : ", events at once"));
            // Goes back to Home before each case, so that a page left by the case before cannot
            // pass for this one's result.
            ctrl_digit(ImGuiKey_1, true);
            frame();
            ctrl_digit(ImGuiKey_1, false);
            frame();
            ASSERT_EQ(app->page(), Page::Home);
            for (const Batch& batch : c.frames) {
                // The groups of one batch are queued back to back; the single frame after the loop
                // is the first to see them.
                for (std::span<const Event> events : batch) {
                    for (const Event& e : events) gui.key(e.key, e.down);
                }
                frame();
            }
            for (int i = 0; i < 4; ++i) frame();  // whatever ImGui left queued
            EXPECT_EQ(app->page(), c.page) << page_info(app->page()).title;
            // A Ctrl left down would turn the next case's plain digit into a shortcut.
            EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
        }
    }
}

// The window of this frame whose name holds `part` (a child window's name starts with its parent's).
ImGuiWindow* window_named(std::string_view part) {
    for (ImGuiWindow* w : GImGui->Windows) {
        // ImGui keeps windows in its list after they are no longer submitted, so Active filters
        // out those of pages shown earlier. The first match is returned, so `part` has to be
        // specific enough to pick one window.
        if (w->Active && std::string_view(w->Name).find(part) != std::string_view::npos) return w;
    }
    // Records the failure but returns, so callers must check for null before they read the window.
    ADD_FAILURE() << "no window " << part;
    return nullptr;
}

class NarrowWindow : public Layout {
protected:
    // Turns the wheel over the window named `part` until it scrolls no further along `axis`; gives the
    // window, scrolled to that end.
    ImGuiWindow* scroll_to_end(std::string_view part, ImGuiAxis axis) {
        ImGuiWindow* w = window_named(part);
        // The limit of 200 turns ends the loop for a window that never reaches its end; the
        // caller's comparison of Scroll with ScrollMax then fails. A null window ends it at once.
        for (int i = 0; w && i < 200 && w->Scroll[axis] < w->ScrollMax[axis]; ++i) {
            // Negative wheel steps scroll right and down. The pointer goes to the middle of the
            // window because ImGui sends the wheel to the window under the mouse.
            gui.wheel(w->InnerRect.GetCenter(), axis == ImGuiAxis_X ? ImVec2(-1, 0) : ImVec2(0, -1));
            frame();
            // Looked up again after each frame, since the window may not have been submitted in
            // the new one.
            w = window_named(part);
        }
        return w;
    }
    // Serves both as the size to set and as the bounds to check against. It changes nothing by
    // itself: a test has to pass display.Max to gui.resize.
    const ImRect display{0, 0, 900, 560};
};

TEST_F(NarrowWindow, TheHeaderKeepsItsRoomAndEveryColumnScrollsIntoView) {
    gui.resize(display.Max);
    start();
    {
        // The guard lives for this block alone, so the lock is released before the frames below
        // run.
        auto shared = app->shared()->lock();
        shared->sending = true;  // the widest status chip
        shared->listening = ListenState::NotListening;
    }
    const std::string chip_text = "Blocked \u00B7 OSC is off in VRChat";
    for (Page page : all_pages) {
        const PageInfo& info = page_info(page);
        SCOPED_TRACE(info.title);
        // Relies on the pages being numbered from 0 in the order of their digits: Home is 0 and
        // gets key 1, Modules is 2 and gets key 3.
        const auto digit = static_cast<ImGuiKey>(ImGuiKey_1 + static_cast<int>(page));
        ctrl_digit(digit, true);
        frame();
        ctrl_digit(digit, false);
        run(0.8);
        ASSERT_EQ(app->page(), page);

        // The chip (its text 31 px in from its left edge, 15 px from its right) clear of the title and
        // inside the window.
        const ImRect title = test::GuiHarness::box_of(gui.drawn(std::string(info.title), type::page_title));
        const ImRect chip_words = test::GuiHarness::box_of(gui.drawn(chip_text));
        const ImRect chip(chip_words.Min.x - 31, chip_words.Min.y, chip_words.Max.x + 15, chip_words.Max.y);
        EXPECT_LT(title.Max.x, chip.Min.x);
        EXPECT_LE(chip.Max.x, display.Max.x);

        // The page's own scroll area ends on screen once scrolled to its end.
        const ImGuiWindow* body = scroll_to_end("/main" + std::string(info.title), ImGuiAxis_Y);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->Scroll.y, body->ScrollMax.y);
        // Being scrolled to the end is not enough: if the area itself reached past the display,
        // its last rows would still be hidden.
        EXPECT_TRUE(display.Contains(body->Rect()));
        EXPECT_EQ(body->ScrollMax.x, 0.0f);  // nothing wider than the column, cut off at its edge
    }

    // The preview column comes into view sideways, then scrolls to its end.
    const ImGuiWindow* columns = scroll_to_end("/##columns", ImGuiAxis_X);
    ASSERT_NE(columns, nullptr);
    EXPECT_GT(columns->ScrollMax.x, 0.0f);
    EXPECT_EQ(columns->ScrollMax.y, 0.0f);  // up and down, the columns scroll by themselves
    // The columns must be scrolled sideways first. Until then the preview lies partly or wholly
    // past the right edge, where the wheel and the bounds check below could miss it.
    const ImGuiWindow* preview = scroll_to_end("/##preview", ImGuiAxis_Y);
    ASSERT_NE(preview, nullptr);
    EXPECT_GT(preview->ScrollMax.y, 0.0f);
    EXPECT_EQ(preview->Scroll.y, preview->ScrollMax.y);
    EXPECT_TRUE(display.Contains(preview->Rect()));
    EXPECT_TRUE(display.Contains(gui.box_of(gui.drawn("Quick actions"))));

    // So does the navigation column with the send card at its foot.
    const ImGuiWindow* sidebar = scroll_to_end("/##sidebar", ImGuiAxis_Y);
    ASSERT_NE(sidebar, nullptr);
    // This also holds for a sidebar that fits, where both values are 0; the preview above is
    // required to overflow.
    EXPECT_EQ(sidebar->Scroll.y, sidebar->ScrollMax.y);
    EXPECT_TRUE(display.Contains(sidebar->Rect()));
    EXPECT_TRUE(display.Contains(gui.box_of(gui.drawn("Turn on OSC in VRChat"))));
}

TEST_F(Layout, ASidebarClickWinsOverTheShortcutOfTheSameFrame) {
    start();
    run(0.5);
    const ImVec2 row = nav_row("Avatar size");
    // A click takes three frames here: one to hover, one to press and one to release. The row acts
    // on the release, so the chord is queued together with that event to make both fall in one
    // frame.
    gui.move_mouse(row);
    frame();
    gui.press(row);
    frame();
    gui.release();
    ctrl_digit(ImGuiKey_3, true);
    frame();
    EXPECT_EQ(app->page(), Page::AvatarSize);

    // Clicking the current page's row changes nothing.
    ctrl_digit(ImGuiKey_3, false);
    run(0.5);
    const double since = app->page_since();
    click(nav_row("Avatar size"));
    EXPECT_EQ(app->page(), Page::AvatarSize);
    // An unchanged start time shows that the click did not count as a new visit to the page.
    EXPECT_EQ(app->page_since(), since);
}

TEST_F(Layout, TheSendButtonFlipsSendingAndTheStatusFollows) {
    start();
    // The temporary guard is dropped at the end of the statement, so no lock is held while the
    // frames run.
    app->shared()->lock()->listening = ListenState::Listening;
    run(0.5);
    EXPECT_TRUE(drew("Ready \u00B7 not sending"));
    EXPECT_TRUE(drew("VRChat connected"));
    EXPECT_TRUE(drew("Not sending"));
    const DrawnText* start_text = text("Start sending");
    ASSERT_NE(start_text, nullptr);
    click(start_text->pos + ImVec2(5, 5));
    EXPECT_TRUE(app->shared()->lock()->sending);

    app->shared()->lock()->status_text = "Sent \u00B7 12:00:00";
    frame();
    EXPECT_TRUE(drew("Stop sending"));
    EXPECT_TRUE(drew("Sent \u00B7 12:00:00"));
    // No send has been recorded, so the countdown shows the whole interval, as in the first case
    // of the StatusChip test.
    EXPECT_TRUE(drew("Live \u00B7 next update 2.0s"));
    // Searched for afresh because the button's label changed with the state.
    const DrawnText* stop_text = text("Stop sending");
    ASSERT_NE(stop_text, nullptr);
    click(stop_text->pos + ImVec2(5, 5));
    EXPECT_FALSE(app->shared()->lock()->sending);
}

TEST_F(Layout, HomeShowsTheBannerOnlyWhileNothingListens) {
    start();
    app->shared()->lock()->listening = ListenState::NotListening;
    app->shared()->lock()->config.port = 9555;
    run(0.5);
    EXPECT_TRUE(drew("VRChat isn't receiving your messages"));
    EXPECT_TRUE(drew("Nothing is listening on port 9555. VRChat is closed or OSC is off."));
    EXPECT_TRUE(drew("VRChat isn't listening"));

    app->shared()->lock()->sending = true;
    frame();
    EXPECT_TRUE(drew("Blocked \u00B7 OSC is off in VRChat"));

    app->shared()->lock()->listening = ListenState::Listening;
    frame();
    // One frame is enough for the banner to go once something listens.
    EXPECT_FALSE(drew("VRChat isn't receiving your messages"));
}

TEST_F(Layout, PreviewColumnCountsTheSuffixButDoesNotShowIt) {
    start();
    {
        auto shared = app->shared()->lock();
        // Without this the clock would add to the composed text, and neither the exact text nor
        // the count could be fixed.
        shared->config.show_time = false;
        shared->config.messages = {"Hi"};
        shared->config.invisible_bg = true;
    }
    frame();
    EXPECT_EQ(app->preview_text(), "Hi\x03\x1f");
    EXPECT_TRUE(drew("Live preview"));
    EXPECT_TRUE(drew("Hi"));
    // The count is of the text as sent: two letters and the two suffix characters make 4, although
    // just "Hi" is drawn.
    EXPECT_TRUE(drew("4/144"));
    EXPECT_TRUE(drew("Quick actions"));
}

}  // namespace
}  // namespace orvane
