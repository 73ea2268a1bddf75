// The frame update with the real start-up behind it: saving, notices, avatars, cookie, preview,
// repaint pace and the eye height, frame by frame without a GPU.
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "engine/osc.h"
#include "engine/settings_file.h"
#include "platform/udp_socket.h"
#include "shell/icons.h"
#include "support/gui/app_fixture.h"
#include "support/osc_peer.h"
#include "support/test_images.h"
#include "support/threads.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

class AppFrame : public AppFixture {
protected:
    // Frames until `done` holds, while workers (the media watcher publishes within its 0.7 s cycle,
    // the cover thread) catch up in real time; false after 10 s.
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
            frame();
        }
        return done();
    }
};

TEST_F(AppFrame, SavesOnlyInTheFrameThatChangedASetting) {
    start();
    run(0.2);
    EXPECT_FALSE(saved());  // the loaded settings count as saved

    app->shared()->lock()->config.title = "Now saved";
    frame();
    ASSERT_TRUE(saved());
    EXPECT_EQ(load_config(CookieProtection{}, settings_file()).title, "Now saved");

    std::filesystem::remove(settings_file());
    run(0.1);
    EXPECT_FALSE(saved());  // nothing changed since: nothing written
}

// What start-up could not do (the settings folder that cannot be locked) is told in the first frame.
TEST_F(AppFrame, TheStartUpNoticeIsToastedOnceInTheFirstFrame) {
    const std::string notice =
        "Can't lock the settings folder (Not a directory): starting the program again would run a second copy";
    start("", [&](CreationContext& cc) { cc.startup_notice = notice; });
    frame();
    ASSERT_EQ(app->toasts().size(), 1u);
    EXPECT_EQ(app->toasts()[0].text, notice);
    EXPECT_EQ(app->toasts()[0].icon, icon::warning);
    EXPECT_EQ(app->toasts()[0].colour, app->theme().amber);
    run(1.0);
    EXPECT_TRUE(drew(notice));
    EXPECT_EQ(app->toasts().size(), 1u);  // once
}

TEST_F(AppFrame, ToastsFollowSendingOnAndOff) {
    start();
    run(0.1);
    EXPECT_TRUE(app->toasts().empty());

    app->shared()->lock()->sending = true;
    frame();
    ASSERT_EQ(app->toasts().size(), 1u);
    EXPECT_EQ(app->toasts()[0].text, "Sending to VRChat");
    EXPECT_EQ(app->toasts()[0].icon, icon::broadcast);
    EXPECT_EQ(app->toasts()[0].colour, app->theme().green);
    EXPECT_EQ(app->toasts()[0].created, gui.now());
    frame();
    EXPECT_EQ(app->toasts().size(), 1u);  // once per change

    app->shared()->lock()->sending = false;
    frame();
    ASSERT_EQ(app->toasts().size(), 2u);
    EXPECT_EQ(app->toasts()[1].text, "Stopped sending");
    EXPECT_EQ(app->toasts()[1].icon, icon::stop_circle);
    EXPECT_EQ(app->toasts()[1].colour, app->theme().text_dim);
}

TEST_F(AppFrame, OwnAvatarsJoinTheFrontOnceAndTheListKeeps120) {
    start();
    {
        auto shared = app->shared()->lock();
        for (int i = 0; i < 130; ++i) shared->config.avatars.push_back({"avtr_saved" + std::to_string(i), "S"});
    }
    app->workers().catalog->lock()->own_avatars = {{"avtr_mine_new", "Newest"}, {"avtr_mine_old", "Older"},
                                                   {"avtr_blank", " "}};
    frame();
    std::vector<SavedAvatar> avatars = app->shared()->lock()->config.avatars;
    ASSERT_EQ(avatars.size(), 120u);
    EXPECT_EQ(avatars[0].id, "avtr_mine_new");
    EXPECT_EQ(avatars[1].id, "avtr_mine_old");
    EXPECT_EQ(avatars[2].id, "avtr_saved0");
    EXPECT_EQ(load_config(CookieProtection{}, settings_file()).avatars, avatars);

    // Removing one of them sticks: it is neither put back nor saved again.
    remove_saved_avatar(app->shared()->lock()->config.avatars, "avtr_mine_new");
    frame();
    std::filesystem::remove(settings_file());
    run(0.1);
    EXPECT_EQ(app->shared()->lock()->config.avatars.front().id, "avtr_mine_old");
    EXPECT_FALSE(saved());
}

TEST_F(AppFrame, WornAvatarGoesToTheCatalog) {
    start();
    app->window_osc().avatar_osc()->lock()->avatar_id = "avtr_worn";
    frame();
    EXPECT_EQ(app->workers().catalog->lock()->current_avatar_id, "avtr_worn");
}

