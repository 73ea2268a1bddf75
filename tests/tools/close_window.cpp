// Asks an X11 window to close the way a window manager's close button does: a WM_DELETE_WINDOW
// client message (xdotool can only destroy a window or kill its client). Exits 1 when the display
// cannot be opened or the window does not take the message.
//   close_window WINDOW_ID [PID [LIMIT_MS]]
// With PID it then waits for that process to end (all its threads gone, whoever its parent is) and
// prints the milliseconds from the request to the end, measured here so that no shell's start-up
// time counts; exit code 3 when it still runs LIMIT_MS (default 10000) after the request.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: close_window WINDOW_ID [PID [LIMIT_MS]]\n");
        return 2;
    }
    // Opened before the request, so that a process that ends at once is still found.
    int pidfd = -1;
    if (argc >= 3) {
        pidfd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(std::atol(argv[2])), 0));
        if (pidfd < 0) {
            std::perror("close_window: pidfd_open");
            return 1;
        }
    }
    const long limit_ms = argc == 4 ? std::atol(argv[3]) : 10000;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "close_window: cannot open the display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const auto requested = std::chrono::steady_clock::now();
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    if (!sent) return 1;
    if (pidfd < 0) return 0;

    // The descriptor becomes readable once the process has ended.
    pollfd p{pidfd, POLLIN, 0};
    for (;;) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - requested);
        if (waited.count() >= limit_ms) {
            std::printf("still running %ld ms after the close request\n", limit_ms);
            return 3;
        }
        const int ready = poll(&p, 1, static_cast<int>(limit_ms - waited.count()));
        if (ready > 0) break;
    }
    const auto ended = std::chrono::steady_clock::now();
    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(ended - requested).count());
    return 0;
}
