#pragma once
// The one application object: built once by App::create on the GUI thread, then driven frame by frame
// by the run loop.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/clock.h"
#include "engine/config.h"
#include "engine/result.h"
#include "engine/shared.h"
#include "shell/page.h"
#include "shell/painters.h"
#include "shell/palette.h"
#include "shell/startup.h"

struct GLFWwindow;

namespace orvane {

// What the run loop hands to App::create.
struct CreationContext {
    GLFWwindow* window = nullptr;  // null when the GUI runs without a native window (tests)
    const Clock* clock = nullptr;  // the real clock when null
    std::optional<std::filesystem::path> settings_path;  // the user's settings file when empty
};

class App {
public:
    // Start-up, in order (startup.cpp). Fails only when a worker cannot be started.
    static Result<std::unique_ptr<App>> create(const CreationContext& cc);

    // One frame: called between ImGui::NewFrame and ImGui::Render.
    void update();
    // The colour the window is cleared with before each frame: (8, 8, 8) at alpha 180, as floats.
    static std::array<float, 4> clear_color();
    // Seconds until the next frame is wanted, after update() asked for its own and animations theirs.
    double repaint_after() const { return repaint_after_; }

    Page page() const { return page_; }
    const Theme& theme() const { return theme_; }
    const std::shared_ptr<SharedRecord>& shared() const { return shared_; }
    bool has_socket() const { return socket_ != nullptr; }
    UserTexture& glow_texture() { return *glow_texture_; }
    const StyleCache& style_cache() const { return style_cache_; }

private:
    App() = default;
    void paint_background(ImDrawList* dl, const ImRect& area, double now);
    void page_header(double now);

    const Clock* clock_ = nullptr;
    GLFWwindow* window_ = nullptr;
    std::unique_ptr<UserTexture> glow_texture_;
    CookieProtection protection_;
    std::filesystem::path settings_path_;
    Config saved_config_;
    std::shared_ptr<SharedRecord> shared_;
    Workers workers_;
    std::shared_ptr<AvatarOscRecord> avatar_osc_;
    std::unique_ptr<UdpSocket> socket_;
    double page_since_ = 0.0;
    StyleCache style_cache_;
    Theme theme_ = make_theme(accent_color(Accent::Blue));
    Page page_ = Page::Home;
    double repaint_after_ = 0.25;
};

}  // namespace orvane
