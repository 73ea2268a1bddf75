/*
 * Writes the two files in Linux's layout, so a reader can parse them like real ones. The start
 * time lands in field 22 of stat, counting the pid as field 1.
 */
#include "support/fake_proc.h"

#include "support/temp_dir.h"

namespace orvane::test {

void write_fake_process(const std::filesystem::path& proc, int pid, const std::string& comm,
                        const std::vector<std::string>& argv, std::uint64_t start_time) {
    const auto dir = proc / std::to_string(pid);
    write_file(dir / "stat", std::to_string(pid) + " (" + comm + ") S 1 1 1 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 " +
                                 std::to_string(start_time) + " 1000 10 18446744073709551615 0 0 0 0 0 0 0 0 0\n");
    std::string cmdline;
    // Every argument ends in a NUL, the last included; an empty argv leaves an empty file.
    for (const auto& a : argv) cmdline += a + '\0';
    write_file(dir / "cmdline", cmdline);
}

}  // namespace orvane::test
