// Copies of the program's one-copy machinery in processes of their own, for the tests of the settings
// folder's lock and of front requests across processes. Every copy holds the front-request signal
// first, as the program does, so a request that comes before it waits for one never ends it.
//   running_copy_tool FOLDER exit           takes the lock and ends at once
//   running_copy_tool FOLDER stay           takes it and waits to be ended, never answering
//   running_copy_tool FOLDER spawn          takes it, starts `sleep 600` and waits to be ended
//   running_copy_tool FOLDER reopen         takes it, opens and closes the lock file once more, and waits
//   running_copy_tool FOLDER answer         takes it and answers every front request, printing
//                                           "front N from PID"; a worker sleeping in poll(2) prints
//                                           "interrupted" if a signal ever cuts its wait short
//   running_copy_tool FOLDER close-after MS takes it and answers no request: it ends MS milliseconds
//                                           after the first, as a copy whose window was just closed
// These first print "taken PID", or "held PID" (the holder that another copy is; 0 when none can be
// told) and end, or "none WHY" and end when no lock can be had.
//   running_copy_tool FOLDER start SECONDS  a later start: takes the lock or asks its holder to come
//                                           forward for up to SECONDS, printing "runs" (the lock was
//                                           or came free), "answered" or "unanswered"
//   running_copy_tool ask PID               sends one front request, printing "sent" or "refused WHY"
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "platform/front_request.h"
#include "platform/instance_lock.h"
#include "platform/running_copy.h"

extern char** environ;

using namespace orvane;

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int usage() {
    std::fprintf(stderr,
                 "usage: running_copy_tool FOLDER exit|stay|spawn|reopen|answer|close-after MS|start SECONDS\n"
                 "       running_copy_tool ask PID\n");
    return 2;
}

int later_start(const std::filesystem::path& folder, double seconds) {
    RunningCopyRequest request(folder);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        switch (request.step(std::chrono::milliseconds(50))) {
            case RunningCopyRequest::Outcome::Free: say("runs"); return 0;
            case RunningCopyRequest::Outcome::Answered: say("answered"); return 0;
            case RunningCopyRequest::Outcome::Waiting: break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            say("unanswered");
            return 0;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!hold_front_requests()) return 1;
    if (argc == 3 && std::string_view(argv[1]) == "ask") {
        const Status sent = send_front_request(static_cast<pid_t>(std::atol(argv[2])));
        say(sent ? "sent" : "refused " + sent.error());
        return 0;
    }
    if (argc < 3) return usage();
    const std::filesystem::path folder = argv[1];
    const std::string_view mode = argv[2];
    const bool with_number = mode == "close-after" || mode == "start";
    if (argc != (with_number ? 4 : 3)) return usage();
    if (mode == "start") return later_start(folder, std::atof(argv[3]));
    if (mode != "exit" && mode != "stay" && mode != "spawn" && mode != "reopen" && mode != "answer" &&
        mode != "close-after") {
        return usage();
    }

    InstanceLock lock = take_instance_lock(folder);
    if (lock.elsewhere) {
        say("held " + std::to_string(instance_lock_holder(folder).value_or(0)));
        return 0;
    }
    if (lock.none()) {
        say("none " + lock.folder_problem);
        return 0;
    }
    say("taken " + std::to_string(::getpid()));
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
        say("child " + std::to_string(child));
    }
    if (mode == "reopen") {
        // What drops a POSIX record lock: another descriptor of the file, closed.
        const int again = ::open((folder / instance_lock_file_name).c_str(), O_RDONLY | O_CLOEXEC);
        if (again < 0) return 1;
        ::close(again);
        say("reopened");
    }
    if (mode == "answer") {
        std::thread([] {
            for (;;) {
                if (::poll(nullptr, 0, 60000) < 0 && errno == EINTR) say("interrupted");
            }
        }).detach();
        static std::atomic<int> requests{0};
        const Status waiting = spawn_front_request_waiter([](pid_t from) {
            say("front " + std::to_string(++requests) + " from " + std::to_string(from));
            (void)answer_front_request(from);
        });
        if (!waiting) return 1;
        say("ready");
    }
    if (mode == "close-after") {
        const auto after = std::chrono::milliseconds(std::atol(argv[3]));
        const Status waiting = spawn_front_request_waiter([after](pid_t) {
            say("closing");
            std::this_thread::sleep_for(after);
            std::_Exit(0);
        });
        if (!waiting) return 1;
        say("ready");
    }
    for (;;) ::pause();
}
