/*
 * Compares a name with each thread's comm file under /proc/self/task. Linux keeps at most 15 bytes
 * of a thread name, so a longer one never matches.
 */
#include "support/threads.h"

#include <filesystem>
#include <fstream>

namespace orvane::test {

bool thread_named(const std::string& name) {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) return true;
    }
    return false;
}

}  // namespace orvane::test
