/*
 * Brings the program from its settings file to a ready App. App::create loads the settings, starts
 * the keyring fetch, builds the shared record and passes it to start_workers, which starts the
 * background workers in order of what each needs from the others. The keyring's answer comes
 * later: take_cookie_key collects it and hands the unsealed cookie to the session, while
 * as_written decides what cookie may go into a settings copy until then. Environment variables can
 * redirect the lyrics and VRChat requests where the caller supplies no function of its own.
 */
#include "shell/startup.h"

#include <algorithm>
#include <cstdlib>

#include <GLFW/glfw3.h>

#include "shell/app.h"
#include "shell/fonts.h"
#include "engine/sender.h"
#include "engine/settings_file.h"
#include "platform/secret_key.h"
#include "sources/lyrics_client.h"
#include "sources/lyrics_worker.h"
#include "sources/media_watcher.h"
#include "sources/sysmon.h"

namespace orvane {

LoadedSettings load_settings(const CookieProtection& protection, const std::filesystem::path& path) {
    return read_settings(protection, path);
}

std::shared_ptr<SharedRecord> build_shared(const Config& config, const Clock& clock) {
    return std::make_shared<SharedRecord>(make_shared_state(config, clock.now()));
}

// Puts the worker's name before its error just once: "sysmon" with "no thread" gives "spawn
// sysmon: no thread", while an error that already begins with "spawn sysmon" passes unchanged. An
// empty error gives the name alone.
std::string spawn_failure(const char* worker, const std::string& error) {
    const std::string message = std::string("spawn ") + worker;
    if (error.rfind(message, 0) == 0) return error;  // the worker already said it
    return error.empty() ? message : message + ": " + error;
}

LyricsFetch lyrics_fetch_from_environment() {
    const char* base = std::getenv("ORVANE_LYRICS_BASE_URL");
    if (!base || !*base) return {};
    LyricsService service;
    service.base_url = base;
    // The service is captured by value because the returned function outlives this call. With the
    // variable unset or empty, the function returned above is empty.
    return [service](const std::string& title, const std::string& artist, const std::string& album, double d) {
        return fetch_lyrics(title, artist, album, d, service);
    };
}

// Accepts a lower-case scheme, one of three local hosts, an optional port and a plain path. After
// the scheme, "localhost:8080/api" splits at 14 into authority "localhost:8080" and rest "/api";
// removing the host leaves ":8080". A query, a fragment or a percent sign is refused.
bool is_loopback_base_url(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (!url.starts_with(scheme)) continue;
        url.remove_prefix(scheme.size());
        const std::size_t path = url.find('/');
        std::string_view authority = url.substr(0, path);
        const std::string_view rest = path == std::string_view::npos ? std::string_view() : url.substr(path);
        bool host_found = false;
        for (std::string_view host : {"127.0.0.1", "[::1]", "localhost"}) {
            if (authority.starts_with(host)) {
                authority.remove_prefix(host.size());
                host_found = true;
                break;
            }
        }
        if (!host_found) return false;
        if (!authority.empty()) {
            const std::string_view port = authority.substr(1);
            // What follows the host must be a colon and digits, so a longer host name that merely
            // begins with "localhost" fails here. Five digits at most keep value below 100000, so
            // it cannot overflow.
            if (authority[0] != ':' || port.empty() || port.size() > 5) return false;
            unsigned value = 0;
            for (const char c : port) {
                if (c < '0' || c > '9') return false;
                value = value * 10 + static_cast<unsigned>(c - '0');
            }
            if (value < 1 || value > 65535) return false;
        }
        return std::all_of(rest.begin(), rest.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                   c == '-' || c == '.' || c == '_' || c == '~';
        });
    }
    return false;
}

ApiTransport vrc_api_transport_from_environment() {
    const char* base = std::getenv("ORVANE_VRCHAT_API_BASE_URL");
    // An override that is not a loopback address is ignored without an error, and the default
    // transport is used.
    if (base && is_loopback_base_url(base)) return make_vrc_http_transport(base);
    return make_vrc_http_transport();
}

