#pragma once
// A manual clock for spawned workers: it lets the worker sleep `budget` times (advancing at once, as
// ManualClock does) and then parks it for good, so a test can look at what the worker published
// without the worker spinning on. Keep it alive for the rest of the program (a static).
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "base/clock.h"

namespace orvane::test {

class ParkingClock : public ManualClock {
public:
    explicit ParkingClock(int budget) : left_(budget) {}
    void sleep_for(Duration d) const override {
        if (left_.fetch_sub(1) <= 0) {
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }
        {
            std::lock_guard lock(mutex_);
            sleeps_.push_back(d);
        }
        ManualClock::sleep_for(d);
    }
    // Whether the worker has used up its budget and is parked (or about to be).
    bool parked() const { return left_.load() < 0; }
    std::vector<Duration> sleeps() const {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

private:
    mutable std::atomic<int> left_;
    mutable std::mutex mutex_;
    mutable std::vector<Duration> sleeps_;
};

}  // namespace orvane::test
