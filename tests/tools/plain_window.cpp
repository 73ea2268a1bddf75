// A plain X11 window of another program, for tests that move the focus away from the window under
// test: titled TITLE, with its process id in _NET_WM_PID so that a test finds it by its program, as
// every window is found. Runs until it is killed or its window is closed.
//   plain_window TITLE
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_window TITLE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "plain_window: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 400, 300, 320, 120, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, argv[1]);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &delete_window, 1);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify ||
            (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == delete_window)) {
            break;
        }
    }
    XCloseDisplay(display);
    return 0;
}
