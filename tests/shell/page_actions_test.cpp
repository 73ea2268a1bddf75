// Carrying out what the pages asked for: wearing and removing avatars, opening a page, the eye
// height, the quick message and AFK.
#include "shell/page_actions.h"

#include "shell/icons.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/osc.h"
#include "engine/settings_file.h"
#include "shell/card_frames.h"
#include "support/gui/app_fixture.h"
#include "support/osc_peer.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

const Theme theme = make_theme(accent_color(Accent::Blue));

// Effects on the test's own records; `page` and the GUI time are the test's.
Page page = Page::Home;
// The references lead to the test's own objects, so a test reads the outcome from its Shared, its
// toasts and page after the call, and those objects have to outlive the returned value. Without
// now, the time is the clock's zero point.
PageEffects effects(Shared& shared, WindowOsc& osc, std::vector<Toast>& toasts, double gui_now,
                    Instant now = Instant{}) {
    return PageEffects{.shared = shared, .osc = osc, .toasts = toasts, .theme = theme, .gui_now = gui_now,
                       .now = now, .page = page};
}

TEST(AvatarActions, WearSendsTheAvatarAndSaysHowItWent) {
    // Port 0 lets the system pick a free port, which each case reads back through local_port().
    // All cases share this peer, so each one drains it, or a left-over message would count against
    // the next.
    auto peer = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(peer);
    struct Case {
        std::string id, name, ip;
        ListenState listening;
        bool socket;
        std::string toast;
        Rgba colour;
        char32_t icon;
        bool sent;
    };
    const std::string here = "127.0.0.1";
    // The toast uses the name unless it is blank, and U+3000, a wide space, counts as blank.
    // Otherwise it shows avtr_ and the start of the id: avtr_12345678-abcd is cut to
    // avtr_12345678, and xyz gains the prefix. CannotCheck is reported like Listening, while
    // NotListening gives an amber toast although the message still goes out.
    const Case cases[] = {
        {"avtr_1", "Fox", here, ListenState::Listening, true, "Now wearing Fox", theme.green, icon::check_circle, true},
        {"avtr_12345678-abcd", " \u3000", here, ListenState::CannotCheck, true, "Now wearing avtr_12345678",
         theme.green, icon::check_circle, true},
        {"xyz", "", here, ListenState::Listening, true, "Now wearing avtr_xyz", theme.green, icon::check_circle, true},
        {"avtr_2", "Cat", here, ListenState::NotListening, true, "Sent, but VRChat isn't listening. Turn on OSC.",
         theme.amber, icon::warning, true},
        {"avtr_3", "Owl", "no-such-host.invalid", ListenState::Listening, true, "Could not open a network socket",
         theme.red, icon::warning, false},
        {"avtr_4", "Bat", here, ListenState::Listening, false, "Could not open a network socket", theme.red, icon::warning,
         false},
    };
    for (const Case& c : cases) {
        Shared shared;
        shared.config.ip = c.ip;
        shared.config.port = peer->local_port();
        shared.listening = c.listening;
        // A null socket plays the part of one that could not be opened. The Owl case has a socket
        // but a host under .invalid, a name reserved so that it does not resolve, and it must end
        // in the same red toast with nothing sent.
        WindowOsc osc(c.socket ? std::make_unique<UdpSocket>(std::move(*UdpSocket::bind("0.0.0.0:0"))) : nullptr,
                      nullptr);
        std::vector<Toast> toasts;
        PageActions actions;
        actions.wear = WearRequest{c.id, c.name};
        carry_out_page_actions(actions, effects(shared, osc, toasts, 12.5));
        ASSERT_EQ(toasts.size(), 1u) << c.toast;
        EXPECT_EQ(toasts[0].text, c.toast);
        EXPECT_EQ(toasts[0].colour, c.colour) << c.toast;
        EXPECT_EQ(toasts[0].icon, c.icon);
        EXPECT_EQ(toasts[0].created, 12.5);
        const auto got = test::drain_messages(*peer);
        if (c.sent) {
            ASSERT_EQ(got.size(), 1u) << c.toast;
            // The raw id is sent, not the label: the third case sends xyz although its toast says
            // avtr_xyz.
            EXPECT_EQ(got[0], (OscMessage{"/avatar/change", std::string(c.id)}));
        } else {
            EXPECT_TRUE(got.empty()) << c.toast;
        }
    }
}

TEST(AvatarActions, RemoveDropsTheAvatarFromTheSettings) {
    Shared shared;
    // Two entries share an id, which shows that removal goes by id and does not stop at the first
    // match.
    shared.config.avatars = {{"avtr_a", "A"}, {"avtr_b", "B"}, {"avtr_a", "A2"}};
    WindowOsc osc;
    std::vector<Toast> toasts;
    PageActions actions;
    actions.remove_avatar = "avtr_a";
    carry_out_page_actions(actions, effects(shared, osc, toasts, 0));
    EXPECT_EQ(shared.config.avatars, (std::vector<SavedAvatar>{{"avtr_b", "B"}}));
    EXPECT_TRUE(toasts.empty());
}

