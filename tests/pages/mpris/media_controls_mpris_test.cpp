// Runs under dbus-run-session: the media buttons of the Home and Lyrics cards drive a real mpv (with
// the mpv-mpris plugin) through the media watcher, and playerctl reads back what the player did.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "pages/lyrics_page.h"
#include "pages/now_playing_card.h"
#include "pages/playback_view.h"
#include "shell/page_actions.h"
#include "sources/media_watcher.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/gui/gui_harness.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::eventually;
using test::GuiHarness;
using test::PlaybackFixture;
using test::TempDir;

// playerctl's "status", or a metadata field ("title").
std::string playerctl(const std::string& what) {
    // The exit code is not checked. Callers compare the text and poll it through eventually(), and
    // the trailing newline is trimmed below so that the comparison can be exact.
    std::vector<std::string> argv = {"playerctl", "--player=mpv", "status"};
    if (what != "status") argv = {"playerctl", "--player=mpv", "metadata", what};
    std::string out;
    test::run_command(argv, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

class MediaControls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::getenv("DBUS_SESSION_BUS_ADDRESS")) << "run under dbus-run-session";
        // With --keep-open=yes mpv stays alive at the end of the last file instead of quitting,
        // and --ao=null lets it play without a sound device.
        std::vector<std::string> argv = {"mpv",       "--no-config",     "--no-video",    "--ao=null",
                                         "--idle=no", "--keep-open=yes", "--no-terminal", "--pause=no",
                                         "--script=/usr/lib/mpv-mpris/mpris.so"};
        // Makes three tagged 60-second tones, queued in this order, so Next goes from "Song One"
        // to "Song Two". The length keeps a track from running out early and changing the title
        // without a button.
        for (const char* name : {"One", "Two", "Three"}) {
            const std::string file = (dir.path() / (std::string(name) + ".flac")).string();
            ASSERT_EQ(test::run_command({"sox", "-n", "-r", "8000", "-c", "1", "--comment",
                                         std::string("TITLE=Song ") + name, "--comment", "ARTIST=Test Artist",
                                         file, "synth", "60", "sine", "440"}),
                      0);
            argv.push_back(file);
        }
        mpv = std::make_unique<ChildProcess>(argv);
        auto spawned = spawn_media_watcher();
        ASSERT_TRUE(spawned) << spawned.error();
        // The handle must be in place before commands is built from it on the next line.
        watcher.emplace(std::move(*spawned));
        commands.emplace(watcher->commands);
        // Waits until the watcher reports the first track, so each test starts from a known song.
        // If it never comes, mpv's own output is printed.
        ASSERT_TRUE(shows("Song One")) << mpv->output();
    }

    // The card sees the watcher's latest snapshot.
    bool shows(const std::string& title) {
        // Each poll also stores the snapshot in fx, so after success the next card is drawn with
        // the song that was waited for. There may be no media yet, hence the null check.
        return eventually([&] {
            fx.playback.media = watcher->state->snapshot().snapshot;
            return fx.playback.media && fx.playback.media->title == title;
        });
    }

    // Draws `card` until it is clicked at `at` and carries the actions out as the frame update does.
    void click(ImVec2 at, const std::function<void(const PageView&, PageActions&)>& card) {
        PageActions actions;
        fx.playback.media = watcher->state->snapshot().snapshot;
        const auto body = [&] { fx.draw([&](const PageView& view) { card(view, actions); }); };
        // One frame is drawn before the click, so the card is already laid out when the mouse
        // arrives.
        gui.frame(body);
        gui.click(at, body);
        // A point that misses the buttons fails here at once, instead of as a timeout while
        // waiting for the player.
        ASSERT_TRUE(actions.media_command);
        WindowOsc osc;
        std::vector<Toast> toasts;
        Page page = Page::Home;
        // The media command goes out through commands to the watcher; the other effects land in
        // locals that are dropped afterwards.
        carry_out_page_actions(actions, PageEffects{.shared = fx.shared, .osc = osc, .toasts = toasts,
                                                    .theme = fx.theme, .page = page, .media_commands = &commands});
    }

    // Members are destroyed from the bottom up, so the watcher goes before mpv, and mpv before the
    // directory holding the files it plays.
    TempDir dir;
    std::unique_ptr<ChildProcess> mpv;
    std::optional<MediaWatcherHandle> watcher;
    std::optional<Sender<MediaCommand>> commands;
    GuiHarness gui;
    PlaybackFixture fx;
};

// The harness window's content starts at its padding; both cards are drawn first in it.
ImVec2 card_origin() { return ImGui::GetStyle().WindowPadding; }

TEST_F(MediaControls, HomeCardButtonsDriveThePlayer) {
    const auto home = [](const PageView& view, PageActions& actions) { now_playing_card(view, true, actions); };
    const ImVec2 o = card_origin();
    // k counts from the play/pause button: -1 is previous and 1 is next, 46 px apart. From the
    // card's left edge they lie at 262, 308 and 354.
    const auto button = [&](int k) { return ImVec2(o.x + 244 + 64 + 46.0f * static_cast<float>(k), o.y + 200); };

    click(button(1), home);
    EXPECT_TRUE(eventually([] { return playerctl("title") == "Song Two"; })) << playerctl("title");
    // Waits for the watcher as well as the player, so the pause click is made on a card that
    // already shows the new song.
    ASSERT_TRUE(shows("Song Two"));

    click(button(0), home);
    EXPECT_TRUE(eventually([] { return playerctl("status") == "Paused"; })) << playerctl("status");
    // The same button pauses and resumes, so a second click must bring the player back to
    // "Playing".
    click(button(0), home);
    EXPECT_TRUE(eventually([] { return playerctl("status") == "Playing"; })) << playerctl("status");

    click(button(-1), home);
    EXPECT_TRUE(eventually([] { return playerctl("title") == "Song One"; })) << playerctl("title");
}

TEST_F(MediaControls, LyricsCardButtonsDriveThePlayer) {
    const auto lyrics = [](const PageView& view, PageActions& actions) { lyrics_page_card(view, true, 0, actions); };
    const ImVec2 o = card_origin();
    const float cx = ImGui::GetIO().DisplaySize.x / 2;  // the card spans the window between its paddings
    // The buttons sit 32 px above the bottom of a 520 px card, which is 488 px below its top. They
    // have the same 46 px spacing as on the Home card, here around the middle of the window.
    const float y = o.y + 520 - 32;

    click(ImVec2(cx + 46, y), lyrics);
    EXPECT_TRUE(eventually([] { return playerctl("title") == "Song Two"; })) << playerctl("title");
    ASSERT_TRUE(shows("Song Two"));
    click(ImVec2(cx, y), lyrics);
    EXPECT_TRUE(eventually([] { return playerctl("status") == "Paused"; })) << playerctl("status");
    // Previous is pressed while the player is paused, and it must still change the track.
    click(ImVec2(cx - 46, y), lyrics);
    EXPECT_TRUE(eventually([] { return playerctl("title") == "Song One"; })) << playerctl("title");
}

}  // namespace
}  // namespace orvane
