#pragma once
// CPU use, memory and the process table, read from /proc (its root is a parameter so tests can hand
// in a made-up one).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orvane {

struct ProcessInfo {
    int pid = 0;
    // The last element of argv[0], split at "/" and "\\" (Wine shows "C:\\...\\VRChat.exe"); the
    // kernel's short name when argv[0] is empty.
    std::string name;
    std::vector<std::string> args;  // argv, argv[0] included
};

class SystemInfo {
public:
    explicit SystemInfo(std::filesystem::path proc_root = "/proc");

    // Total CPU use in percent between this refresh and the one before; 0 on the first.
    void refresh_cpu();
    float cpu_usage() const { return cpu_percent_; }

    // MemTotal and MemAvailable in bytes; both 0 when they cannot be read.
    void refresh_memory();
    std::uint64_t total_memory() const { return mem_total_; }
    std::uint64_t available_memory() const { return mem_available_; }

    // Every process's name and arguments. A process's command line is read once and kept while the
    // same process (pid and start time) lives.
    void refresh_processes();
    const std::vector<ProcessInfo>& processes() const { return processes_; }

private:
    std::filesystem::path root_;
    std::uint64_t last_busy_ = 0;
    std::uint64_t last_total_ = 0;
    bool have_cpu_ = false;
    float cpu_percent_ = 0;
    std::uint64_t mem_total_ = 0;
    std::uint64_t mem_available_ = 0;
    std::vector<ProcessInfo> processes_;
    // By pid: what identifies the process (start time and short name) and what was read of it.
    struct Known {
        std::uint64_t start_time = 0;
        std::string comm;
        ProcessInfo info;
    };
    std::map<int, Known> known_;
};

// The process name from argv[0] (split at both separators), else `comm`.
std::string process_name(const std::string& argv0, const std::string& comm);

}  // namespace orvane
