#include "base/clock.h"

#include <thread>

namespace orvane {

namespace {
class RealClock final : public Clock {
public:
    Instant now() const override { return SteadyClock::now(); }
    WallTime wall_now() const override { return std::chrono::system_clock::now(); }
    void sleep_for(Duration d) const override { std::this_thread::sleep_for(d); }
};
}  // namespace

// Never destroyed: detached workers keep sleeping on it while the process runs its exit handlers.
const Clock& real_clock() {
    static const RealClock* const clock = new RealClock;
    return *clock;
}

// Starts an hour in, so that instants "in the past" of a test never underflow the epoch.
ManualClock::ManualClock()
    : now_(Instant{} + std::chrono::hours(1)), wall_(std::chrono::system_clock::from_time_t(1'767'225'600)) {}

Instant ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

WallTime ManualClock::wall_now() const {
    std::lock_guard lock(mutex_);
    return wall_;
}

void ManualClock::sleep_for(Duration d) const {
    {
        std::lock_guard lock(mutex_);
        now_ += d;
        wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
    }
    std::this_thread::yield();
}

void ManualClock::advance(Duration d) { sleep_for(d); }

void ManualClock::set_wall(WallTime t) {
    std::lock_guard lock(mutex_);
    wall_ = t;
}

unsigned long long whole_seconds_between(Instant from, Instant to) {
    if (to <= from) return 0;
    return static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::seconds>(to - from).count());
}

}  // namespace orvane
