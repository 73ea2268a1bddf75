/*
 * Keeps the published lyrics status in step with the playing track. Each cycle copies the settings
 * and snapshot, then answers from the cache, waits out an earlier error, or fetches and publishes
 * the result. The cache and the error wait belong to the worker and are used without a lock; the
 * other records are locked briefly.
 */
#include "sources/lyrics_worker.h"

#include "platform/thread.h"
#include "sources/lyrics_client.h"

namespace orvane {

LyricsWorker::LyricsWorker(std::shared_ptr<SharedRecord> shared, std::shared_ptr<Guarded<MediaState>> media,
                           std::shared_ptr<Guarded<LyricsState>> lyrics, LyricsFetch fetch, const Clock& clock)
    : shared_(std::move(shared)),
      media_(std::move(media)),
      lyrics_(std::move(lyrics)),
      fetch_(std::move(fetch)),
      clock_(clock) {}

void LyricsWorker::cycle() {
    const bool show_lyrics = shared_->lock()->config.show_lyrics;
    const std::optional<MediaSnapshot> snapshot = media_->lock()->snapshot;

    if (!snapshot) {
        auto state = lyrics_->lock();
        state->track_key.clear();
        state->status = LyricsStatus::waiting();
        return;  // a pending retry waits for the next track that plays
    }

    const std::string& key = snapshot->track_key;
    bool retry = false;
    {
        auto state = lyrics_->lock();
        // Reads and clears the flag under one lock, so a request set after this point is kept for
        // the next cycle.
        retry = std::exchange(state->retry, false);
    }
    // Without this the cached status would answer again and no new fetch would happen.
    if (retry) cache_.erase(key);
    if (error_wait_ && (retry || error_wait_->track_key != key)) error_wait_.reset();

    // Looked up before show_lyrics is tested, so a cached track publishes its status even while
    // lyrics are switched off.
    if (const auto hit = cache_.find(key); hit != cache_.end()) {
        auto state = lyrics_->lock();
        state->track_key = key;
        state->status = hit->second;
        return;
    }
    if (!show_lyrics) {
        auto state = lyrics_->lock();
        state->track_key = key;
        state->status = LyricsStatus::waiting();
        return;
    }

    if (error_wait_ && clock_.now() < error_wait_->until) return;  // the error stays published meanwhile

    {
        // Published in its own scope so the lock is released before the blocking fetch and readers
        // can see the search in progress.
        auto state = lyrics_->lock();
        state->track_key = key;
        state->status = LyricsStatus::of(LyricsStatus::Kind::Searching);
    }
    const double duration_s = std::chrono::duration<double>(snapshot->duration).count();
    LyricsStatus result = fetch_(snapshot->title, snapshot->artist, snapshot->album, duration_s);
    if (result.kind != LyricsStatus::Kind::Error) {
        cache_[key] = result;
        error_wait_.reset();
    } else {
        // A wait still set here belongs to this key, since another track's was reset above. Errors
        // in a row give 5, 10, 20, 40, 80, then 120 s, counted from the end of the fetch.
        const Duration length =
            error_wait_ ? std::min<Duration>(2 * error_wait_->length, kLyricsLongestErrorWait) : kLyricsFirstErrorWait;
        error_wait_ = ErrorWait{key, clock_.now() + length, length};
    }

    auto state = lyrics_->lock();
    if (state->track_key == key) state->status = std::move(result);  // else the track changed meanwhile
}

void lyrics_worker_loop(LyricsWorker& worker, const Clock& clock, const std::function<bool()>& keep_running) {
    while (!keep_running || keep_running()) {
        // The pause comes first, so the first cycle runs 400 ms after the start.
        clock.sleep_for(kLyricsCycle);
        worker.cycle();
    }
}

Result<std::shared_ptr<Guarded<LyricsState>>> spawn_lyrics_worker(std::shared_ptr<SharedRecord> shared,
                                                                  std::shared_ptr<Guarded<MediaState>> media,
                                                                  LyricsFetch fetch, const Clock& clock) {
    auto lyrics = std::make_shared<Guarded<LyricsState>>();
    if (!fetch) {
        // The lambda supplies the default LyricsService, because a std::function cannot carry
        // fetch_lyrics' default argument.
        fetch = [](const std::string& title, const std::string& artist, const std::string& album, double d) {
            return fetch_lyrics(title, artist, album, d);
        };
    }
    auto worker =
        std::make_shared<LyricsWorker>(std::move(shared), std::move(media), lyrics, std::move(fetch), clock);
    // The captured shared_ptr keeps the worker alive for the thread, while the clock is held by
    // reference only.
    const Status started = spawn_named_thread("lyrics", [worker, &clock] { lyrics_worker_loop(*worker, clock); });
    if (!started) return make_error("spawn lyrics worker: " + started.error());
    return lyrics;
}

}  // namespace orvane