TEST_F(AppFrame, SignedOutSessionClearsTheSavedCookie) {
    start();
    app->shared()->lock()->config.vrc_cookie = "auth=left-over";
    frame();
    EXPECT_EQ(app->shared()->lock()->config.vrc_cookie, "");
}

TEST_F(AppFrame, PreviewTextAndWhenItChanged) {
    start();
    {
        auto shared = app->shared()->lock();
        shared->config.show_time = false;
        shared->config.messages = {"First words"};
    }
    frame();
    EXPECT_EQ(app->preview_text(), "First words");
    EXPECT_EQ(app->preview_changed_at(), -10.0);  // the first text after an empty preview

    run(0.1);
    app->shared()->lock()->config.messages = {"Second words"};
    frame();
    EXPECT_EQ(app->preview_text(), "Second words");
    EXPECT_EQ(app->preview_changed_at(), gui.now());

    // A quick message takes part while it is younger than quick_hold_secs.
    {
        auto shared = app->shared()->lock();
        shared->quick_message = "brb";
        shared->quick_message_at = test::parked_clock().now();
        shared->config.quick_hold_secs = 5;
    }
    frame();
    EXPECT_NE(app->preview_text().find("brb"), std::string::npos) << app->preview_text();
    test::advance_clock(5s);
    frame();
    EXPECT_EQ(app->preview_text().find("brb"), std::string::npos) << app->preview_text();
}

TEST_F(AppFrame, RepaintsQuicklyOnlyWithFocusOrMusic) {
    start();
    run(1.0);  // every entrance animation has ended
    EXPECT_DOUBLE_EQ(app->repaint_after(), 0.25);

    focused = true;
    frame();
    EXPECT_DOUBLE_EQ(app->repaint_after(), 0.016);
    focused = false;
    frame();
    EXPECT_DOUBLE_EQ(app->repaint_after(), 0.25);

    // The test's player plays a song; the media watcher publishes it within its 0.7 s cycle.
    {
        std::lock_guard lock(desktop.media->mutex);
        desktop.media->player = "org.mpris.MediaPlayer2.test";
        PlayerReading song;
        song.title = "Song of the test";
        song.artist = "Someone";
        song.playing = true;
        desktop.media->reading = song;
    }
    frames_until([&] { return app->preview_text().find("Song of the test") != std::string::npos; });
    ASSERT_NE(app->preview_text().find("Song of the test"), std::string::npos) << app->preview_text();
    // At most 16 ms: the now-playing card's entrance and the preview's pop may ask for the next frame
    // at once.
    EXPECT_LE(app->repaint_after(), 0.016);
}

// The Lyrics page shows cached lyrics with "Send lyrics to chatbox" off, and its new-line entrance
// runs from lyric_line_since: that time follows the sung line either way, while the chatbox (and the
// preview composed like it) still gets no lyric line.
TEST_F(AppFrame, SungLineMovesItsTimeAlsoWhileLyricsStayOutOfTheChatbox) {
    start();
    app->shared()->lock()->config.show_lyrics = false;
    auto play_at = [&](Duration position) {
        std::lock_guard lock(desktop.media->mutex);
        desktop.media->player = "org.mpris.MediaPlayer2.test";
        PlayerReading song;
        song.title = "Sung";
        song.artist = "Singer";
        song.position = position;  // paused, so the clock does not move it
        desktop.media->reading = song;
    };
    *app->workers().lyrics->lock() =
        LyricsState{make_track_key("Sung", "Singer"),
                    LyricsStatus::synced({{"first words", 0ms}, {"second words", 2000ms}}), false};
    play_at(500ms);
    ASSERT_TRUE(frames_until([&] { return app->lyric_line_since() > 0; }));
    const double first_line = app->lyric_line_since();

    play_at(2500ms);
    ASSERT_TRUE(frames_until([&] { return app->lyric_line_since() != first_line; }));
    EXPECT_EQ(app->lyric_line_since(), gui.now());
    EXPECT_EQ(app->preview_text().find("words"), std::string::npos) << app->preview_text();
}

