#include "platform/program_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace orvane {

namespace {

// The path a process's executable was started from (empty when it cannot be read), and whether that
// file has been removed or replaced since: the kernel then marks the path with " (deleted)".
struct Executable {
    std::string path;
    bool replaced = false;
};

Executable executable_of(const std::filesystem::path& exe_link) {
    std::error_code ec;
    Executable exe{std::filesystem::read_symlink(exe_link, ec).string()};
    if (ec) return {};
    constexpr std::string_view deleted = " (deleted)";
    if (exe.path.ends_with(deleted)) {
        exe.path.resize(exe.path.size() - deleted.size());
        exe.replaced = true;
    }
    return exe;
}

}  // namespace

bool runs_this_program(pid_t pid) {
    if (pid <= 0) return false;
    const std::filesystem::path theirs = "/proc/" + std::to_string(pid) + "/exe";
    const std::filesystem::path ours = "/proc/self/exe";
    struct stat their_file {}, our_file {};
    if (::stat(theirs.c_str(), &their_file) != 0) return false;  // gone, or another user's
    if (::stat(ours.c_str(), &our_file) == 0 && their_file.st_dev == our_file.st_dev &&
        their_file.st_ino == our_file.st_ino) {
        return true;
    }
    // Not the same file: the same program only when one of the two was replaced at the same path.
    const Executable their_exe = executable_of(theirs), our_exe = executable_of(ours);
    return !their_exe.path.empty() && their_exe.path == our_exe.path && (their_exe.replaced || our_exe.replaced);
}

}  // namespace orvane