Result<Workers> start_workers(const std::shared_ptr<SharedRecord>& shared, const std::string& saved_cookie,
                              const Clock& clock, const WorkerLinks& links) {
    // The order follows the arguments: lyrics needs the media state, the sender needs media,
    // lyrics and stats, and the avatar share needs the catalog and the session. The first worker
    // that fails to start ends the function with its name in the error.
    Workers w;
    auto media = spawn_media_watcher(links.media_session ? links.media_session() : nullptr, clock);
    if (!media) return make_error(spawn_failure("media watcher", media.error()));
    w.media = media->state;
    w.media_commands = media->commands;
    auto covers = spawn_cover_worker();
    if (!covers) return make_error(spawn_failure("album art", covers.error()));
    w.covers = std::move(*covers);
    auto lyrics = spawn_lyrics_worker(shared, w.media, links.lyrics ? links.lyrics : lyrics_fetch_from_environment(), clock);
    if (!lyrics) return make_error(spawn_failure("lyrics worker", lyrics.error()));
    w.lyrics = *lyrics;
    // One log finder serves both sysmon and the avatar catalog.
    const NewestLogFn vrchat_log = links.vrchat_log ? links.vrchat_log : vrchat_newest_log();
    SysmonOptions sysmon;
    sysmon.proc_root = links.proc_root;
    sysmon.newest_log = vrchat_log;
    sysmon.clock = &clock;
    auto stats = spawn_sysmon(sysmon);
    if (!stats) return make_error(spawn_failure("sysmon", stats.error()));
    w.stats = *stats;
    if (auto sent = spawn_sender(shared, w.media, w.lyrics, w.stats, clock, links.sender); !sent) {
        return make_error(spawn_failure("sender", sent.error()));
    }
    auto catalog = spawn_avatar_catalog(vrchat_log, clock);
    if (!catalog) return make_error(spawn_failure("avatar catalog", catalog.error()));
    w.catalog = *catalog;
    // The session checks a saved cookie on "vrc-check"; a check that cannot start is skipped. A sealed
    // cookie waits for the keyring's key (take_cookie_key).
    const bool sealed = is_sealed_cookie(saved_cookie);
    // A sealed cookie is withheld as nullopt, since the session could not log in with it. An
    // unsealed one is passed even when empty.
    w.session = VrcSession::create(
        sealed ? std::nullopt : std::optional<std::string>(saved_cookie),
        std::make_shared<VrcApi>(links.vrc_api ? links.vrc_api : vrc_api_transport_from_environment(), clock));
    if (sealed) w.session->await_saved_login();
    auto share = spawn_avatar_share(shared, w.catalog, w.session,
                                    links.avatar_index ? links.avatar_index : make_index_http_poster(), clock);
    if (!share) return make_error(spawn_failure("avatar share", share.error()));
    w.share = *share;
    return w;
}

KeyringState take_cookie_key(CookieKeyRecord& record, CookieProtection& protection, VrcSession* session,
                             Config& live, Config& saved) {
    // Gives Waiting and changes nothing until the fetch has answered. The record is locked just
    // long enough to copy the answer, so the decryption and the session call below run without the
    // lock. Once the live cookie is unsealed, further calls skip the hand-over.
    KeyringState state = KeyringState::Waiting;
    {
        auto answer = record.lock();
        state = answer->state;
        if (state == KeyringState::Waiting) return state;
        protection = answer->protection;
    }
    if (protection.has_key() && is_sealed_cookie(live.vrc_cookie) && session && session->awaits_saved_login()) {
        std::string cookie = protection.unprotect(live.vrc_cookie);
        if (is_sealed_cookie(cookie)) return state;  // another key, a damaged value: kept as read
        // This comparison must come before live is overwritten. Otherwise the two would no longer
        // match, saved would keep the sealed text, and the unsealing would look like a changed
        // setting.
        if (saved.vrc_cookie == live.vrc_cookie) saved.vrc_cookie = cookie;  // the file holds it already
        live.vrc_cookie = cookie;
        session->resume_saved_login(std::move(cookie));
    }
    return state;
}

