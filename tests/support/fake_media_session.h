/*
 * Answers the media calls of the code under test from a script and notes what was asked.
 * FakeSession keeps no state of its own: each call locks the shared FakeWorld, updates an
 * observation where there is one and returns what the test put there. A test reading or changing
 * the world while another thread uses the session has to hold the same mutex.
 */
#pragma once
// A media session in memory, for the watcher's tests and for start-up in the window's tests.
#include <pthread.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/media_session.h"

namespace orvane::test {

// What the fake player layer reports, and what was asked of it; shared with the test because a
// spawned watcher owns its session.
struct FakeWorld {
    std::mutex mutex;
    bool connect_fails = false;
    bool player_fails = false;
    std::optional<std::string> player = "org.mpris.MediaPlayer2.fake";
    Result<PlayerReading> reading = PlayerReading{};
    // Left empty, read_art answers with an error.
    std::function<Result<std::vector<std::uint8_t>>(const std::string&)> art;
    // Observations.
    bool connected = false;
    int connects = 0;
    int disconnects = 0;
    int art_reads = 0;
    std::vector<std::string> calls;  // "read" and the commands, in order
    std::string reader_thread;
};

class FakeSession final : public MediaSession {
public:
    explicit FakeSession(std::shared_ptr<FakeWorld> w) : w_(std::move(w)) {}
    bool connected() override {
        std::lock_guard l(w_->mutex);
        return w_->connected;
    }
    Status connect() override {
        std::lock_guard l(w_->mutex);
        ++w_->connects;
        // The attempt is already counted, so connects includes failures, and connected keeps its
        // earlier value.
        if (w_->connect_fails) return make_error("no bus");
        w_->connected = true;
        return ok_status();
    }
    void disconnect() override {
        std::lock_guard l(w_->mutex);
        ++w_->disconnects;
        w_->connected = false;
    }
    Result<std::optional<std::string>> current_player() override {
        std::lock_guard l(w_->mutex);
        // An error is a different answer from an empty player, which means the lookup worked and
        // found nobody.
        if (w_->player_fails) return make_error("ListNames failed");
        return w_->player;
    }
    Result<PlayerReading> read(const std::string&) override {
        std::lock_guard l(w_->mutex);
        w_->calls.push_back("read");
        // Linux thread names take at most 16 bytes with the terminator; a shorter buffer could
        // make the call fail.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        w_->reader_thread = name;
        return w_->reading;
    }
    Result<std::vector<std::uint8_t>> read_art(const std::string& url, std::size_t max_bytes) override {
        std::lock_guard l(w_->mutex);
        ++w_->art_reads;
        // A wrong limit fails the test but the call still goes on to answer.
        EXPECT_EQ(max_bytes, 16'000'000u);
        if (!w_->art) return make_error("no art");
        // Runs with the mutex held, so the callback must not lock it again.
        return w_->art(url);
    }
    Status send(const std::string&, MediaCommand command) override {
        std::lock_guard l(w_->mutex);
        w_->calls.push_back(command == MediaCommand::PlayPause ? "play-pause"
                            : command == MediaCommand::Next    ? "next"
                                                               : "previous");
        return ok_status();
    }

private:
    std::shared_ptr<FakeWorld> w_;
};

}  // namespace orvane::test