TEST_F(AppFrame, TheCoverIsMadeOnItsOwnThreadAndReachesTheWindow) {
    start();
    app->shared()->lock()->config.accent_from_art = true;
    run(1.0);
    EXPECT_TRUE(test::thread_named("album-art"));
    const Rgba preset = app->theme().accent_color;
    // A red cover: the accent taken from it is (237, 31, 31).
    {
        std::lock_guard lock(desktop.media->mutex);
        desktop.media->player = "org.mpris.MediaPlayer2.test";
        PlayerReading song;
        song.title = "Red album";
        song.artist = "Someone";
        song.art_url = "file:///music/cover.png";
        song.playing = true;
        desktop.media->reading = song;
        desktop.media->art = [](const std::string&) -> Result<std::vector<std::uint8_t>> {
            return test::png_bytes(test::solid_image(64, 64, 255, 0, 0));
        };
    }
    const Rgba red_accent = rgb(237, 31, 31);
    ASSERT_NE(preset, red_accent);
    frames_until([&] { return app->theme().accent_color == red_accent; });
    EXPECT_EQ(app->theme().accent_color, red_accent);
}

TEST_F(AppFrame, InputImGuiLeftQueuedIsTakenInTheNextFrame) {
    start();
    run(1.0);
    ImGui::GetIO().ConfigInputTrickleEventQueue = true;  // as in the window
    // A key pressed and let go before one frame: the frame takes the press and leaves the release.
    gui.key(ImGuiKey_A, true);
    gui.key(ImGuiKey_A, false);
    frame();
    EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_A));
    EXPECT_DOUBLE_EQ(app->repaint_after(), 0.0);
    frame();
    EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_A));
    EXPECT_DOUBLE_EQ(app->repaint_after(), 0.25);
}

TEST_F(AppFrame, WithoutAKeyASignInLastsUntilExitButIsNeverWritten) {
    desktop.keys->lookup_fails = true;  // no Secret Service
    test::write_file(settings_file(), R"({"vrc_cookie": "auth=from-before"})");
    start("", [](CreationContext& cc) {
        cc.links.vrc_api = [](const ApiRequest& request) {
            if (request.path != "/auth/user") return ApiOutcome::status_error(404);
            return ApiOutcome::success(nlohmann::json{{"displayName", "Kiwi"}});
        };
    });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (app->workers().session->auth_status().kind == AuthStatus::Kind::Checking &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(app->workers().session->auth_status(), AuthStatus::signed_in("Kiwi"));

    app->shared()->lock()->config.title = "Changed";
    frame();
    ASSERT_TRUE(saved());
    EXPECT_NE(test::read_file(settings_file()).find(R"("vrc_cookie": "",)"), std::string::npos)
        << test::read_file(settings_file());
    run(0.1);
    EXPECT_EQ(app->shared()->lock()->config.vrc_cookie, "auth=from-before");
    EXPECT_EQ(app->workers().session->auth_status(), AuthStatus::signed_in("Kiwi"));
}

class EyeHeight : public AppFrame {
protected:
    void SetUp() override {
        start();
        auto bound = UdpSocket::bind("127.0.0.1:0");
        ASSERT_TRUE(bound);
        peer = std::make_unique<UdpSocket>(std::move(*bound));
        auto shared = app->shared()->lock();
        shared->config.ip = " 127.0.0.1 ";
        shared->config.port = peer->local_port();
    }
    void request(float height) {
        app->shared()->lock()->config.avatar_height = height;
        app->window_osc().queue_eye_height();
    }
    std::vector<float> received() {
        std::vector<float> out;
        for (const OscMessage& m : test::drain_messages(*peer)) {
            EXPECT_EQ(m.address, "/avatar/eyeheight");
            if (auto v = osc_number(m.value)) out.push_back(*v);
        }
        return out;
    }
    std::unique_ptr<UdpSocket> peer;
};

TEST_F(EyeHeight, ClampedAndSentAtMostEvery100ms) {
    request(250.0f);
    frame();
    EXPECT_EQ(received(), std::vector<float>{100.0f});
    EXPECT_FALSE(app->window_osc().eye_height_pending());

    // A second change 40 ms later waits for the 100 ms and then goes with the value of that frame.
    test::advance_clock(40ms);
    request(0.0f);
    frame();
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(app->window_osc().eye_height_pending());
    test::advance_clock(59ms);
    frame();
    EXPECT_TRUE(received().empty());
    app->shared()->lock()->config.avatar_height = -3.0f;
    test::advance_clock(1ms);
    frame();
    EXPECT_EQ(received(), std::vector<float>{0.01f});
    frame();
    EXPECT_TRUE(received().empty());  // nothing pending: nothing sent
}

TEST_F(EyeHeight, WithoutASocketTheRequestIsDropped) {
    app->window_osc().drop_socket();
    request(1.2f);
    frame();
    EXPECT_FALSE(app->window_osc().eye_height_pending());
    EXPECT_TRUE(app->window_osc().eye_height_sent_at().has_value());
    EXPECT_TRUE(received().empty());
}

}  // namespace
}  // namespace orvane
