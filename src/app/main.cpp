// Orvane Chatbox: the window, and the workers behind it.
#include <cstdio>
#include <cstdlib>

#include "pages/router.h"
#include "shell/app.h"
#include "shell/run_loop.h"

namespace {

orvane::Result<std::unique_ptr<orvane::App>> app_creator(const orvane::CreationContext& cc) {
    orvane::CreationContext with_pages = cc;
    with_pages.pages = orvane::page_table();
    return orvane::App::create(with_pages);
}

}  // namespace

int main() {
    const orvane::WindowOptions options = orvane::main_window_options();
    const orvane::Status result = orvane::run_native("Orvane Chatbox", options, app_creator);
    int code = EXIT_SUCCESS;
    if (!result) {
        std::fprintf(stderr, "Error: %s\n", result.error().c_str());
        code = 1;
    }
    // Detached workers may still be running: end the process here, before globals are destroyed
    // under them.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
