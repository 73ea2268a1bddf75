/*
 * Samples CPU load, memory and the process table from text files under a proc root, each through
 * its own refresh call whose result the getters then hand out. CPU load is a difference between
 * two samples, so it needs two refreshes to mean anything. The process refresh carries a cache
 * from one pass to the next, so that a command line is read again only when the process behind a
 * pid has changed. Files that cannot be read lead to empty, zero or unchanged results, not to
 * errors.
 */
#include "platform/system_info.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/file_read.h"

namespace orvane {

namespace {
constexpr std::size_t stat_limit = 4096;
constexpr std::size_t meminfo_limit = 16384;
constexpr std::size_t cmdline_limit = 128 * 1024;

// Reads the next unsigned decimal number at or after `pos`, moving past it.
bool next_number(std::string_view text, std::size_t& pos, std::uint64_t& value) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    // Parsing stops at the first character that is no digit, so "16384 kB" gives 16384 and leaves
    // `pos` at the blank.
    const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (ec != std::errc()) return false;
    pos = static_cast<std::size_t>(end - text.data());
    return true;
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The short name and start time from /proc/<pid>/stat: "pid (comm) state ppid ... starttime ...",
// where comm may itself hold spaces and parentheses.
bool parse_stat(std::string_view text, std::string& comm, std::uint64_t& start_time) {
    const auto open = text.find('(');
    // The last ")" ends the name, since the name may contain one: "7 (a) b) S 1" gives "a) b".
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
    comm.assign(text.substr(open + 1, close - open - 1));
    // Fields after ")": state is field 3, starttime field 22.
    std::size_t pos = close + 1;
    // `field` is the number of the last field passed. The loop skips fields 3 to 21, which leaves
    // `pos` just before field 22; a line that ends sooner fails the check below.
    int field = 2;
    while (pos < text.size() && field < 21) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        while (pos < text.size() && text[pos] != ' ') ++pos;
        ++field;
    }
    return field == 21 && next_number(text, pos, start_time);
}
}  // namespace

std::string process_name(const std::string& argv0, const std::string& comm) {
    const auto cut = argv0.find_last_of("/\\");
    std::string name = cut == std::string::npos ? argv0 : argv0.substr(cut + 1);
    return name.empty() ? comm : name;
}

SystemInfo::SystemInfo(std::filesystem::path proc_root) : root_(std::move(proc_root)) {}

void SystemInfo::refresh_cpu() {
    auto text = read_file_head(root_ / "stat", stat_limit);
    if (!text) return;
    const std::string_view t = *text;
    // The blank matters: it picks the line with the sum over all processors, not "cpu0" and its
    // like.
    if (!t.starts_with("cpu ")) return;
    std::size_t pos = 4;
    // user nice system idle iowait irq softirq steal (guest time is already inside user and nice)
    std::uint64_t v[8] = {};
    int n = 0;
    while (n < 8 && next_number(t, pos, v[n])) ++n;
    // Fewer than four numbers would lack the idle time. Later ones that are absent stay 0, so
    // reading v[4] below is fine with n at 4.
    if (n < 4) return;
    std::uint64_t total = 0;
    for (int i = 0; i < n; ++i) total += v[i];
    const std::uint64_t idle = v[3] + v[4];
    const std::uint64_t busy = total - idle;
    // The counters are unsigned, so differences are taken only when they grew. From busy 300 of
    // 1000 to busy 350 of 1200 is 50 of 200, or 25 percent.
    if (have_cpu_ && total > last_total_) {
        const double d_busy = busy > last_busy_ ? static_cast<double>(busy - last_busy_) : 0.0;
        const double d_total = static_cast<double>(total - last_total_);
        cpu_percent_ = static_cast<float>(std::clamp(d_busy / d_total * 100.0, 0.0, 100.0));
    } else if (have_cpu_) {
        cpu_percent_ = 0;
    }
    // The early returns above skip this, so after a failed read the next good one measures from
    // the last good sample.
    last_busy_ = busy;
    last_total_ = total;
    have_cpu_ = true;
}

void SystemInfo::refresh_memory() {
    // Cleared first, so a failed read shows as 0 and not as old figures.
    mem_total_ = mem_available_ = 0;
    auto text = read_file_head(root_ / "meminfo", meminfo_limit);
    if (!text) return;
    std::uint64_t total = 0, available = 0, free = 0;
    bool have_available = false;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, colon);
        std::size_t pos = colon + 1;
        std::uint64_t kib = 0;
        if (!next_number(line, pos, kib)) continue;
        if (key == "MemTotal") total = kib;
        else if (key == "MemAvailable") available = kib, have_available = true;
        else if (key == "MemFree") free = kib;
    }
    mem_total_ = total * 1024;
    // MemFree stands in when there is no MemAvailable line. The cap at `total` keeps a caller's
    // total minus available from wrapping below zero.
    mem_available_ = std::min(have_available ? available : free, total) * 1024;
}

void SystemInfo::refresh_processes() {
    processes_.clear();
    // Only processes met in this pass go in here, and it replaces `known_` at the end, so entries
    // of ended processes drop out.
    std::map<int, Known> seen;
    std::error_code ec;
    std::filesystem::directory_iterator it(root_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // At most nine digits always fit an int, so stoi cannot throw here.
        if (!all_digits(entry) || entry.size() > 9) continue;
        const int pid = std::stoi(entry);
        auto stat = read_file_head(it->path() / "stat", stat_limit);
        std::string comm;
        std::uint64_t start_time = 0;
        if (!stat || !parse_stat(*stat, comm, start_time)) continue;  // gone meanwhile
        // The short name belongs to the identity too: an exec (Wine renaming itself to the game's
        // executable, a launcher replacing itself) keeps pid and start time but changes it.
        auto known = known_.find(pid);
        // A pid alone is not enough, because the system reuses pids. On a match the entry moves
        // over to `seen` without reading cmdline again.
        if (known != known_.end() && known->second.start_time == start_time && known->second.comm == comm) {
            processes_.push_back(known->second.info);
            seen.emplace(pid, std::move(known->second));
            continue;
        }
        ProcessInfo info;
        info.pid = pid;
        if (auto cmdline = read_file_head(it->path() / "cmdline", cmdline_limit)) {
            std::string_view rest = *cmdline;
            while (!rest.empty()) {
                // Each argument ends in a NUL, so "a\0\0b\0" gives "a", an empty argument and "b".
                // An empty cmdline gives no arguments, and the name then comes from `comm`.
                const auto nul = rest.find('\0');
                info.args.emplace_back(rest.substr(0, nul));
                if (nul == std::string_view::npos) break;
                rest = rest.substr(nul + 1);
            }
        }
        info.name = process_name(info.args.empty() ? std::string() : info.args[0], comm);
        processes_.push_back(info);
        // `info` is moved from here, so the copy into `processes_` has to come first.
        seen.emplace(pid, Known{start_time, std::move(comm), std::move(info)});
    }
    known_ = std::move(seen);
}

}  // namespace orvane
