#include "sources/cover_worker.h"

#include <chrono>
#include <vector>

#include "platform/thread.h"

namespace orvane {

namespace {

// Whether `weak` was taken from the buffer `bytes` points at (also after that buffer went: the
// control block outlives it while `weak` holds it, so no other buffer can look the same).
bool same_buffer(const std::weak_ptr<const std::vector<std::uint8_t>>& weak, const ArtBytes& bytes) {
    return bytes && !weak.owner_before(bytes) && !bytes.owner_before(weak);
}

}  // namespace

void CoverJobs::request(std::string track_key, ArtBytes bytes) const {
    jobs_.send(CoverJob{std::move(track_key), std::move(bytes)});
}

std::shared_ptr<const MadeCover> CoverJobs::take() const {
    auto made = made_->lock();
    return std::exchange(*made, nullptr);
}

CoverWorker::CoverWorker(Receiver<CoverJob> jobs, std::shared_ptr<MadeCoverRecord> made, CoverMaker make)
    : jobs_(std::move(jobs)), made_(std::move(made)), make_(std::move(make)) {}

RecvStatus CoverWorker::serve(Duration wait) {
    Received<CoverJob> first = jobs_.recv_for(wait);
    if (first.status != RecvStatus::Value) return first.status;
    CoverJob job = std::move(*first.value);
    // Only the newest job counts: the tracks before it are gone from the window already.
    while (auto newer = jobs_.try_recv()) job = std::move(*newer);

    if (!same_buffer(last_bytes_, job.bytes)) {
        std::shared_ptr<const AlbumCover> cover;
        if (job.bytes) {
            try {
                if (auto made = make_(*job.bytes)) cover = std::make_shared<const AlbumCover>(std::move(*made));
            } catch (...) {
                // Out of memory for a huge cover: it counts as one that does not decode.
            }
        }
        last_bytes_ = job.bytes;
        last_cover_ = std::move(cover);
    }
    auto made = std::make_shared<const MadeCover>(MadeCover{std::move(job.track_key), std::move(job.bytes), last_cover_});
    *made_->lock() = std::move(made);
    return RecvStatus::Value;
}

std::pair<CoverJobs, CoverWorker> make_cover_worker(CoverMaker make) {
    auto [tx, rx] = make_channel<CoverJob>();
    auto made = std::make_shared<MadeCoverRecord>();
    return {CoverJobs(std::move(tx), made), CoverWorker(std::move(rx), made, std::move(make))};
}

Result<CoverJobs> spawn_cover_worker(CoverMaker make) {
    auto [jobs, worker] = make_cover_worker(std::move(make));
    const Status started = spawn_named_thread("album-art", [worker = std::move(worker)]() mutable {
        while (worker.serve(std::chrono::hours(1)) != RecvStatus::Closed) {
        }
    });
    if (!started) return make_error("spawn album art");
    return std::move(jobs);
}

}  // namespace orvane
