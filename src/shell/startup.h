#pragma once
// The steps of start-up that reach beyond the window: the settings, the shared record, the workers,
// the OSC listener and the window's own UDP socket. App::create (startup.cpp) calls them in order.
//
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/config.h"
#include "base/guarded.h"
#include "base/result.h"
#include "base/shared.h"
#include "engine/sender.h"
#include "platform/media_session.h"
#include "sources/cover_worker.h"
#include "sources/lyrics_state.h"
#include "sources/lyrics_worker.h"
#include "platform/media_snapshot.h"
#include "sources/sys_stats.h"
#include "engine/avatar_osc.h"
#include "engine/settings_file.h"
#include "base/channel.h"
#include "platform/cookie_seal.h"
#include "platform/secret_key.h"
#include "platform/udp_socket.h"
#include "vrchat/avatar_catalog.h"
#include "vrchat/avatar_share.h"
#include "vrchat/vrc_api.h"
#include "vrchat/vrc_session.h"

namespace orvane {

// The settings file's contents, or the defaults, and what was found; the cookie opened with the
// keyring's key (without one a sealed cookie stays as read).
LoadedSettings load_settings(const CookieProtection& protection, const std::filesystem::path& path);

// The shared record at start: the loaded settings, status "Stopped", the session starting now.
std::shared_ptr<SharedRecord> build_shared(const Config& config, const Clock& clock);

// The long-lived workers' records, as start-up hands them to the window.
struct Workers {
    std::shared_ptr<Guarded<MediaState>> media;
    std::optional<Sender<MediaCommand>> media_commands;
    std::optional<CoverJobs> covers;  // the track's cover, made on "album-art"
    std::shared_ptr<Guarded<LyricsState>> lyrics;
    std::shared_ptr<Guarded<SysStats>> stats;
    std::shared_ptr<AvatarCatalogRecord> catalog;
    std::shared_ptr<VrcSession> session;
    std::shared_ptr<ShareStatusRecord> share;
};

// The lyrics lookups that start-up gives the lyrics worker: the public service, or for tests only the
// stand-in service at the address in ORVANE_LYRICS_BASE_URL (for example "http://127.0.0.1:8080").
LyricsFetch lyrics_fetch_from_environment();

// The VRChat API client that start-up gives the session: the real API, or for tests only the
// stand-in at the address in ORVANE_VRCHAT_API_BASE_URL. That client carries the password and the
// login cookie, so an address that is not a loopback base address (below) is ignored.
ApiTransport vrc_api_transport_from_environment();

// "http://" or "https://", then exactly 127.0.0.1, [::1] or localhost, an optional ":PORT" (1..65535)
// and an optional path of unreserved characters and "/": nothing that could name another host (user
// info, a query, a fragment, escapes).
bool is_loopback_base_url(std::string_view url);

// What the workers reach outside the program. A member left empty means the desktop's own: MPRIS on
// the session bus, the lyrics site, VRChat's log folder and web API, the avatar index, this machine's
// /proc. Tests give their own, so that a test never meets the user's players, logs or accounts.
struct WorkerLinks {
    std::function<std::unique_ptr<MediaSession>()> media_session;
    LyricsFetch lyrics;
    NewestLogFn vrchat_log;  // for the avatar catalog and the platform check
    ApiTransport vrc_api;
    IndexPoster avatar_index;
    std::filesystem::path proc_root = "/proc";
    SenderOptions sender;  // the sender's socket and the table its probe reads
};

// Starts every worker once, in order: media watcher, album-art worker, lyrics worker, system monitor,
// sender, avatar catalog, the VRChat session (checking a saved plain cookie; a sealed one waits for
// the keyring's key), avatar sharing. The first that cannot be started gives its "spawn ..." message.
Result<Workers> start_workers(const std::shared_ptr<SharedRecord>& shared, const std::string& saved_cookie,
                              const Clock& clock, const WorkerLinks& links = {});

// Once the keyring has answered: `protection` takes its key for every later save, and a login saved
// sealed that the session still waits for is opened from `live` and handed to it, whose check starts
// then. The opened cookie counts as saved in `saved`, as the file holds it. A sealed value that does
// not open with the key stays in both as read and the session keeps waiting: the user starts signed
// out, and the file keeps the value until a sign-in or sign-out replaces it. Gives the keyring's state.
KeyringState take_cookie_key(CookieKeyRecord& record, CookieProtection& protection, VrcSession* session,
                             Config& live, Config& saved);

// What the file holds once `config` was written: while the keyring's key has not come a new cookie
// cannot be sealed and is left out, so the settings differ and are saved again once the key is there.
Config as_written(const Config& config, KeyringState keyring);

// The OSC listener on 127.0.0.1:`port`, VRChat's 9001 unless a test picks another (0: one the system
// picks). A taken port only leaves it unbound.
Result<std::shared_ptr<AvatarOscRecord>> start_osc_listener(const Clock& clock,
                                                            std::uint16_t port = osc_listen_port);

// The window's own socket for eye-height and wear-avatar sends, bound to `address` (any local address
// and a port the system picks); none when it cannot be bound.
std::unique_ptr<UdpSocket> bind_window_socket(std::string_view address = "0.0.0.0:0");

// A start failure as the program reports it: "spawn <worker>", then the reason when there is one.
std::string spawn_failure(const char* worker, const std::string& error);

}  // namespace orvane
