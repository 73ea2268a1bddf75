#pragma once
// The one application object: built once by App::create on the GUI thread, then driven frame by frame
// by the run loop.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/config.h"
#include "base/result.h"
#include "base/shared.h"
#include "engine/window_osc.h"
#include "shell/frame_records.h"
#include "shell/page_frame.h"
#include "shell/page.h"
#include "shell/painters.h"
#include "shell/palette.h"
#include "shell/startup.h"
#include "platform/secret_key.h"
#include "shell/album_art.h"
#include "shell/toasts.h"
#include "shell/ui_ctx.h"
#include "vrchat/saved_avatars.h"

struct GLFWwindow;

namespace orvane {

// What the run loop hands to App::create.
struct CreationContext {
    GLFWwindow* window = nullptr;  // null when the GUI runs without a native window (tests)
    const Clock* clock = nullptr;  // the real clock when null
    std::optional<std::filesystem::path> settings_path;  // the user's settings file when empty
    // Whether the window has input focus; by default the native window's state (none: unfocused).
    std::function<bool()> focused;
    // The pages drawn in the central area and the preview column; nothing is drawn there without.
    PageTable pages;
    // What start-up connects to. Left as they are, the desktop's own: the Secret Service for the
    // cookie key, the workers' links (see WorkerLinks), VRChat's OSC output port, and a window socket
    // on any local address.
    std::shared_ptr<SecretKeyStore> key_store;
    WorkerLinks links;
    std::uint16_t listen_port = osc_listen_port;  // 0: a port the system picks
    std::string window_socket_address = "0.0.0.0:0";
    // Shown as a warning toast in the first frame, when not empty: what start-up could not do that
    // the user should know of (the settings folder that cannot be locked).
    std::string startup_notice;
};

// A settings save that failed is tried again no sooner than this.
inline constexpr Duration save_retry_pace = std::chrono::seconds(2);

class App {
public:
    // Start-up, in order (startup.cpp). Fails only when a worker cannot be started.
    static Result<std::unique_ptr<App>> create(const CreationContext& cc);

    // One frame: called between ImGui::NewFrame and ImGui::Render. Holds the shared record's lock from
    // start to end, so the pages edit the live settings in place.
    void update();
    // The colour the window is cleared with before each frame: (8, 8, 8) at alpha 180, as floats.
    static std::array<float, 4> clear_color();
    // Seconds until the next frame is wanted, after update() asked for its own and animations theirs.
    double repaint_after() const { return repaint_after_; }

    Page page() const { return page_; }
    double page_since() const { return page_since_; }
    const Theme& theme() const { return theme_; }
    const std::shared_ptr<SharedRecord>& shared() const { return shared_; }
    bool has_socket() const { return window_osc_.has_socket(); }
    UserTexture& glow_texture() { return *glow_texture_; }
    const StyleCache& style_cache() const { return style_cache_; }
    const std::string& preview_text() const { return preview_text_; }
    double preview_changed_at() const { return preview_changed_at_; }
    // GUI time at which the line being sung last changed (a line starting, ending or another one).
    double lyric_line_since() const { return lyric_line_since_; }
    const std::vector<Toast>& toasts() const { return toasts_; }
    WindowOsc& window_osc() { return window_osc_; }
    const PageBuffers& buffers() const { return buffers_; }
    const Workers& workers() const { return workers_; }

private:
    App() = default;

    // Steps of the frame that belong to the album art and the notices; each is kept to one call so
    // that their own modules plug in here.
    void update_album_art(const std::optional<MediaSnapshot>& media, double now);
    Rgba accent_target(const Config& config) const;
    void paint_background_layer(double now);
    void paint_toasts_layer(double now);

    void update_style(const Config& config);
    void save_if_changed(const Config& config, KeyringState keyring, double now);

    const Clock* clock_ = nullptr;
    GLFWwindow* window_ = nullptr;
    std::function<bool()> focused_;
    std::unique_ptr<UserTexture> glow_texture_;
    std::optional<std::size_t> lyric_line_;
    std::shared_ptr<CookieKeyRecord> cookie_key_;  // the keyring's answer, taken once it has come
    CookieProtection protection_;
    std::filesystem::path settings_path_;
    bool keep_unreadable_settings_ = false;  // moved aside before the first save replaces it
    std::optional<Instant> save_failed_at_;  // the last attempt, while saving fails
    Config saved_config_;
    std::vector<Toast> toasts_;
    std::string startup_notice_;  // toasted in the first frame
    std::optional<AlbumArt> album_art_;
    std::string preview_text_;
    PageTable pages_;
    PageBuffers buffers_;
    std::optional<std::string> worn_avatar_id_;
    WindowOsc window_osc_;
    std::shared_ptr<SharedRecord> shared_;
    Workers workers_;
    OwnAvatarMerge own_avatars_;
    double page_since_ = 0.0;
    double preview_changed_at_ = -10.0;
    double lyric_line_since_ = -10.0;
    StyleCache style_cache_;
    Theme theme_ = make_theme(accent_color(Accent::Blue));
    bool sending_seen_ = false;
    Page page_ = Page::Home;
    double repaint_after_ = 0.25;
};

}  // namespace orvane
