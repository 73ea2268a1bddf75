#pragma once
// What a start does while another copy holds its settings folder's lock (instance_lock.h): it asks
// that copy to come to the front (front_request.h) and waits for its answer, taking the lock itself
// as soon as it is free. A copy that was closing when it was asked never answers and lets go of the
// lock as it ends, so the start then runs in its place: a close followed at once by a start never
// leaves nothing running.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/instance_lock.h"

namespace orvane {

// A holder that has not answered is asked again this often: requests that come together reach it
// as one signal, and its answer goes to one of their senders alone.
inline constexpr std::chrono::milliseconds ask_again_after{500};

class RunningCopyRequest {
public:
    enum class Outcome {
        Waiting,   // the lock is held elsewhere and no copy has answered yet
        Answered,  // a running copy brought its window forward: this start ends
        Free,      // the lock was free: this start holds it now (take_lock) and runs
    };

    explicit RunningCopyRequest(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Takes the lock when it is free; else asks the copy that holds it (once, and again each
    // ask_again_after while it has not answered) and waits up to `wait` for an answer.
    Outcome step(std::chrono::milliseconds wait);
    // The lock taken when step gave Free.
    InstanceLock take_lock() { return std::move(lock_); }
    // The copies asked so far.
    const std::vector<pid_t>& asked() const { return asked_; }

private:
    std::filesystem::path folder_;
    std::vector<pid_t> asked_;
    std::chrono::steady_clock::time_point last_ask_;
    InstanceLock lock_;
};

}  // namespace orvane