// While the keyring has not answered, a plain cookie is left out of the copy, as there is no key
// yet to seal it with; a sealed one stays as read. The caller's config is untouched.
Config as_written(const Config& config, KeyringState keyring) {
    Config written = config;
    if (keyring == KeyringState::Waiting && !is_sealed_cookie(written.vrc_cookie)) written.vrc_cookie.clear();
    return written;
}

Result<std::shared_ptr<AvatarOscRecord>> start_osc_listener(const Clock& clock, std::uint16_t port) {
    auto listener = spawn_osc_listener(port, clock);
    if (!listener) return make_error(spawn_failure("osc listener", listener.error()));
    return *listener;
}

// A failed bind gives null instead of an error, so App::create goes on without this socket,
// whereas a failed listener ends it.
std::unique_ptr<UdpSocket> bind_window_socket(std::string_view address) {
    auto socket = UdpSocket::bind(address);
    if (!socket) return nullptr;
    return std::make_unique<UdpSocket>(std::move(*socket));
}

Result<std::unique_ptr<App>> App::create(const CreationContext& cc) {
    std::unique_ptr<App> app(new App());
    const Clock& clock = cc.clock ? *cc.clock : real_clock();
    // The App keeps the clock's address and the workers are given the same clock, so one passed in
    // cc must outlive them.
    app->clock_ = &clock;
    app->window_ = cc.window;
    app->focused_ = cc.focused;
    if (!app->focused_) {
        // Without a window this reports no focus. The pointer is captured by value because cc may
        // be gone when the function runs.
        app->focused_ = [window = cc.window] { return window && glfwGetWindowAttrib(window, GLFW_FOCUSED) != 0; };
    }

    // Fonts: the defaults with both icon sets, the UI faces and fallbacks, the families.
    install_font_definitions(build_font_definitions(system_font_sources()));
    // Settings, and the saved login cookie for the session. The keyring's key is asked for on a
    // worker, so no prompt ever holds the first frame; until it comes a sealed cookie stays as read.
    // A saved sealed cookie proves a key existed: none found then is never replaced by a new one.
    app->settings_path_ = cc.settings_path ? *cc.settings_path : config_path();
    const LoadedSettings loaded = load_settings(CookieProtection(), app->settings_path_);
    const Config& config = loaded.config;
    // Has to follow the load: new_key_for decides from the cookie just read.
    app->cookie_key_ = spawn_cookie_key_fetch(cc.key_store ? cc.key_store : std::make_shared<SecretServiceKeyStore>(),
                                              new_key_for(config.vrc_cookie));
    app->keep_unreadable_settings_ = loaded.origin == SettingsOrigin::Unreadable;
    // Built before the workers, which share this one record with the App.
    app->shared_ = build_shared(config, clock);
    // The background workers start once and run until the program ends.
    auto workers = start_workers(app->shared_, config.vrc_cookie, clock, cc.links);
    if (!workers) return make_error(workers.error());
    app->workers_ = std::move(*workers);
    // The start page comes from ORVANE_PAGE.
    app->page_ = start_page_from_env();
    app->glow_texture_ = make_glow_texture();
    // The listener records what VRChat reports about the avatar.
    auto listener = start_osc_listener(clock, cc.listen_port);
    if (!listener) return make_error(listener.error());
    // The window's own UDP socket; none when it cannot be bound.
    app->window_osc_ = WindowOsc(bind_window_socket(cc.window_socket_address), *listener);
    app->pages_ = cc.pages;
    app->startup_notice_ = cc.startup_notice;
    // The loaded settings count as saved: nothing is written at start.
    app->saved_config_ = config;
    return app;
}

}  // namespace orvane
