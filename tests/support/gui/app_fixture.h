#pragma once
// The application object under test: the real start-up with every worker, settings in a folder of
// the test's own, a manual clock that parks each worker at its first pause (so nothing but the test
// moves the shared records), and frames driven through the GPU-less harness.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "shell/app.h"
#include "support/gui/gui_harness.h"
#include "support/parking_clock.h"
#include "support/temp_dir.h"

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

class AppFixture : public ::testing::Test {
protected:
    // Builds the App on `page` (an ORVANE_PAGE keyword; empty for Home).
    void start(const char* page = "") {
        ScopedEnv env("ORVANE_PAGE", page);
        CreationContext cc;
        cc.clock = &parked_clock();
        cc.settings_path = settings_file();
        cc.focused = [this] { return focused; };
        cc.key_store = key_store;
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
    // The first text drawn with exactly these words and this size.
    const DrawnText* text(const std::string& words, float size = 0) const {
        for (const DrawnText& t : gui.texts()) {
            if (t.text == words && (size == 0 || t.size == size)) return &t;
        }
        return nullptr;
    }
    bool drew(const std::string& words) const { return gui.find_text(words) != nullptr; }

    bool focused = false;  // the window's input focus as the App sees it
    std::shared_ptr<SecretKeyStore> key_store;  // the desktop's Secret Service when null
    GuiHarness gui{ImVec2(1340, 880), false};
    TempDir dir;
    std::unique_ptr<App> app;
};

}  // namespace orvane::test
