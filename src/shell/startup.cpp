#include "shell/startup.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "shell/app.h"
#include "shell/fonts.h"

namespace orvane {

Config load_settings() {
    // The settings file comes with its own module; until then every start uses the defaults.
    return config_defaults();
}

std::shared_ptr<SharedRecord> build_shared(const Config& config, const Clock& clock) {
    return std::make_shared<SharedRecord>(make_shared_state(config, clock.now()));
}

Result<MediaWatcher> start_media_watcher(const Clock&) {
    // Placeholder until the media watcher lands: nothing plays, commands go nowhere.
    return MediaWatcher{std::make_shared<Guarded<MediaState>>(), [](MediaCommand) {}};
}

Result<std::shared_ptr<Guarded<LyricsState>>> start_lyrics_worker(const std::shared_ptr<SharedRecord>&,
                                                                  const std::shared_ptr<Guarded<MediaState>>&,
                                                                  const Clock&) {
    // Placeholder until the lyrics worker lands.
    return std::make_shared<Guarded<LyricsState>>();
}

Result<std::shared_ptr<Guarded<SysStats>>> start_system_monitor(const Clock&) {
    // Placeholder until the system monitor lands.
    return std::make_shared<Guarded<SysStats>>();
}

Status start_sender(const std::shared_ptr<SharedRecord>&, const std::shared_ptr<Guarded<MediaState>>&,
                    const std::shared_ptr<Guarded<LyricsState>>&, const std::shared_ptr<Guarded<SysStats>>&,
                    const Clock&) {
    // Placeholder until the chatbox sender lands.
    return ok_status();
}

Status start_avatar_catalog() {
    // Placeholder until the avatar catalog lands.
    return ok_status();
}

void start_vrc_session(const std::string&) {
    // Placeholder until the VRChat session lands.
}

Status start_avatar_sharing(const std::shared_ptr<SharedRecord>&) {
    // Placeholder until avatar sharing lands.
    return ok_status();
}

Status start_osc_listener() {
    // Placeholder until the OSC listener lands.
    return ok_status();
}

WindowSocket::~WindowSocket() {
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<WindowSocket> bind_window_socket() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<WindowSocket>(fd);
}

std::string spawn_failure(const char* worker, const std::string& error) {
    return std::string("spawn ") + worker + ": " + error;
}

namespace {

// The window is a GLFW window, not a Win32 one: its title bar keeps the desktop's colours.
void darken_title_bar(GLFWwindow*) {}

}  // namespace

Result<std::unique_ptr<App>> App::create(const CreationContext& cc) {
    std::unique_ptr<App> app(new App());
    const Clock& clock = cc.clock ? *cc.clock : real_clock();
    app->clock_ = &clock;
    app->window_ = cc.window;

    // 1-2. Fonts: the defaults with both icon sets, the UI faces and fallbacks, the families.
    install_font_definitions(build_font_definitions(system_font_sources()));
    // 3. Title bar.
    darken_title_bar(cc.window);
    // 4-5. Settings, and the saved login cookie for the session.
    const Config config = load_settings();
    const std::string saved_cookie = config.vrc_cookie;
    // 6. The shared record.
    app->shared_ = build_shared(config, clock);
    // 7-12. The workers, each once.
    auto media = start_media_watcher(clock);
    if (!media) return make_error(spawn_failure("media watcher", media.error()));
    auto lyrics = start_lyrics_worker(app->shared_, media->state, clock);
    if (!lyrics) return make_error(spawn_failure("lyrics worker", lyrics.error()));
    auto stats = start_system_monitor(clock);
    if (!stats) return make_error(spawn_failure("system monitor", stats.error()));
    if (auto sent = start_sender(app->shared_, media->state, *lyrics, *stats, clock); !sent) {
        return make_error(spawn_failure("sender", sent.error()));
    }
    if (auto catalog = start_avatar_catalog(); !catalog) {
        return make_error(spawn_failure("avatar catalog", catalog.error()));
    }
    start_vrc_session(saved_cookie);
    if (auto sharing = start_avatar_sharing(app->shared_); !sharing) {
        return make_error(spawn_failure("avatar sharing", sharing.error()));
    }
    // 13. The start page.
    app->page_ = start_page_from_env();
    // 14. The glow texture.
    app->glow_texture_ = make_glow_texture();
    // 15. The OSC listener.
    if (auto listener = start_osc_listener(); !listener) {
        return make_error(spawn_failure("OSC listener", listener.error()));
    }
    // 16. The window's own UDP socket; none when it cannot be bound.
    app->socket_ = bind_window_socket();
    // 17. The remaining start values: the loaded settings count as saved.
    app->media_commands_ = std::move(media->commands);
    app->media_state_ = media->state;
    app->lyrics_state_ = *lyrics;
    app->sys_stats_ = *stats;
    app->saved_config_ = config;
    return app;
}

}  // namespace orvane
