#pragma once
// The "lyrics" thread: every 400 ms it looks at the playing track and publishes its lyrics status,
// fetching each track once per run. Errors are not kept, so they are fetched again, but not at once:
// after an error the same track waits 5 s before the next request, twice as long after each further
// error, up to 2 minutes. Another track, "Search again" or an answer that is not an error ends the wait.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/clock.h"
#include "base/guarded.h"
#include "base/result.h"
#include "base/shared.h"
#include "sources/lyrics_state.h"
#include "platform/media_snapshot.h"

namespace orvane {

inline constexpr Duration kLyricsCycle = std::chrono::milliseconds(400);
inline constexpr Duration kLyricsFirstErrorWait = std::chrono::seconds(5);
inline constexpr Duration kLyricsLongestErrorWait = std::chrono::minutes(2);

// fetch_lyrics, or a stand-in in tests: (title, artist, album, duration in seconds).
using LyricsFetch = std::function<LyricsStatus(const std::string&, const std::string&, const std::string&, double)>;

using LyricsCache = std::unordered_map<std::string, LyricsStatus>;

class LyricsWorker {
public:
    LyricsWorker(std::shared_ptr<SharedRecord> shared, std::shared_ptr<Guarded<MediaState>> media,
                 std::shared_ptr<Guarded<LyricsState>> lyrics, LyricsFetch fetch, const Clock& clock = real_clock());

    // One cycle without its pause. Takes one lock at a time and none during a fetch.
    void cycle();

    const LyricsCache& cache() const { return cache_; }

private:
    // The wait after errors for one track.
    struct ErrorWait {
        std::string track_key;
        Instant until{};
        Duration length{};
    };

    std::shared_ptr<SharedRecord> shared_;
    std::shared_ptr<Guarded<MediaState>> media_;
    std::shared_ptr<Guarded<LyricsState>> lyrics_;
    LyricsFetch fetch_;
    LyricsCache cache_;  // the worker thread's alone
    const Clock& clock_;
    std::optional<ErrorWait> error_wait_;
};

// Pauses kLyricsCycle, then runs a cycle, for ever; `keep_running` (tests) is asked before each pause.
void lyrics_worker_loop(LyricsWorker& worker, const Clock& clock, const std::function<bool()>& keep_running = {});

// Creates the LyricsState record and starts the detached thread "lyrics" with the three records; an
// empty `fetch` means fetch_lyrics. `clock` must live as long as the process. The error (the thread
// could not be created) begins with "spawn lyrics worker".
Result<std::shared_ptr<Guarded<LyricsState>>> spawn_lyrics_worker(std::shared_ptr<SharedRecord> shared,
                                                                  std::shared_ptr<Guarded<MediaState>> media,
                                                                  LyricsFetch fetch = {},
                                                                  const Clock& clock = real_clock());

}  // namespace orvane
