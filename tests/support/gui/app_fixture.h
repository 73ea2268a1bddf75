#pragma once
// The application object under test: the real start-up with every worker, but nothing of the
// machine's desktop behind it. Settings, key store, media player, VRChat's log and web services and
// every socket belong to the test; a manual clock parks each worker at its first pause (so nothing
// but the test moves the shared records); frames are driven through the GPU-less harness.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "shell/app.h"
#include "support/fake_key_store.h"
#include "support/fake_media_session.h"
#include "support/gui/gui_harness.h"
#include "support/parking_clock.h"
#include "support/temp_dir.h"
#include "pages/router.h"

namespace orvane::test {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// One clock for every App of the test program; it outlives the parked workers.
inline ParkingClock& parked_clock() {
    static ParkingClock* clock = new ParkingClock(0);
    return *clock;
}

// Moves the clock on without going through the parking sleep (which would park the test itself).
inline void advance_clock(Duration d) { parked_clock().ManualClock::sleep_for(d); }

// What one App of a test talks to, all of it the test's own.
struct TestDesktop {
    std::shared_ptr<FakeKeyStore> keys = std::make_shared<FakeKeyStore>();
    // No player until a test names one.
    std::shared_ptr<FakeWorld> media = [] {
        auto world = std::make_shared<FakeWorld>();
        world->player.reset();
        return world;
    }();

    // Start-up with the settings file at `settings`: the workers parked on the shared clock, VRChat's
    // web services unreachable, no VRChat log, an empty /proc and every socket on loopback ports the
    // system picks.
    CreationContext context(const std::filesystem::path& settings, const std::filesystem::path& scratch) {
        CreationContext cc;
        cc.clock = &parked_clock();
        cc.settings_path = settings;
        cc.key_store = keys;
        cc.links.media_session = [world = media] { return std::make_unique<FakeSession>(world); };
        cc.links.lyrics = [](const std::string&, const std::string&, const std::string&, double) {
            return LyricsStatus::failed("No internet connection");
        };
        cc.links.vrchat_log = [] { return std::optional<std::filesystem::path>(); };
        cc.links.vrc_api = [](const ApiRequest&) { return ApiOutcome::transport_error(); };
        cc.links.avatar_index = [](const std::string&, const std::string&) { return IndexOutcome{}; };
        cc.links.proc_root = scratch / "proc";
        cc.links.sender.bind_address = "127.0.0.1:0";
        cc.links.sender.udp_table = (scratch / "proc" / "net" / "udp").string();
        cc.listen_port = 0;
        cc.window_socket_address = "127.0.0.1:0";
        cc.pages = page_table();
        return cc;
    }
};

class AppFixture : public ::testing::Test {
protected:
    // Builds the App on `page` (an ORVANE_PAGE keyword; empty for Home); `adjust` may change what it
    // connects to first.
    void start(const char* page = "", const std::function<void(CreationContext&)>& adjust = {}) {
        ScopedEnv env("ORVANE_PAGE", page);
        CreationContext cc = desktop.context(settings_file(), dir.path());
        cc.focused = [this] { return focused; };
        if (key_store) cc.key_store = key_store;
        if (adjust) adjust(cc);
        auto created = App::create(cc);
        ASSERT_TRUE(created) << created.error();
        app = std::move(*created);
    }
    std::filesystem::path settings_file() const { return dir / "OrvaneChatbox" / "config-v3.json"; }
    bool saved() const { return std::filesystem::exists(settings_file()); }

    void frame(double dt = 1.0 / 60) { gui.bare_frame([&] { app->update(); }, dt); }
    // Frames until `seconds` of GUI time have passed, so entrance animations have finished.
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
    // The first text drawn with exactly these words and this size (0: any); null when there is none.
    const DrawnText* text(const std::string& words, float size = 0) const { return gui.find_text(words, size); }
    bool drew(const std::string& words) const { return gui.find_text(words) != nullptr; }

    bool focused = false;  // the window's input focus as the App sees it
    std::shared_ptr<SecretKeyStore> key_store;  // the desktop's Secret Service when null
    GuiHarness gui{ImVec2(1340, 880), false};
    TempDir dir;
    TestDesktop desktop;
    std::unique_ptr<App> app;
};

}  // namespace orvane::test
