/*
 * Drives Sysmon over a temporary directory laid out like /proc. A test writes counters, memory
 * figures and processes through FakeProc, calls sample(), and reads what was published through the
 * snapshot of the SysStatsRecord. CPU load is the difference between two refreshes, so the first
 * sample only sets a baseline. The last test lets spawn_sysmon run the sampling on its own thread,
 * paced by a ParkingClock.
 */
#include <gtest/gtest.h>

#include <thread>

#include "sources/sysmon.h"
#include "support/fake_proc.h"
#include "support/parking_clock.h"
#include "support/temp_dir.h"
#include "support/threads.h"

using namespace orvane;
using namespace orvane::test;
using namespace std::chrono_literals;

namespace {
// A made-up /proc whose counters the test moves sample by sample.
struct FakeProc {
    TempDir root;
    // Running totals, as in the real /proc/stat: they only grow, and each file written holds the
    // sums so far.
    std::uint64_t busy = 0, idle = 0;

    // The next refresh sees `percent` % of 100 ticks busy.
    void cpu_next(int percent) {
        // For example cpu_next(50) and then cpu_next(25) move busy/idle from 50/50 to 75/125, a
        // step of 25 busy ticks in 100. The percentage must lie in 0 to 100, as a negative step
        // would wrap in the unsigned totals.
        busy += static_cast<std::uint64_t>(percent);
        idle += static_cast<std::uint64_t>(100 - percent);
        write_file(root / "stat", "cpu  " + std::to_string(busy) + " 0 0 " + std::to_string(idle) + " 0 0 0 0 0 0\n");
    }
    void memory(std::uint64_t total_kib, std::uint64_t available_kib) {
        write_file(root / "meminfo", "MemTotal: " + std::to_string(total_kib) + " kB\nMemAvailable: " +
                                         std::to_string(available_kib) + " kB\n");
    }
    void process(int pid, const std::string& comm, const std::vector<std::string>& argv) {
        write_fake_process(root.path(), pid, comm, argv);
    }
    SysmonOptions options(const Clock* clock = &real_clock()) {
        SysmonOptions o;
        o.proc_root = root.path();
        // No log is ever found, so the platform follows from the arguments and the process list
        // alone.
        o.newest_log = [] { return std::optional<std::filesystem::path>(); };
        o.clock = clock;
        return o;
    }
};

}  // namespace

TEST(Sysmon, FirstSampleIsNotReadyButKnowsThePlatform) {
    FakeProc proc;
    proc.cpu_next(50);
    // 8 GiB in total with 2 GiB available leaves 6 GiB used, the 0.75 expected in the history
    // below.
    proc.memory(8 * 1024 * 1024, 2 * 1024 * 1024);
    proc.process(1, "VRChat.exe", {"C:\\VRChat\\VRChat.exe", "--no-vr"});
    SysStatsRecord stats;
    Sysmon monitor(stats, proc.options());
    monitor.sample();
    const SysStats s = stats.snapshot();
    EXPECT_FALSE(s.ready);
    EXPECT_TRUE(s.cpu_history.empty());
    EXPECT_TRUE(s.ram_history.empty());
    EXPECT_EQ(s.platform, VrMode::Desktop);
    EXPECT_DOUBLE_EQ(s.ram_total_gib, 8.0);
    EXPECT_DOUBLE_EQ(s.ram_used_gib, 6.0);

    proc.cpu_next(25);
    monitor.sample();
    const SysStats t = stats.snapshot();
    EXPECT_TRUE(t.ready);
    EXPECT_EQ(t.cpu_history, std::vector<float>{0.25f});
    EXPECT_EQ(t.ram_history, std::vector<float>{0.75f});
    EXPECT_FLOAT_EQ(t.cpu_percent, 25.0f);
}

TEST(Sysmon, HistoriesKeepTheLast48Samples) {
    FakeProc proc;
    proc.memory(1000, 1000);
    SysStatsRecord stats;
    Sysmon monitor(stats, proc.options());
    std::vector<float> expected;
    for (int i = 0; i < 50; ++i) {
        proc.cpu_next(i);
        // Sample 0 has nothing to be compared with; sample i then shows i percent.
        if (i >= 1) expected.push_back(static_cast<float>(i) / 100.0f);
        monitor.sample();
    }
    const SysStats s = stats.snapshot();
    // These must stop the test on failure, because the loop below indexes up to 47. What is left
    // of the expected values runs from 0.02 to 0.49.
    ASSERT_EQ(s.cpu_history.size(), 48u);
    ASSERT_EQ(s.ram_history.size(), 48u);
    // 49 values were appended (sample 0 adds none); the oldest one fell out.
    expected.erase(expected.begin());
    for (std::size_t k = 0; k < 48; ++k) EXPECT_NEAR(s.cpu_history[k], expected[k], 1e-6) << k;
    EXPECT_EQ(s.ram_history.front(), 0.0f);
}

TEST(Sysmon, PlatformIsExaminedEveryThirdSample) {
    FakeProc proc;
    proc.cpu_next(0);
    proc.memory(0, 0);  // no memory figures: the share counts against a total of 1
    SysStatsRecord stats;
    Sysmon monitor(stats, proc.options());
    monitor.sample();
    EXPECT_EQ(stats.snapshot().platform, VrMode::NotRunning);
    proc.process(42, "VRChat.exe", {"VRChat.exe"});
    proc.process(43, "vrserver", {"/opt/steamvr/vrserver"});
    // Sample 0 examined the process table while it was empty. Samples 1 and 2 keep that answer
    // although both processes are there by now, and sample 3 looks again.
    for (int i = 1; i <= 2; ++i) {
        monitor.sample();
        EXPECT_EQ(stats.snapshot().platform, VrMode::NotRunning) << i;
    }
    monitor.sample();
    EXPECT_EQ(stats.snapshot().platform, VrMode::Vr);
    EXPECT_EQ(stats.snapshot().ram_history.back(), 0.0f);
}

TEST(Sysmon, SpawnedMonitorSamplesEveryTwoSeconds) {
    static FakeProc proc;  // the parked worker keeps using it after the test
    proc.cpu_next(10);
    proc.memory(4096, 1024);
    proc.process(7, "VRChat.exe", {"VRChat.exe", "--no-vr"});
    static ParkingClock clock(5);
    // Read before the worker starts, since its sleeps move this clock.
    const Instant start = clock.now();
    auto stats = spawn_sysmon(proc.options(&clock));
    ASSERT_TRUE(stats.ok());
    // Waits in real time, at most about 5 s, because the worker is a real thread even though its
    // clock is not.
    for (int i = 0; i < 1000 && !clock.parked(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(clock.parked());
    // Six samples (the sixth before the parked sleep), 2 s apart.
    EXPECT_EQ(clock.now() - start, 10s);
    const SysStats s = (*stats)->snapshot();
    EXPECT_TRUE(s.ready);
    // Six samples less the baseline. The counters stand still after the first one, yet each later
    // sample still adds an entry.
    EXPECT_EQ(s.cpu_history.size(), 5u);
    EXPECT_EQ(s.platform, VrMode::Desktop);
    EXPECT_TRUE(orvane::test::thread_named("sysmon"));
}
