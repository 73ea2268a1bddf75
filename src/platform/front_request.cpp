#include "platform/front_request.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/thread.h"

namespace orvane {

namespace {

constexpr int front_signal = SIGUSR1;

sigset_t front_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, front_signal);
    return set;
}

}  // namespace

Status hold_front_requests() {
    const sigset_t set = front_signal_set();
    if (const int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr); rc != 0) return make_error(std::strerror(rc));
    return ok_status();
}

Status spawn_front_request_waiter(std::function<void()> on_request) {
    return spawn_named_thread("front-request", [on_request = std::move(on_request)] {
        const sigset_t set = front_signal_set();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);  // already, when hold_front_requests came first
        for (;;) {
            if (sigwaitinfo(&set, nullptr) == front_signal) on_request();
        }
    });
}

Status send_front_request(pid_t pid) {
    if (::kill(pid, front_signal) != 0) return make_error("signal " + std::to_string(pid) + ": " + std::strerror(errno));
    return ok_status();
}

}  // namespace orvane
