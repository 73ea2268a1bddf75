#include "sources/cover_worker.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/eventually.h"
#include "support/test_images.h"
#include "support/threads.h"

namespace orvane {
namespace {

using test::Bytes;

ArtBytes art_of(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }
ArtBytes png_art(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return art_of(test::png_bytes(test::solid_image(16, 16, r, g, b)));
}

// make_album_cover, counting what it was given (by the first byte the tests vary: the buffer itself).
struct CountingMaker {
    std::shared_ptr<std::vector<const std::uint8_t*>> calls = std::make_shared<std::vector<const std::uint8_t*>>();
    CoverMaker maker() const {
        return [calls = calls](std::span<const std::uint8_t> bytes) {
            calls->push_back(bytes.data());
            return make_album_cover(bytes);
        };
    }
};

constexpr Duration no_wait{0};

TEST(CoverWorker, MakesTheNewestJobOnlyAndHandsItOverOnce) {
    CountingMaker counting;
    auto [jobs, worker] = make_cover_worker(counting.maker());
    EXPECT_EQ(worker.serve(no_wait), RecvStatus::Timeout);
    EXPECT_FALSE(jobs.take());

    // Three tracks went by before the worker came round: only the last is made.
    const ArtBytes one = png_art(255, 0, 0), two = png_art(0, 255, 0), three = png_art(0, 0, 255);
    jobs.request("one", one);
    jobs.request("two", two);
    jobs.request("three", three);
    EXPECT_EQ(worker.serve(no_wait), RecvStatus::Value);
    EXPECT_EQ(*counting.calls, (std::vector<const std::uint8_t*>{three->data()}));
    EXPECT_EQ(worker.serve(no_wait), RecvStatus::Timeout);

    const auto made = jobs.take();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->track_key, "three");
    EXPECT_EQ(made->bytes, three);
    ASSERT_TRUE(made->cover);
    EXPECT_EQ(made->cover->art.width, 320);
    EXPECT_EQ(made->cover->colour, (AlbumColour{0, 0, 210}));
    EXPECT_FALSE(jobs.take());  // taken once
}

TEST(CoverWorker, TheSameBytesAreNotDecodedTwice) {
    CountingMaker counting;
    auto [jobs, worker] = make_cover_worker(counting.maker());
    struct Case {
        const char* name;
        ArtBytes bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"a cover", png_art(10, 20, 30), true},
        {"bytes that are no image", art_of(Bytes{'n', 'o', 'p', 'e'}), false},
    };
    for (const auto& c : cases) {
        counting.calls->clear();
        // Asked again (the track came back after nothing played, or another key shares the bytes):
        // handed over again, made once.
        for (const char* key : {"song", "song", "same song elsewhere"}) {
            jobs.request(key, c.bytes);
            ASSERT_EQ(worker.serve(no_wait), RecvStatus::Value) << c.name;
            const auto made = jobs.take();
            ASSERT_TRUE(made) << c.name;
            EXPECT_EQ(made->track_key, key) << c.name;
            EXPECT_EQ(made->bytes, c.bytes) << c.name;
            EXPECT_EQ(made->cover != nullptr, c.decodes) << c.name;
        }
        EXPECT_EQ(counting.calls->size(), 1u) << c.name;
    }
    // Equal bytes in another buffer are another reading of the art: made again.
    const ArtBytes copy = std::make_shared<const Bytes>(*cases[0].bytes);
    counting.calls->clear();
    jobs.request("song", copy);
    worker.serve(no_wait);
    EXPECT_EQ(counting.calls->size(), 1u);
}

TEST(CoverWorker, AFailureOfTheMakerIsACoverThatDoesNotDecode) {
    auto [jobs, worker] = make_cover_worker([](std::span<const std::uint8_t>) -> Result<AlbumCover> {
        throw std::bad_alloc();
    });
    const ArtBytes bytes = png_art(1, 2, 3);
    jobs.request("song", bytes);
    EXPECT_EQ(worker.serve(no_wait), RecvStatus::Value);
    const auto made = jobs.take();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->bytes, bytes);
    EXPECT_FALSE(made->cover);
    // And the worker goes on.
    jobs.request("next", png_art(4, 5, 6));
    EXPECT_EQ(worker.serve(no_wait), RecvStatus::Value);
}

// A maker that holds each call until the test lets it go, so a job can be caught half-way.
class GatedMaker {
public:
    CoverMaker maker() {
        return [this](std::span<const std::uint8_t> bytes) {
            std::unique_lock lock(mutex_);
            started_.push_back(bytes.data());
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_ >= started_.size(); });
            return make_album_cover(bytes);
        };
    }
    // Waits until `n` calls have started.
    void wait_started(std::size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_.size() >= n; });
    }
    void release_all() {
        std::lock_guard lock(mutex_);
        released_ = static_cast<std::size_t>(-1);
        changed_.notify_all();
    }
    std::vector<const std::uint8_t*> started() {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<const std::uint8_t*> started_;
    std::size_t released_ = 0;
};

TEST(CoverWorker, ThreadSkipsTracksThatWentByWhileItWasBusyAndEndsWithTheWindowsEnd) {
    static GatedMaker gate;  // outlives the detached thread
    auto spawned = spawn_cover_worker(gate.maker());
    ASSERT_TRUE(spawned);
    std::optional<CoverJobs> jobs = std::move(*spawned);
    EXPECT_TRUE(test::eventually([] { return test::thread_named("album-art"); }));

    const ArtBytes one = png_art(255, 0, 0), two = png_art(0, 255, 0), three = png_art(0, 0, 255);
    jobs->request("one", one);
    gate.wait_started(1);
    // While "one" is being made, two more tracks go by.
    jobs->request("two", two);
    jobs->request("three", three);
    gate.release_all();

    std::shared_ptr<const MadeCover> last;
    ASSERT_TRUE(test::eventually([&] {
        if (auto made = jobs->take()) last = made;
        return last && last->track_key == "three";
    }));
    ASSERT_TRUE(last->cover);
    EXPECT_EQ(gate.started(), (std::vector<const std::uint8_t*>{one->data(), three->data()}));

    jobs.reset();  // the window's end goes: the thread ends
    EXPECT_TRUE(test::eventually([] { return !test::thread_named("album-art"); }));
}

}  // namespace
}  // namespace orvane