TEST(AvatarActions, OpenHandsTheAddressToTheBrowser) {
    test::TempDir dir;
    const auto script = dir / "bin" / "xdg-open";
    // This fake xdg-open writes its first argument to a .part file and then renames it. The final
    // name therefore appears with the whole text already in it, and waiting for the file to exist
    // is enough.
    test::write_file(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"$ORVANE_FAKE_OPEN_OUT.part\"\n"
                             "mv \"$ORVANE_FAKE_OPEN_OUT.part\" \"$ORVANE_FAKE_OPEN_OUT\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The fake's directory comes first, so it is found before a real xdg-open, while the rest of
    // PATH still supplies mv.
    const std::string path = (dir / "bin").string() + ":" + std::getenv("PATH");
    test::ScopedEnv path_env("PATH", path.c_str());
    const std::string out_file = (dir / "opened").string();
    test::ScopedEnv out_env("ORVANE_FAKE_OPEN_OUT", out_file.c_str());

    Shared shared;
    WindowOsc osc;
    std::vector<Toast> toasts;
    PageActions actions;
    actions.open_url = "https://vrchat.com/home/user/usr_1?a=1&b=2";
    carry_out_page_actions(actions, effects(shared, osc, toasts, 0));
    // The script runs in a process of its own, so the test polls for it, 500 times 10 ms or about
    // 5 seconds at most.
    for (int i = 0; i < 500 && !std::filesystem::exists(out_file); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(test::read_file(out_file), "https://vrchat.com/home/user/usr_1?a=1&b=2");
}

TEST(PageActions, EyeHeightQueuedWhenLiveOrAskedFor) {
    struct Case {
        bool changed, live, send, pending;
    };
    // The height is pending when it was asked for, or when it changed while live is on: send ||
    // (changed && live). The second case has a change with live off and the third has live on
    // without a change, and neither queues anything.
    for (const Case c : {Case{true, true, false, true}, Case{true, false, false, false}, Case{false, true, false, false},
                         Case{false, false, true, true}}) {
        Shared shared;
        shared.config.avatar_live = c.live;
        WindowOsc osc;
        std::vector<Toast> toasts;
        PageActions actions;
        actions.eye_height_changed = c.changed;
        actions.send_eye_height = c.send;
        carry_out_page_actions(actions, effects(shared, osc, toasts, 0));
        EXPECT_EQ(osc.eye_height_pending(), c.pending) << c.changed << c.live << c.send;
    }
}

TEST(PageActions, QuickMessageAfkAndTyping) {
    // A time away from the default Instant{} shows that the stored times come from now and are not
    // just unset values.
    const Instant now = Instant{} + std::chrono::hours(5);
    Shared shared;
    shared.typing = true;
    WindowOsc osc;
    std::vector<Toast> toasts;
    PageActions post;
    post.post_quick_message = "  brb \u3000";
    post.set_afk = true;
    carry_out_page_actions(post, effects(shared, osc, toasts, 0, now));
    EXPECT_EQ(shared.quick_message, "brb");
    EXPECT_EQ(shared.quick_message_at, now);
    EXPECT_TRUE(shared.send_now);
    EXPECT_FALSE(shared.typing);
    EXPECT_EQ(shared.compose_state.afk_since, now);

    // The first call left send_now true, so it is reset to show that clearing also asks for a
    // send.
    shared.send_now = false;
    PageActions clear;
    clear.clear_quick_message = true;
    clear.set_afk = false;
    carry_out_page_actions(clear, effects(shared, osc, toasts, 0, now));
    EXPECT_EQ(shared.quick_message, std::nullopt);
    EXPECT_TRUE(shared.send_now);
    EXPECT_EQ(shared.compose_state.afk_since, std::nullopt);
}

TEST(PageActions, GoToChangesThePageAndToastsArePushedInOrder) {
    Shared shared;
    WindowOsc osc;
    std::vector<Toast> toasts;
    PageActions actions;
    actions.go_to = Page::Messages;
    actions.toasts = {{icon::check_circle, "one", theme.green}, {icon::warning, "two", theme.amber}};
    page = Page::Home;
    carry_out_page_actions(actions, effects(shared, osc, toasts, 3.0));
    EXPECT_EQ(page, Page::Messages);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0].text, "one");
    EXPECT_EQ(toasts[1].text, "two");
    EXPECT_EQ(toasts[1].created, 3.0);
}

}  // namespace
}  // namespace orvane
