/*
 * Checks CPU, memory and process readings against a made-up /proc in a temporary folder, and at
 * the end against the real one. The tests write files, call a refresh method and then read the
 * getters, which show what the last refresh left. CPU share and command lines also depend on
 * earlier refreshes, so the order of writes and refreshes is part of those tests.
 */
#include <gtest/gtest.h>

#include "platform/system_info.h"
#include "support/fake_proc.h"
#include "support/temp_dir.h"

using namespace orvane;
using namespace orvane::test;

namespace {
// Sorted, so that comparisons do not depend on the order in which process folders are listed.
std::vector<std::string> names(const SystemInfo& info) {
    std::vector<std::string> out;
    for (const auto& p : info.processes()) out.push_back(p.name);
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

TEST(SystemInfo, CpuShareBetweenRefreshes) {
    TempDir proc;
    SystemInfo info(proc.path());
    // The baseline sums to 1000, with 700 idle and 100 iowait, so 200 is busy. The cpu0 and intr
    // lines must not be counted in.
    write_file(proc / "stat", "cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3 4\nintr 1 2 3\n");
    info.refresh_cpu();
    EXPECT_EQ(info.cpu_usage(), 0.0f);  // nothing to compare with yet
    // busy +60 (user 40, system 10, irq 10) of +200; iowait counts as idle.
    write_file(proc / "stat", "cpu  140 0 110 800 140 10 0 0 0 0\n");
    // The sum is now 1200 with 940 idle, so busy went from 200 to 260: 60 / 200 is 30 %.
    info.refresh_cpu();
    EXPECT_FLOAT_EQ(info.cpu_usage(), 30.0f);
    write_file(proc / "stat", "garbage\n");  // unreadable: the last value stays
    info.refresh_cpu();
    EXPECT_FLOAT_EQ(info.cpu_usage(), 30.0f);
    // The total has not moved since the last readable line, so the share would be 0 / 0; the
    // expected answer is 0, not NaN and not the earlier 30.
    write_file(proc / "stat", "cpu  140 0 110 800 140 10 0 0 0 0\n");  // no time passed since the last reading
    info.refresh_cpu();
    EXPECT_EQ(info.cpu_usage(), 0.0f);
}

TEST(SystemInfo, MemoryInBytes) {
    TempDir proc;
    SystemInfo info(proc.path());
    write_file(proc / "meminfo", "MemTotal:       16384000 kB\nMemFree:         1000 kB\nMemAvailable:    4096000 kB\n");
    info.refresh_memory();
    // The table's kB are 1024 bytes. The product, 16777216000, does not fit in 32 bits, hence the
    // ull.
    EXPECT_EQ(info.total_memory(), 16384000ull * 1024);
    EXPECT_EQ(info.available_memory(), 4096000ull * 1024);
    write_file(proc / "meminfo", "MemTotal:       2048 kB\nMemFree:         1024 kB\n");  // no MemAvailable
    info.refresh_memory();
    // MemFree stands in when MemAvailable is absent.
    EXPECT_EQ(info.available_memory(), 1024ull * 1024);
    std::filesystem::remove(proc / "meminfo");
    info.refresh_memory();
    // A missing file resets the total to 0, unlike the CPU share, which keeps its last value when
    // the file cannot be read.
    EXPECT_EQ(info.total_memory(), 0u);
}

TEST(SystemInfo, ProcessNamesFromArgvZeroElseTheShortName) {
    TempDir proc;
    write_fake_process(proc.path(), 10, "vrserver", {"/home/u/.steam/steam/steamapps/common/SteamVR/bin/linux64/vrserver", "--keepalive"});
    // Windows programs bring backslash paths, so both kinds of separator have to end the folder
    // part.
    write_fake_process(proc.path(), 11, "VRChat.exe", {"C:\\Program Files (x86)\\Steam\\steamapps\\common\\VRChat\\VRChat.exe", "--no-vr"});
    write_fake_process(proc.path(), 12, "kworker/0:1", {});                 // kernel thread: no command line
    write_fake_process(proc.path(), 13, "we (ird) name", {"", "x"});         // empty argv[0], parentheses in comm
    write_fake_process(proc.path(), 14, "tool", {"relative-tool"});
    write_fake_process(proc.path(), 15, "dir", {"/usr/bin/"});              // argv[0] ending in a separator
    // `self` and `stat` are not numeric folders, so neither may add to the six names expected
    // below.
    write_file(proc / "self" / "stat", "not a process folder");
    write_file(proc / "stat", "cpu 1 1 1 1\n");
    SystemInfo info(proc.path());
    info.refresh_processes();
    // Upper case sorts first in byte order. Processes 12, 13 and 15 fall back to the short name,
    // while 14 shows that a usable argv[0] wins over it.
    EXPECT_EQ(names(info), (std::vector<std::string>{"VRChat.exe", "dir", "kworker/0:1", "relative-tool", "vrserver",
                                                     "we (ird) name"}));
    for (const auto& p : info.processes()) {
        if (p.pid == 11) {
            EXPECT_EQ(p.args.at(1), "--no-vr");
        }
    }
}

TEST(SystemInfo, CommandLinesAreReadOncePerProcess) {
    TempDir proc;
    write_fake_process(proc.path(), 20, "game", {"/opt/game", "--first"}, 500);
    write_fake_process(proc.path(), 21, "other", {"/bin/other"}, 600);
    SystemInfo info(proc.path());
    info.refresh_processes();
    // The same process (pid, start time and short name): its command line is not read again.
    write_file(proc / "20" / "cmdline", std::string("/opt/game\0--second\0", 19));
    info.refresh_processes();
    // The marker tells a process that is not listed from one listed with no arguments.
    auto args_of = [&](int pid) {
        for (const auto& p : info.processes())
            if (p.pid == pid) return p.args;
        return std::vector<std::string>{"<gone>"};
    };
    EXPECT_EQ(args_of(20), (std::vector<std::string>{"/opt/game", "--first"}));
    // A new process under the same pid, or the same one after an exec, is read afresh.
    write_fake_process(proc.path(), 20, "game", {"/opt/game", "--third"}, 501);
    info.refresh_processes();
    EXPECT_EQ(args_of(20), (std::vector<std::string>{"/opt/game", "--third"}));
    // The pid and the start time 501 stay the same; only the short name changes, so a cache keyed
    // without it would return the old arguments.
    write_fake_process(proc.path(), 20, "VRChat.exe", {"Z:\\VRChat.exe"}, 501);
    info.refresh_processes();
    EXPECT_EQ(args_of(20), (std::vector<std::string>{"Z:\\VRChat.exe"}));
    std::filesystem::remove_all(proc / "21");
    info.refresh_processes();
    EXPECT_EQ(args_of(21), (std::vector<std::string>{"<gone>"}));
    EXPECT_EQ(info.processes().size(), 1u);
}

TEST(SystemInfo, RealProcIsReadable) {
    SystemInfo info;
    info.refresh_cpu();
    info.refresh_memory();
    info.refresh_processes();
    EXPECT_GT(info.total_memory(), 0u);
    EXPECT_LE(info.available_memory(), info.total_memory());
    const pid_t self = getpid();
    bool found = false;
    // Holds only while the test binary is named platform_tests; renaming it means changing this
    // too.
    for (const auto& p : info.processes()) found |= p.pid == self && p.name == "platform_tests";
    EXPECT_TRUE(found);
}
