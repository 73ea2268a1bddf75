#pragma once
// The "sysmon" worker: every 2 s samples CPU and memory into SysStats, and on the first sample and
// every third after it finds out whether VRChat runs in VR.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "base/clock.h"
#include "base/guarded.h"
#include "base/result.h"
#include "platform/system_info.h"
#include "sources/platform_detect.h"
#include "sources/sys_stats.h"

namespace orvane {

using SysStatsRecord = Guarded<SysStats>;

inline constexpr std::chrono::seconds sysmon_interval{2};
inline constexpr std::uint64_t platform_every = 3;

struct SysmonOptions {
    std::filesystem::path proc_root = "/proc";
    LogFinder newest_log;  // VRChat's newest log from the environment when empty
    const Clock* clock = &real_clock();  // must outlive the thread
};

class Sysmon {
public:
    explicit Sysmon(SysStatsRecord& stats, SysmonOptions options = {});

    // One sample, published.
    void sample();

private:
    SysStatsRecord& stats_;
    SysmonOptions options_;
    SystemInfo info_;
    std::vector<float> cpu_history_;
    std::vector<float> ram_history_;
    VrMode platform_ = VrMode::NotRunning;
    std::uint64_t counter_ = 0;
};

// Samples every 2 s for ever.
void sysmon_loop(std::shared_ptr<SysStatsRecord> stats, SysmonOptions options = {});

// Starts the detached thread "sysmon". Fails with "spawn sysmon".
Result<std::shared_ptr<SysStatsRecord>> spawn_sysmon(SysmonOptions options = {});

}  // namespace orvane
