#include "platform/open_url.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/text.h"
#include "platform/thread.h"

extern char** environ;

namespace orvane {

bool openable_url(std::string_view address) {
    if (address.find('\0') != std::string_view::npos) return false;  // argv would cut it short
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (starts_with_ascii_nocase(address, scheme) && address.size() > scheme.size()) return true;
    }
    return false;
}

Result<pid_t> start_url_opener(std::string_view address) {
    if (!openable_url(address)) return make_error("not a web address");
    std::string program = "xdg-open";
    std::string argument(address);
    char* argv[] = {program.data(), argument.data(), nullptr};

    // Sockets, the settings file and the display connection stay ours even where a library opened a
    // descriptor without close-on-exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A child inherits the signals blocked in its parent: the browser gets none of ours (the window's
    // front request, front_request.h).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return make_error(std::string("cannot start xdg-open: ") + std::strerror(rc));

    // xdg-open may keep running while the browser starts; wait for it off the GUI thread.
    const Status reaper = spawn_named_thread("url-reaper", [pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    });
    if (!reaper) (void)waitpid(pid, nullptr, WNOHANG);
    return pid;
}

void open_url(std::string_view address) { (void)start_url_opener(address); }

}  // namespace orvane
