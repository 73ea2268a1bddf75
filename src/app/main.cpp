// Orvane Chatbox: the window, and the workers behind it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/settings_file.h"
#include "pages/router.h"
#include "platform/front_request.h"
#include "platform/instance_lock.h"
#include "shell/app.h"
#include "shell/run_loop.h"
#include "shell/second_start.h"

namespace {

// The App with the pages, and the notice the window shows at start (none when empty).
orvane::AppCreator app_creator(std::string notice) {
    return [notice = std::move(notice)](const orvane::CreationContext& cc) {
        orvane::CreationContext with_pages = cc;
        with_pages.pages = orvane::page_table();
        with_pages.startup_notice = notice;
        return orvane::App::create(with_pages);
    };
}

// Flushes what was written and ends the process at once: detached workers may still be running, and
// globals must not be destroyed under them.
[[noreturn]] void end_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace

int main() {
    // First, before any thread starts: a later start's request to come forward is taken on a thread
    // of its own (front_request.h).
    (void)orvane::hold_front_requests();
    // One running copy per settings folder, decided before the settings are read or the keyring is
    // asked. The lock is held until the process ends; a second start leaves the running copy alone.
    const std::filesystem::path folder = orvane::config_path().parent_path();
    orvane::InstanceLock lock = orvane::take_instance_lock(folder);
    if (lock.elsewhere) {
        auto taken = orvane::defer_to_running_copy(folder);
        if (!taken) end_process(EXIT_SUCCESS);
        lock = std::move(*taken);
    }
    if (lock.none()) {
        std::fprintf(stderr, "No lock on the settings folder, so a second copy would go unseen: %s\n",
                     lock.folder_problem.c_str());
    } else if (!lock.file_problem.empty()) {
        std::fprintf(stderr, "The lock file was left alone, the settings folder alone is locked: %s\n",
                     lock.file_problem.c_str());
    }

    const orvane::WindowOptions options = orvane::main_window_options();
    const orvane::Status result =
        orvane::run_native("Orvane Chatbox", options, app_creator(orvane::unseen_copy_notice(lock)));
    int code = EXIT_SUCCESS;
    if (!result) {
        std::fprintf(stderr, "Error: %s\n", result.error().c_str());
        code = 1;
    }
    end_process(code);
}
