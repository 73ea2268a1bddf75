#include "shell/app.h"
#include "shell/startup.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

#include "shell/fonts.h"
#include "shell/motion.h"
#include "support/config_print.h"
#include "support/gui/app_fixture.h"
#include "support/gui/gui_harness.h"
#include "pages/router.h"

namespace orvane {
namespace {

TEST(StartPage, WholeExactKeywordsOnly) {
    struct Case {
        const char* value;  // null: unset
        Page page;
    };
    const Case cases[] = {
        {nullptr, Page::Home},          {"", Page::Home},
        {"home", Page::Home},           {"lyrics", Page::Lyrics},
        {"modules", Page::Modules},     {"messages", Page::Messages},
        {"avatars", Page::Avatars},     {"avatar", Page::AvatarSize},
        {"settings", Page::Settings},   {"Lyrics", Page::Home},
        {" lyrics", Page::Home},        {"lyrics ", Page::Home},
        {"settings\xff", Page::Home},   {"\xc3(", Page::Home},
    };
    for (const Case& c : cases) {
        test::ScopedEnv env("ORVANE_PAGE", c.value);
        EXPECT_EQ(start_page_from_env(), c.page) << (c.value ? c.value : "(unset)");
    }
}

TEST(StartUp, ClearColourIsGrey12PremultipliedAtAlpha180) {
    const float c = 8.0f / 255.0f;  // round(12 * 180 / 255)
    EXPECT_EQ(App::clear_color(), (std::array<float, 4>{c, c, c, 180.0f / 255.0f}));
}

TEST(StartUp, SpawnFailureNamesTheWorkerOnce) {
    const struct {
        const char* error;
        const char* message;
    } cases[] = {
        {"no threads", "spawn media watcher: no threads"},
        {"", "spawn media watcher"},
        {"spawn media watcher", "spawn media watcher"},  // the worker already said it
        {"spawn media watcher: Resource temporarily unavailable", "spawn media watcher: Resource temporarily unavailable"},
        {"spawn sender", "spawn media watcher: spawn sender"},  // another worker's words are a reason
    };
    for (const auto& c : cases) EXPECT_EQ(spawn_failure("media watcher", c.error), c.message) << c.error;
}

// The VRChat API stand-in address carries the password and the cookie: only loopback is taken.
TEST(StartUp, VrchatApiOverrideOnlyForLoopback) {
    const struct {
        const char* url;
        bool taken;
    } cases[] = {
        {"http://127.0.0.1:8080", true},
        {"https://127.0.0.1:8443", true},
        {"http://127.0.0.1", true},
        {"http://[::1]:8080", true},
        {"http://localhost:65535", true},
        {"http://localhost:1/stand-in/", true},
        {"", false},
        {"127.0.0.1:8080", false},                      // no scheme
        {"ftp://127.0.0.1:8080", false},
        {"HTTP://127.0.0.1:8080", false},
        {"https://api.vrchat.cloud", false},
        {"http://127.0.0.2:8080", false},               // loopback net, but not the address
        {"http://127.0.0.1.example.com", false},
        {"http://localhost.example.com:8080", false},
        {"http://127.0.0.1@example.com", false},        // user info: the host is example.com
        {"http://user:pw@127.0.0.1:8080", false},
        {"http://127.0.0.1:8080@example.com", false},
        {"http://[::1]x:8080", false},
        {"http://127.0.0.1:", false},
        {"http://127.0.0.1:0", false},
        {"http://127.0.0.1:65536", false},
        {"http://127.0.0.1:123456", false},
        {"http://127.0.0.1:80a", false},
        {"http://127.0.0.1:8080?to=example.com", false},
        {"http://127.0.0.1:8080#x", false},
        {"http://127.0.0.1:8080/a%2Fb", false},
        {"http://127.0.0.1:8080/a\\@example.com", false},
        {"http://127.0.0.1 :8080", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_loopback_base_url(c.url), c.taken) << c.url;
}

class AppStart : public ::testing::Test {
protected:
    test::GuiHarness gui{ImVec2(1340, 880), false};
    test::TempDir dir;
    test::TestDesktop desktop;
    // Start-up reads the settings from a file of the test's own, never the user's, and meets none of
    // the desktop's services. The workers park at their first pause, so the sender's probe cannot
    // change the start values under the test.
    CreationContext context() { return desktop.context(dir / "OrvaneChatbox" / "config-v3.json", dir.path()); }
};

TEST_F(AppStart, BuildsEverythingInOrder) {
    test::ScopedEnv env("ORVANE_PAGE", "avatar");
    auto created = App::create(context());
    ASSERT_TRUE(created) << created.error();
    App& app = **created;
    EXPECT_EQ(app.page(), Page::AvatarSize);
    EXPECT_NE(font_of(Family::Display), font_of(Family::Proportional));  // the fonts are installed
    {
        auto shared = app.shared()->lock();
        EXPECT_EQ(shared->status_text, "Stopped");  // the sender is stopped (it may have probed already)
        EXPECT_FALSE(shared->sending);
        EXPECT_THAT(shared->config, test::SameConfig(config_defaults()));
    }
    EXPECT_TRUE(app.has_socket());
    EXPECT_EQ(app.glow_texture().name(), "glow");
    EXPECT_FALSE(std::filesystem::exists(dir / "OrvaneChatbox" / "config-v3.json"));  // nothing written at start
    EXPECT_FALSE(app.style_cache().style_accent().has_value());  // the first frame builds the style
}

TEST_F(AppStart, LoadsTheSettingsFile) {
    test::write_file(dir / "OrvaneChatbox" / "config-v3.json", R"({"title": "From the file", "port": 9123})");
    auto created = App::create(context());
    ASSERT_TRUE(created) << created.error();
    auto shared = (*created)->shared()->lock();
    EXPECT_EQ(shared->config.title, "From the file");
    EXPECT_EQ(shared->config.port, 9123);
}

TEST_F(AppStart, FrameShowsThePageTitleAndRebuildsStyleOnlyWhileTheAccentMoves) {
    test::ScopedEnv env("ORVANE_PAGE", "settings");
    auto created = App::create(context());
    ASSERT_TRUE(created);
    App& app = **created;
    auto frame = [&] { gui.bare_frame([&] { app.update(); }, 1.0 / 60); };
    frame();
    // The page title in the header (the navigation row carries the same word at 14).
    const DrawnText* title = nullptr;
    for (const DrawnText& t : gui.texts()) {
        if (t.text == "Settings" && t.font == font_of(Family::Display)) title = &t;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->size, 28.0f);
    ASSERT_NE(gui.find_text("Connection and appearance."), nullptr);
    EXPECT_EQ(app.style_cache().style_accent(), accent_color(Accent::Blue));
    EXPECT_LE(app.repaint_after(), 0.25);

    app.shared()->lock()->config.accent = Accent::Orange;
    std::vector<Rgba> seen;
    for (int i = 0; i < 60; ++i) {  // one second: the crossfade takes 0.7 s
        frame();
        seen.push_back(*app.style_cache().style_accent());
    }
    EXPECT_EQ(seen.back(), accent_color(Accent::Orange));
    EXPECT_NE(seen[10], accent_color(Accent::Blue));
    EXPECT_NE(seen[10], accent_color(Accent::Orange));
    EXPECT_EQ(seen[50], seen.back());  // settled before 0.85 s
    EXPECT_EQ(app.theme().accent_color, accent_color(Accent::Orange));
}

}  // namespace
}  // namespace orvane
