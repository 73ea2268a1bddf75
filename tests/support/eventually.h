#pragma once
// Waiting on a real peer (a player, a bus): asks `done` every 50 ms until it holds or the time is up.
#include <chrono>
#include <functional>
#include <thread>

namespace orvane::test {

inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

}  // namespace orvane::test
