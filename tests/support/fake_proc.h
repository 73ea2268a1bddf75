#pragma once
// Made-up /proc entries for tests and benchmarks of the process table.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::test {

// <proc>/<pid>/stat and cmdline of one process.
void write_fake_process(const std::filesystem::path& proc, int pid, const std::string& comm,
                        const std::vector<std::string>& argv, std::uint64_t start_time = 1000);

}  // namespace orvane::test
