// The system monitor's two kinds of sample: the plain one (CPU and memory, every 2 s) and the one
// with the platform detection (process table and, while VRChat runs without "--no-vr", its log).
#include <benchmark/benchmark.h>

#include "platform/system_info.h"
#include "sources/platform_detect.h"
#include "sources/sysmon.h"
#include "support/fake_proc.h"
#include "support/temp_dir.h"

using namespace orvane;
using namespace orvane::test;

namespace {
// A /proc of `count` processes, VRChat among them, and a log of 1 MB without markers (so the whole
// 512 KiB head is read and searched when VRChat's arguments do not decide).
struct Machine {
    TempDir proc;
    TempDir logs;
    std::filesystem::path log = logs / "output_log_2024.txt";

    Machine(int count, bool vrchat_reads_log) {
        write_file(proc / "stat", "cpu  1000 0 500 9000 10 0 0 0 0 0\n");
        write_file(proc / "meminfo", "MemTotal: 16000000 kB\nMemAvailable: 9000000 kB\n");
        for (int pid = 1; pid <= count; ++pid) {
            const std::string name = "worker-" + std::to_string(pid);
            write_fake_process(proc.path(), pid, name, {"/usr/lib/app/" + name, "--flag", "--other=value"});
        }
        write_fake_process(proc.path(), count + 1, "VRChat.exe",
                           {"C:\\Program Files (x86)\\Steam\\steamapps\\common\\VRChat\\VRChat.exe",
                            vrchat_reads_log ? "--profile=0" : "--no-vr"});
        write_file(log, std::string(1'000'000, 'l'));
    }
};
}  // namespace

static void BM_PlatformDetection(benchmark::State& st) {
    Machine machine(static_cast<int>(st.range(0)), st.range(1) != 0);
    SystemInfo info(machine.proc.path());
    info.refresh_processes();  // the command lines are cached after the first time, as in the monitor
    const LogFinder finder = [&] { return std::optional(machine.log); };
    for (auto _ : st) {
        info.refresh_processes();
        benchmark::DoNotOptimize(detect_platform(info.processes(), finder));
    }
}
// Second argument: 0 VRChat runs with "--no-vr" (no log read), 1 the log decides.
BENCHMARK(BM_PlatformDetection)->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMicrosecond);

static void BM_PlatformDetectionRealProc(benchmark::State& st) {
    SystemInfo info;
    info.refresh_processes();
    const LogFinder none = [] { return std::optional<std::filesystem::path>(); };
    for (auto _ : st) {
        info.refresh_processes();
        benchmark::DoNotOptimize(detect_platform(info.processes(), none));
    }
    st.counters["processes"] = static_cast<double>(info.processes().size());
}
BENCHMARK(BM_PlatformDetectionRealProc)->Unit(benchmark::kMicrosecond);

// A sample without the detection: CPU, memory and the publish, on the real /proc.
static void BM_SampleWithoutDetection(benchmark::State& st) {
    SysStatsRecord stats;
    SysmonOptions options;
    options.newest_log = [] { return std::optional<std::filesystem::path>(); };
    Sysmon monitor(stats, options);
    monitor.sample();  // sample 0 carries a detection; 1 and 2 do not
    int i = 1;
    for (auto _ : st) {
        if (i % 3 == 0) {
            st.PauseTiming();
            monitor.sample();
            st.ResumeTiming();
            ++i;
        }
        monitor.sample();
        ++i;
    }
}
BENCHMARK(BM_SampleWithoutDetection)->Unit(benchmark::kMicrosecond);
