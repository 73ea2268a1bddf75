#pragma once
// Time enters through a Clock so that tests can drive it: monotonic instants for pacing and ages,
// wall time for the local date and time, and sleeping (which a manual clock turns into advancing).
#include <chrono>
#include <mutex>

namespace orvane {

using SteadyClock = std::chrono::steady_clock;
using Instant = SteadyClock::time_point;
using Duration = std::chrono::nanoseconds;
using WallTime = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    virtual WallTime wall_now() const = 0;
    virtual void sleep_for(Duration d) const = 0;
};

// The real clocks of the machine.
const Clock& real_clock();

// A clock that moves only when told to. sleep_for advances it, so worker loops run without waiting.
class ManualClock : public Clock {
public:
    ManualClock();
    Instant now() const override;
    WallTime wall_now() const override;
    void sleep_for(Duration d) const override;

    void advance(Duration d);
    void set_wall(WallTime t);

private:
    mutable std::mutex mutex_;
    mutable Instant now_;
    mutable WallTime wall_;
};

// Seconds from `from` to `to`, negative when `to` lies before `from`, counted in Rep (double, or float
// where the caller compares with float settings).
template <typename Rep = double>
Rep seconds_between(Instant from, Instant to) {
    return std::chrono::duration<Rep>(to - from).count();
}

// Whole seconds from `from` to `to`; 0 when `to` lies before `from`.
unsigned long long whole_seconds_between(Instant from, Instant to);

}  // namespace orvane
