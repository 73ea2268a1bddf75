#pragma once
// The track's cover made off the window's thread. Decoding a large cover (a 3000 x 3000 JPEG is
// common in music folders) takes far longer than a frame, so the window only asks for it and picks
// the pixels up in a later frame; it makes the textures itself.
//
// The window's end (CoverJobs) asks for the cover of a track's bytes and takes what was made. The
// worker's end (CoverWorker) makes the newest job only: jobs that a newer one replaced before the
// worker came to them are never made, and asking again for the bytes it made last costs nothing.
// The thread "album-art" ends once the window's end is gone.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "base/guarded.h"
#include "base/result.h"
#include "platform/media_snapshot.h"
#include "sources/album_cover.h"

namespace orvane {

// make_album_cover, or a stand-in in tests.
using CoverMaker = std::function<Result<AlbumCover>(std::span<const std::uint8_t>)>;

// One track's cover bytes, as the window asks for them.
struct CoverJob {
    std::string track_key;
    ArtBytes bytes;
};

// What the worker made for a job: the cover, or none when the bytes do not decode. The bytes are
// kept with it, so the window can tell its own job by the buffer (no other buffer can take its
// address while it is held here).
struct MadeCover {
    std::string track_key;
    ArtBytes bytes;
    std::shared_ptr<const AlbumCover> cover;
};

// The newest cover made and not yet taken by the window.
using MadeCoverRecord = Guarded<std::shared_ptr<const MadeCover>>;

// The window's end. Copies share the same worker.
class CoverJobs {
public:
    CoverJobs(Sender<CoverJob> jobs, std::shared_ptr<MadeCoverRecord> made)
        : jobs_(std::move(jobs)), made_(std::move(made)) {}

    // Asks for the cover of `bytes`; it replaces any job the worker has not started yet.
    void request(std::string track_key, ArtBytes bytes) const;
    // What the worker made since the last call, once; null when nothing new is there.
    std::shared_ptr<const MadeCover> take() const;

private:
    Sender<CoverJob> jobs_;
    std::shared_ptr<MadeCoverRecord> made_;
};

// The worker's end.
class CoverWorker {
public:
    CoverWorker(Receiver<CoverJob> jobs, std::shared_ptr<MadeCoverRecord> made, CoverMaker make);

    // Waits up to `wait` for a job, then makes the newest one queued and hands it to the window.
    // Value: a job was served; Timeout: none came; Closed: the window's end is gone.
    RecvStatus serve(Duration wait);

private:
    Receiver<CoverJob> jobs_;
    std::shared_ptr<MadeCoverRecord> made_;
    CoverMaker make_;
    // What it made last, by the buffer it came from (held weakly: a track long gone keeps no bytes).
    std::weak_ptr<const std::vector<std::uint8_t>> last_bytes_;
    std::shared_ptr<const AlbumCover> last_cover_;
};

// Both ends, without a thread: tests serve the jobs themselves.
std::pair<CoverJobs, CoverWorker> make_cover_worker(CoverMaker make = make_album_cover);

// Starts the detached thread "album-art" serving jobs until the window's end is gone. Fails with
// "spawn album art".
Result<CoverJobs> spawn_cover_worker(CoverMaker make = make_album_cover);

}  // namespace orvane
