/*
 * Turns raw system figures into a published record of CPU load, memory use and the VR mode. The
 * loop thread alone owns the sampler with its histories and counter; readers share only the locked
 * record, which each sample overwrites under a single lock. The sample counter decides when
 * processes are looked at and when the history begins.
 */
#include "sources/sysmon.h"

#include "platform/thread.h"
#include "platform/vrchat_logs.h"

namespace orvane {

namespace {
void push_bounded(std::vector<float>& history, float value) {
    history.push_back(value);
    // The 49th value pushes out the oldest, so at one sample every 2 s the history spans about 96
    // s.
    if (history.size() > stats_history_len) history.erase(history.begin());
}

constexpr double gib = 1024.0 * 1024.0 * 1024.0;
}  // namespace

Sysmon::Sysmon(SysStatsRecord& stats, SysmonOptions options)
    : stats_(stats), options_(std::move(options)), info_(options_.proc_root) {
    if (!options_.newest_log) options_.newest_log = [] { return newest_output_log(); };
}

void Sysmon::sample() {
    info_.refresh_cpu();
    info_.refresh_memory();
    // True for counter 0, 3, 6 and so on, about every 6 s; samples in between publish the
    // platform_ kept from the last detection.
    if (counter_ % platform_every == 0) {
        info_.refresh_processes();
        platform_ = detect_platform(info_.processes(), options_.newest_log);
    }
    const double total = static_cast<double>(info_.total_memory());
    const double used = static_cast<double>(info_.total_memory() - info_.available_memory());
    const float cpu = info_.cpu_usage();
    if (counter_ >= 1) {
        push_bounded(cpu_history_, cpu / 100.0f);
        // A total of zero is divided as 1, which avoids dividing by zero.
        push_bounded(ram_history_, static_cast<float>(used / (total == 0 ? 1.0 : total)));
    }
    {
        auto s = stats_.lock();
        s->cpu_history = cpu_history_;
        s->ram_history = ram_history_;
        s->ram_used_gib = used / gib;
        s->ram_total_gib = total / gib;
        s->cpu_percent = cpu;
        s->ready = counter_ >= 1;
        s->platform = platform_;
    }
    ++counter_;
}

void sysmon_loop(std::shared_ptr<SysStatsRecord> stats, SysmonOptions options) {
    const Clock& clock = *options.clock;
    Sysmon monitor(*stats, std::move(options));
    for (;;) {
        monitor.sample();
        clock.sleep_for(sysmon_interval);
    }
}

Result<std::shared_ptr<SysStatsRecord>> spawn_sysmon(SysmonOptions options) {
    auto stats = std::make_shared<SysStatsRecord>();
    const Status started =
        spawn_named_thread("sysmon", [stats, options = std::move(options)] { sysmon_loop(stats, options); });
    if (!started) return make_error("spawn sysmon");
    return stats;
}

}  // namespace orvane
