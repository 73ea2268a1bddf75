// A process that takes front requests the way the program does, for the test of front_request.h:
// it holds them first, waits for them on the front-request thread, printing "front N" for the Nth,
// while a worker sleeps in poll(2) and prints "interrupted" if a signal ever cuts its wait short.
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "platform/front_request.h"

using namespace orvane;

int main() {
    if (!hold_front_requests()) return 1;
    std::thread worker([] {
        for (;;) {
            if (::poll(nullptr, 0, 60000) < 0 && errno == EINTR) {
                std::printf("interrupted\n");
                std::fflush(stdout);
            }
        }
    });
    worker.detach();
    static std::atomic<int> requests{0};
    if (!spawn_front_request_waiter([] {
            std::printf("front %d\n", ++requests);
            std::fflush(stdout);
        }))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) ::pause();
}
