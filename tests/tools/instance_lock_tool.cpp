// A process that takes a settings folder's lock the way the program does, for the tests of the lock
// across processes:
//   instance_lock_tool FOLDER exit     takes it and ends at once
//   instance_lock_tool FOLDER stay     takes it and waits to be ended
//   instance_lock_tool FOLDER spawn    takes it, starts `sleep 600` and waits to be ended
//   instance_lock_tool FOLDER reopen   takes it, opens and closes the lock file once more, and waits
// First it prints "taken PID", "held PID" (the holder another copy wrote; 0 when none can be told) or
// "error WHY".
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "platform/instance_lock.h"

extern char** environ;

using namespace orvane;

int main(int argc, char** argv) {
    const std::string_view mode = argc == 3 ? argv[2] : "";
    if (mode != "exit" && mode != "stay" && mode != "spawn" && mode != "reopen") {
        std::fprintf(stderr, "usage: instance_lock_tool FOLDER exit|stay|spawn|reopen\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    auto lock = take_instance_lock(folder);
    if (!lock) {
        std::printf("error %s\n", lock.error().c_str());
        return 1;
    }
    if (!lock->held()) {
        std::printf("held %d\n", static_cast<int>(instance_lock_holder(folder).value_or(0)));
        return 0;
    }
    std::printf("taken %d\n", static_cast<int>(::getpid()));
    std::fflush(stdout);
    if (mode == "exit") return 0;
    if (mode == "spawn") {
        char sleep_name[] = "sleep", seconds[] = "600";
        char* child_argv[] = {sleep_name, seconds, nullptr};
        pid_t child = 0;
        // Its output goes nowhere, so that the test's pipe closes when this process ends.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&child, "sleep", &actions, nullptr, child_argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return 1;
        std::printf("child %d\n", static_cast<int>(child));
    }
    if (mode == "reopen") {
        // What drops a POSIX record lock: another descriptor of the file, closed.
        const int again = ::open((folder / instance_lock_file_name).c_str(), O_RDONLY | O_CLOEXEC);
        if (again < 0) return 1;
        ::close(again);
        std::printf("reopened\n");
    }
    std::fflush(stdout);
    for (;;) ::pause();
}
