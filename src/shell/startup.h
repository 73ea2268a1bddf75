#pragma once
// The steps of start-up that reach beyond the window: the settings, the shared record, the workers,
// the OSC listener and the window's own UDP socket. App::create (startup.cpp) calls them in order.
//
// Workers built on other branches are wired here: each start_* function below that has no worker yet
// returns the record a worker would publish, so the window runs on its start values until then.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/clock.h"
#include "engine/config.h"
#include "engine/guarded.h"
#include "engine/result.h"
#include "engine/shared.h"
#include "sources/lyrics_state.h"
#include "sources/media_snapshot.h"
#include "sources/sys_stats.h"

namespace orvane {

// The settings file's contents, or the defaults.
Config load_settings();

// The shared record at start: the loaded settings, status "Stopped", the session starting now.
std::shared_ptr<SharedRecord> build_shared(const Config& config, const Clock& clock);

// The sending end of the media watcher's command channel.
using MediaCommandSender = std::function<void(MediaCommand)>;

struct MediaWatcher {
    std::shared_ptr<Guarded<MediaState>> state;
    MediaCommandSender commands;
};

Result<MediaWatcher> start_media_watcher(const Clock& clock);
Result<std::shared_ptr<Guarded<LyricsState>>> start_lyrics_worker(const std::shared_ptr<SharedRecord>& shared,
                                                                  const std::shared_ptr<Guarded<MediaState>>& media,
                                                                  const Clock& clock);
Result<std::shared_ptr<Guarded<SysStats>>> start_system_monitor(const Clock& clock);
Status start_sender(const std::shared_ptr<SharedRecord>& shared, const std::shared_ptr<Guarded<MediaState>>& media,
                    const std::shared_ptr<Guarded<LyricsState>>& lyrics,
                    const std::shared_ptr<Guarded<SysStats>>& stats, const Clock& clock);
Status start_avatar_catalog();
// The VRChat session from the saved cookie; checks it only when one is saved.
void start_vrc_session(const std::string& saved_cookie);
Status start_avatar_sharing(const std::shared_ptr<SharedRecord>& shared);
Status start_osc_listener();

// A UDP socket bound to 0.0.0.0:0 for the window's own sends; closed with the object.
class WindowSocket {
public:
    explicit WindowSocket(int fd) : fd_(fd) {}
    ~WindowSocket();
    WindowSocket(const WindowSocket&) = delete;
    WindowSocket& operator=(const WindowSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// None when the socket cannot be bound.
std::unique_ptr<WindowSocket> bind_window_socket();

// Each failing worker start ends the program with this text followed by its error.
std::string spawn_failure(const char* worker, const std::string& error);

}  // namespace orvane
